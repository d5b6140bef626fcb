/*
 * Draws a push button in seven styles pixel by pixel and turns mouse, keyboard and focus events
 * into its signals. Input goes through press, release and clickHandling, which record the look
 * through redraw; paintEvent later packs the recorded state into a Face and passes it to the
 * function of the current style. Colours, access key, text rectangles and window mask are derived
 * values, so whatever changes a caption, colour, style or size must recompute them before drawing.
 * Setters of stored properties also report the changed key, while ReadProperties loads them
 * together without doing so.
 */
#include "client/ui/Button.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>

#include "client/ui/skin/VbColor.h"
#include "platform/Cp936.h"

namespace {

// System colours of the classic three-dimensional look.
constexpr quint32 kSystem3dLight = 0x80000016u;
constexpr quint32 kSystemButtonHighlight = 0x80000014u;
constexpr quint32 kSystemButtonShadow = 0x80000010u;
constexpr quint32 kSystem3dDarkShadow = 0x80000015u;

constexpr int kSpace = 32;
constexpr int kLeftArrow = 37, kUpArrow = 38, kRightArrow = 39, kDownArrow = 40;

// The caption is laid out as one centred line; "&" underlines the next character.
constexpr int kCaptionFlags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::TextExpandTabs;

int clampChannel(int v) { return std::clamp(v, 0, 255); }

int buttonBit(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return Button::LeftButton;
    case Qt::RightButton: return Button::RightButton;
    case Qt::MiddleButton: return Button::MiddleButton;
    // Further mouse buttons have no bit, so buttonBits reports a move with just one of them held
    // like a move with none.
    default: return 0;
  }
}

int buttonBits(Qt::MouseButtons held) {
  int bits = 0;
  for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    if (held & b) bits |= buttonBit(b);
  }
  return bits;
}

int shiftBits(Qt::KeyboardModifiers m) {
  // The bits add up: Ctrl and Alt together give 6.
  return ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) | ((m & Qt::AltModifier) ? 4 : 0);
}

// The desktop's virtual key code for a key event (letters and digits are their upper-case codes).
int virtualKeyCode(const QKeyEvent* e) {
  const int k = e->key();
  if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z)) return k;
  // F1 gives 112 and F5 gives 116.
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Space: return kSpace;
    case Qt::Key_Left: return kLeftArrow;
    case Qt::Key_Up: return kUpArrow;
    case Qt::Key_Right: return kRightArrow;
    case Qt::Key_Down: return kDownArrow;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    // A key without a code is still reported, as KeyDown and KeyUp with 0.
    default: return 0;
  }
}

// Plain pixel drawing with the desktop's rules: rectangles are left, top, right, bottom with
// right and bottom outside; a line includes its start point and excludes its end point.
class Pixels {
 public:
  explicit Pixels(QPainter& p) : p_(p) {}
  void fill(int l, int t, int r, int b, const QColor& c) {
    // Empty or reversed rectangles paint nothing, so the styles need no checks of their own for
    // very small buttons.
    if (r > l && b > t) p_.fillRect(QRect(l, t, r - l, b - t), c);
  }
  void pixel(int x, int y, const QColor& c) { fill(x, y, x + 1, y + 1, c); }
  void frame(int l, int t, int r, int b, const QColor& c) {
    if (r <= l || b <= t) return;
    fill(l, t, r, t + 1, c);
    fill(l, b - 1, r, b, c);
    fill(l, t, l + 1, b, c);
    fill(r - 1, t, r, b, c);
  }
  // Horizontal or vertical lines only, which is all a button needs.
  void line(int x1, int y1, int x2, int y2, const QColor& c) {
    // The start point is painted in either direction: from x = 5 to x = 2 the line covers 5, 4 and
    // 3. A line whose ends are equal paints nothing.
    if (y1 == y2) {
      if (x2 > x1) fill(x1, y1, x2, y1 + 1, c);
      else if (x2 < x1) fill(x2 + 1, y1, x1 + 1, y1 + 1, c);
    } else if (x1 == x2) {
      if (y2 > y1) fill(x1, y1, x1 + 1, y2, c);
      else fill(x1, y2 + 1, x1 + 1, y1 + 1, c);
    }
  }
  // The dotted focus frame: every other pixel of the rectangle's edge, on the window's grid.
  void focusRect(int l, int t, int r, int b, const QColor& c) {
    if (r <= l || b <= t) return;
    // The parity of x + y decides in both loops, so the edges agree on the corner pixels they
    // share.
    for (int x = l; x < r; ++x) {
      if ((x + t) % 2 == 0) pixel(x, t, c);
      if ((x + b - 1) % 2 == 0) pixel(x, b - 1, c);
    }
    for (int y = t; y < b; ++y) {
      if ((l + y) % 2 == 0) pixel(l, y, c);
      if ((r - 1 + y) % 2 == 0) pixel(r - 1, y, c);
    }
  }
  void text(const QRect& r, const QColor& c, const QString& s) {
    p_.setPen(c);
    p_.drawText(r, kCaptionFlags, s);
  }

 private:
  QPainter& p_;
};

// One drawing of the button: its size, colours, state and what the style needs to know.
struct Face {
  int w, h;
  // Refers to the button's own colours instead of copying them, so a Face is meant to live for one
  // paint.
  const Button::ColorSet& c;
  bool down, enabled, focusDue, isDefault, focused, showFocusRect;
  QRect textRect, pressedTextRect, focusRect;
  QString caption;
};

// Caption in the state's place: up in the text rectangle, down one pixel right and down, and
// disabled engraved (highlight below right, shadow on top).
void drawCaption(Pixels& px, const Face& f) {
  if (!f.enabled) {
    px.text(f.pressedTextRect, f.c.highlight, f.caption);
    px.text(f.textRect, f.c.shadow, f.caption);
  } else {
    px.text(f.down ? f.pressedTextRect : f.textRect, f.c.text, f.caption);
  }
}

void drawFocusIfDue(Pixels& px, const Face& f) {
  if (f.focusDue && f.enabled) {
    // QRect's right() and bottom() are the last pixels inside, while Pixels expects the first ones
    // outside, hence the + 1.
    px.focusRect(f.focusRect.left(), f.focusRect.top(), f.focusRect.right() + 1, f.focusRect.bottom() + 1, f.c.text);
  }
}

// Style 7, the login panel's: a flat face with a one-pixel raised or sunken edge.
void drawStyle7(Pixels& px, const Face& f) {
  const int W = f.w, H = f.h;
  drawCaption(px, f);
  // In each branch the frame colours all four sides and the two lines then recolour the right and
  // bottom ones, so the frame has to come first.
  if (f.enabled && !f.down) {
    px.frame(0, 0, W, H, f.c.highlight);
    px.line(W - 1, 0, W - 1, H, f.c.shadow);
    px.line(0, H - 1, W, H - 1, f.c.shadow);
  } else if (f.enabled) {
    px.frame(0, 0, W, H, f.c.shadow);
    px.line(W - 1, 0, W - 1, H, f.c.highlight);
    px.line(0, H - 1, W - 1, H - 1, f.c.highlight);
  } else {
    px.frame(0, 0, W, H, f.c.highlight);
    px.line(W - 1, 0, W - 1, H, f.c.shadow);
    px.line(0, H - 1, W - 1, H - 1, f.c.shadow);
  }
  drawFocusIfDue(px, f);
}

// Style 1: dark outline with its corners cut, two highlight frames, shadow inside right and bottom.
void drawStyle1(Pixels& px, const Face& f) {
  const int W = f.w, H = f.h;
  // A disabled button looks raised even if its recorded state is still down.
  const bool raised = !f.down || !f.enabled;
  drawCaption(px, f);
  // The outline leaves out the four corner pixels, the same ones that rebuildShape cuts from the
  // window for this style.
  px.line(1, 0, W - 1, 0, f.c.darkShadow);
  px.line(1, H - 1, W - 1, H - 1, f.c.darkShadow);
  px.line(0, 1, 0, H - 1, f.c.darkShadow);
  px.line(W - 1, 1, W - 1, H - 1, f.c.darkShadow);
  if (raised) {
    px.frame(1, 1, W - 1, H - 1, f.c.highlight);
    px.frame(2, 2, W - 2, H - 2, f.c.highlight);
    // These lines cover the right and bottom of the outer highlight frame; the inner frame keeps
    // its own sides one pixel further in.
    px.line(W - 2, 1, W - 2, H - 1, f.c.shadow);
    px.line(1, H - 2, W - 1, H - 2, f.c.shadow);
  } else {
    px.frame(1, 1, W - 1, H - 1, f.c.shadow);
  }
  drawFocusIfDue(px, f);
}

// Style 2: the classic bevel, with a dark frame around it when it is the default button.
void drawStyle2(Pixels& px, const Face& f) {
  // The dark default frame takes the outermost pixels, so the bevel moves in by one. At a width of
  // 80 it then runs from 1 to 79 instead of 0 to 80.
  const int o = (f.isDefault && f.showFocusRect && f.enabled) ? 1 : 0;
  const int l = o, t = o, r = f.w - o, b = f.h - o;
  drawCaption(px, f);
  if (o) px.frame(0, 0, f.w, f.h, f.c.darkShadow);
  if (f.enabled && f.down) {
    px.frame(l, t, r, b, f.c.shadow);
  } else {
    // Two nested rings: highlight and dark shadow outside, light and shadow inside. The bright
    // lines stop one pixel early, which leaves the far corners to the dark ones.
    px.line(l, t, r - 1, t, f.c.highlight);
    px.line(l, t, l, b - 1, f.c.highlight);
    px.line(l + 1, t + 1, r - 2, t + 1, f.c.light);
    px.line(l + 1, t + 1, l + 1, b - 2, f.c.light);
    px.line(r - 1, t, r - 1, b, f.c.darkShadow);
    px.line(l, b - 1, r, b - 1, f.c.darkShadow);
    px.line(r - 2, t + 1, r - 2, b - 1, f.c.shadow);
    px.line(l + 1, b - 2, r - 1, b - 2, f.c.shadow);
  }
  drawFocusIfDue(px, f);
}

// The outline of a rectangle with two pixels cut at each corner, and the pixels that round it.
void roundedOutline(Pixels& px, int W, int H, const QColor& edge, const QColor& corner) {
  // The ends match the mask of styles 3 and 4: the two pixels missing at each end of an edge are
  // the ones rebuildShape cuts away there.
  px.line(2, 0, W - 2, 0, edge);
  px.line(2, H - 1, W - 2, H - 1, edge);
  px.line(0, 2, 0, H - 2, edge);
  px.line(W - 1, 2, W - 1, H - 2, edge);
  for (auto [x, y] : {std::pair{1, 1}, {W - 2, 1}, {1, H - 2}, {W - 2, H - 2}}) px.pixel(x, y, corner);
}

// Style 3: a vertical gradient in a dark blue rounded outline.
void drawStyle3(Pixels& px, const Face& f) {
  const int W = f.w, H = f.h;
  const bool sunken = f.enabled && f.down;
  for (int y = 0; y < H; ++y) {
    // A pressed face reads the gradient from the bottom up, which turns the light around.
    const int row = sunken ? H - 1 - y : y;
    // The tint falls by about 25 over the height. At H = 25 the first row gets 48 and the last 48
    // - 24 = 24.
    px.fill(0, y, W, y + 1, Button::tintBlueScaled(f.c.face, 48 - row * 25 / H));
  }
  drawCaption(px, f);
  // Focus shows in the inner lines here and not as a dotted frame, so ShowFocusRect has no
  // influence on this style.
  const bool lit = f.enabled && (f.focused || f.isDefault);
  // Unlit, the top and left lines are lighter than the face and the bottom and right ones darker;
  // pressing swaps the two tints.
  const QColor top = lit ? QColor(166, 202, 240) : Button::tintBlueScaled(f.c.face, sunken ? -24 : 40);
  const QColor bottom = lit ? QColor(122, 170, 224) : Button::tintBlueScaled(f.c.face, sunken ? 40 : -24);
  px.line(2, 1, W - 2, 1, top);
  px.line(1, 2, 1, H - 2, top);
  px.line(2, H - 2, W - 2, H - 2, bottom);
  px.line(W - 2, 2, W - 2, H - 2, bottom);
  roundedOutline(px, W, H, QColor(0, 60, 115), QColor(16, 77, 123));
}

// Style 4: a light face in a dark rounded outline with inner highlight and shadow lines.
void drawStyle4(Pixels& px, const Face& f) {
  const int W = f.w, H = f.h;
  // Leaves out the outermost pixels, which the outline drawn at the end covers.
  px.fill(1, 1, W - 1, H - 1, f.c.light);
  drawCaption(px, f);
  const bool sunken = f.enabled && f.down;
  const QColor& topLeft = sunken ? f.c.shadow : f.c.highlight;
  const QColor& bottomRight = sunken ? f.c.highlight : f.c.shadow;
  px.line(2, 1, W - 2, 1, topLeft);
  px.line(1, 2, 1, H - 2, topLeft);
  px.line(2, H - 2, W - 2, H - 2, bottomRight);
  px.line(W - 2, 2, W - 2, H - 2, bottomRight);
  roundedOutline(px, W, H, f.c.darkShadow, f.c.darkShadow);
  drawFocusIfDue(px, f);
}

// Style 5: a bold caption on a lighter face; focus is a frame around the caption.
void drawStyle5(Pixels& px, QPainter& p, const Face& f) {
  const int W = f.w, H = f.h;
  px.fill(0, 0, W, H, Button::tint(f.c.face, 12));
  // The painter keeps the bold font after the caption is drawn, so the focus frame below is
  // measured with the same letters.
  QFont bold = p.font();
  bold.setBold(true);
  p.setFont(bold);
  drawCaption(px, f);
  px.frame(0, 0, W, H, Button::tint(f.c.shadow, -26));
  px.frame(1, 1, W - 1, H - 1, (f.enabled && f.down) ? f.c.shadow : f.c.highlight);
  // The frame follows the caption's bounds, so a button without a caption shows no focus in this
  // style.
  if (f.focusDue && f.enabled && !f.caption.isEmpty()) {
    const QRect around = p.fontMetrics()
                             .boundingRect(f.down ? f.pressedTextRect : f.textRect, kCaptionFlags, f.caption)
                             .adjusted(-3, -1, 3, 1)
                             .intersected(QRect(2, 2, W - 4, H - 4));
    px.frame(around.left(), around.top(), around.right() + 1, around.bottom() + 1, QColor(153, 153, 204));
  }
}

// Style 6: two frames in a pale light, double shadow lines on the right and bottom.
void drawStyle6(Pixels& px, const Face& f) {
  const int W = f.w, H = f.h;
  drawCaption(px, f);
  const QColor pale = Button::tint(f.c.light, 8);
  px.frame(0, 0, W, H, pale);
  px.frame(1, 1, W - 1, H - 1, pale);
  // The pale frames are already there, and the shadow lines replace two of their sides: top and
  // left when pressed, right and bottom otherwise.
  if (f.enabled && f.down) {
    px.line(0, 0, W, 0, f.c.shadow);
    px.line(0, 1, W - 1, 1, f.c.shadow);
    px.line(0, 0, 0, H, f.c.shadow);
    px.line(1, 0, 1, H - 1, f.c.shadow);
  } else {
    px.line(W - 1, 0, W - 1, H, f.c.shadow);
    px.line(W - 2, 1, W - 2, H - 1, f.c.shadow);
    px.line(0, H - 1, W, H - 1, f.c.shadow);
    px.line(1, H - 2, W - 1, H - 2, f.c.shadow);
  }
  drawFocusIfDue(px, f);
}

// Reads a stored value with the forms' loose types: numbers or their texts, "True"/"False".
bool readBool(const QVariantMap& bag, const char* key, bool fallback) {
  const QVariant v = bag.value(QLatin1String(key));
  if (!v.isValid()) return fallback;
  if (v.typeId() == QMetaType::QString) {
    const QString t = v.toString().trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    // Any number but zero counts as true, so "-1" is true and "0" is false; a text such as "abc"
    // gives the fallback.
    const int n = t.toInt(&ok);
    return ok ? n != 0 : fallback;
  }
  return v.canConvert<bool>() ? v.toBool() : fallback;
}

// Gives no value for a missing key or for one that does not convert, so each caller supplies its
// own default.
std::optional<qint64> readNumber(const QVariantMap& bag, const char* key) {
  const QVariant v = bag.value(QLatin1String(key));
  if (!v.isValid()) return std::nullopt;
  bool ok = false;
  const qint64 n = v.toLongLong(&ok);
  if (ok) return n;
  return std::nullopt;
}

quint32 readColor(const QVariantMap& bag, const char* key, quint32 fallback) {
  const QVariant v = bag.value(QLatin1String(key));
  if (!v.isValid()) return fallback;
  if (v.typeId() == QMetaType::QString) return VbColor::parse(v.toString()).value_or(fallback);
  // Takes the signed and the unsigned spelling of the same 32 bits: -2147483633 and 2147483663
  // both become 0x8000000F. Numbers outside both ranges give the fallback.
  if (const auto n = readNumber(bag, key); n && *n >= -2147483648LL && *n <= 4294967295LL) return quint32(*n);
  return fallback;
}

}  // namespace

// startFont_ keeps the font the button was created with, which ReadProperties returns to when the
// bag holds no usable font.
Button::Button(QWidget* parent) : QWidget(parent), startFont_(font()) {
  setFocusPolicy(Qt::StrongFocus);
  // Moves without a button held are reported to the container too.
  setMouseTracking(true);
  // Qt no longer clears the background before a paint, so paintEvent has to fill the whole
  // rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  recomputeColors();
  recomputeAccessKey();
  rebuildShape();
}

// Scheme 2 derives its shades from back and takes fore for the text; 3 is a fixed set of greys;
// any other number uses the system colours and ignores both arguments. In scheme 2 a back channel
// of 192 gives 223, 239, 128 and 0 for the four shades.
Button::ColorSet Button::colorSetFor(int scheme, const QColor& back, const QColor& fore) {
  switch (scheme) {
    case 2: return {back, tint(back, 31), tint(back, 47), tint(back, -64), tint(back, -192), fore};
    case 3:
      return {QColor(192, 192, 192),
              QColor(223, 223, 223),
              QColor(255, 255, 255),
              QColor(128, 128, 128),
              Qt::black,
              Qt::black};
    default:
      return {VbColor::toColor(kSystemButtonFace),      VbColor::toColor(kSystem3dLight),
              VbColor::toColor(kSystemButtonHighlight), VbColor::toColor(kSystemButtonShadow),
              VbColor::toColor(kSystem3dDarkShadow),    VbColor::toColor(kSystemButtonText)};
  }
}

// Each channel stops at its limits: 250 with a delta of 31 gives 255, not 281.
QColor Button::tint(const QColor& c, int delta) {
  return QColor(clampChannel(c.red() + delta), clampChannel(c.green() + delta), clampChannel(c.blue() + delta));
}

// Blue moves in proportion to its own value. With a delta of 48, a blue of 192 rises by 48 and one
// of 96 by 24, while a blue of 0 stays 0.
QColor Button::tintBlueScaled(const QColor& c, int delta) {
  return QColor(clampChannel(c.red() + delta), clampChannel(c.green() + delta),
                clampChannel(c.blue() + c.blue() * delta / 192));
}

// Finds the letter after the first single "&", in lower case: "&Open" gives o, and "A && &B" gives
// b. A caption without "&", or with one as its last character, gives a null character.
QChar Button::accessKeyOf(const QString& caption) {
  if (caption.size() <= 1) return {};
  qsizetype amp = caption.indexOf(u'&');
  if (amp < 0 || amp + 1 >= caption.size()) return {};
  if (caption[amp + 1] != u'&') return caption[amp + 1].toLower();
  // A doubled "&" is a literal ampersand: the key may follow a later single one.
  amp = caption.indexOf(u'&', amp + 2);
  if (amp < 0 || amp + 1 >= caption.size() || caption[amp + 1] == u'&') return {};
  return caption[amp + 1].toLower();
}

void Button::setBackColor(quint32 color) {
  backColor_ = color;
  recomputeColors();
  // Forced, because neither the caption nor the state has changed and redraw would otherwise skip
  // the call.
  redraw(drawnState_, true);
  changed(kBackColorKey);
}

void Button::setForeColor(quint32 color) {
  foreColor_ = color;
  recomputeColors();
  redraw(drawnState_, true);
  changed(kForeColorKey);
}

void Button::setButtonType(int type) {
  // Only the seven styles exist; anything else keeps the current one.
  if (type < 1 || type > 7) return;
  buttonType_ = type;
  // The mask depends on the style; this also redraws the button in its raised state.
  rebuildShape();
  changed(kButtonTypeKey);
}

void Button::setCaption(const QString& caption) {
  caption_ = caption;
  recomputeAccessKey();
  // Not forced: setting the caption that is already shown on a raised button causes no repaint. A
  // pressed button goes back to raised.
  redraw(State::Up, false);
  changed(kCaptionKey);
}

void Button::setEnabledProperty(bool enabled) {
  setEnabled(enabled);  // the change event redraws
  changed(kEnabledKey);
}

void Button::setFontProperty(const QFont& font) {
  setFont(font);  // the change event redraws
  changed(kFontKey);
}

void Button::setColorScheme(int scheme) {
  // Stored as given, since colorSetFor has an answer for every number.
  colorScheme_ = scheme;
  recomputeColors();
  redraw(drawnState_, true);
  changed(kColorSchemeKey);
}

void Button::setShowFocusRect(bool show) {
  showFocusRect_ = show;
  redraw(drawnState_, true);
  changed(kShowFocusRectKey);
}

// No change is reported, because this flag is not among the properties that WriteProperties
// stores.
void Button::setDisplayAsDefault(bool isDefault) {
  displayAsDefault_ = isDefault;
  redraw(drawnState_, true);
}

QVariantMap Button::WriteProperties() const {
  return {
      {QLatin1String(kBackColorKey), QVariant::fromValue<qint64>(backColor_)},
      {QLatin1String(kForeColorKey), QVariant::fromValue<qint64>(foreColor_)},
      {QLatin1String(kButtonTypeKey), buttonType_},
      {QLatin1String(kCaptionKey), caption_},
      {QLatin1String(kEnabledKey), isEnabled()},
      {QLatin1String(kFontKey), font().toString()},
      {QLatin1String(kColorSchemeKey), colorScheme_},
      {QLatin1String(kShowFocusRectKey), showFocusRect_},
  };
}

// Writes the fields directly instead of calling the setters, so PropertyChanged stays silent while
// loading. The derived values are therefore recomputed at the end, once all fields are in place.
void Button::ReadProperties(const QVariantMap& bag) {
  backColor_ = readColor(bag, kBackColorKey, kSystemButtonFace);
  foreColor_ = readColor(bag, kForeColorKey, kSystemButtonText);
  const qint64 type = readNumber(bag, kButtonTypeKey).value_or(2);
  // An unknown style becomes 2 here, whereas setButtonType keeps the current one.
  buttonType_ = (type >= 1 && type <= 7) ? int(type) : 2;
  caption_ = bag.value(QLatin1String(kCaptionKey)).toString();
  colorScheme_ = int(readNumber(bag, kColorSchemeKey).value_or(1));
  showFocusRect_ = readBool(bag, kShowFocusRectKey, true);
  QFont stored = startFont_;
  // A font text that cannot be read leads back to startFont_, not to the font in use before the
  // load.
  if (const QVariant f = bag.value(QLatin1String(kFontKey)); f.isValid() && !stored.fromString(f.toString())) {
    stored = startFont_;
  }
  setFont(stored);
  setEnabled(readBool(bag, kEnabledKey, true));
  recomputeColors();
  recomputeAccessKey();
  rebuildShape();
  redraw(State::Up, true);
}

// Records what the next paint shows. paintEvent reads drawnState_ and drawnCaption_, not caption_,
// so a new caption appears only after passing through here. With a height of 0 nothing is
// recorded.
void Button::redraw(State state, bool forced) {
  if (height() == 0) return;
  if (!forced && caption_ == drawnCaption_ && state == drawnState_) return;
  drawnState_ = state;
  drawnCaption_ = caption_;
  update();
}

void Button::rebuildShape() {
  const int W = width(), H = height();
  textRect_ = QRect(0, 0, W, H);
  // Starting two pixels in while keeping the far edge moves the centre by one: at a width of 80 it
  // goes from 40 to 41, which shifts the pressed caption one pixel.
  pressedTextRect_ = QRect(2, 2, W - 2, H - 2);
  // Built from corner points that are both inside, leaving four pixels free on each side: at a
  // width of 80 it covers columns 4 to 75.
  focusRect_ = QRect(QPoint(4, 4), QPoint(W - 5, H - 5));
  QRegion shape(0, 0, W, H);
  auto cut = [&](int x, int y, int w, int h) { shape -= QRegion(x, y, w, h); };
  switch (buttonType_) {
    case 1:
      for (auto [x, y] : {std::pair{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}}) cut(x, y, 1, 1);
      break;
    case 3:
    case 4:
      // Two pixels along each edge from every corner.
      for (auto [x, y] : {std::pair{0, 0}, {W - 2, 0}, {0, H - 1}, {W - 2, H - 1}}) cut(x, y, 2, 1);
      for (auto [x, y] : {std::pair{0, 1}, {W - 1, 1}, {0, H - 2}, {W - 1, H - 2}}) cut(x, y, 1, 1);
      break;
    case 5:
      cut(0, H - 1, 1, 1);
      cut(W - 1, 0, 1, 1);
      break;
    default: break;
  }
  // Without the clearing, a style with square corners would keep the mask of the style before it.
  if (shape == QRegion(0, 0, W, H)) clearMask();
  else setMask(shape);
  // A new size or style ends the pressed look, even while the mouse button is still held.
  redraw(State::Up, true);
}

void Button::recomputeColors() {
  colors_ = colorSetFor(colorScheme_, VbColor::toColor(backColor_), VbColor::toColor(foreColor_));
}

void Button::recomputeAccessKey() {
  accessKey_ = accessKeyOf(caption_);
  // The old shortcut has to go first, or the key of the previous caption would stay grabbed. An id
  // of 0 stands for no shortcut.
  if (accessKeyShortcut_) releaseShortcut(accessKeyShortcut_);
  accessKeyShortcut_ = 0;
  if (!accessKey_.isNull()) {
    accessKeyShortcut_ =
        grabShortcut(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(accessKey_.toUpper().unicode()))));
  }
}

void Button::changed(const char* key) { emit PropertyChanged(QLatin1String(key)); }

void Button::paintEvent(QPaintEvent*) {
  if (height() == 0 || width() == 0) return;
  QPainter p(this);
  p.setFont(font());
  Pixels px(p);
  // The focus frame needs both the focus and ShowFocusRect, but the bare focus is passed as well
  // because style 3 uses it alone.
  const Face face{width(), height(), colors_, drawnState_ == State::Down, isEnabled(), hasFocus_ && showFocusRect_,
                  displayAsDefault_, hasFocus_, showFocusRect_, textRect_, pressedTextRect_, focusRect_,
                  // Drawn as the code page holds it: a character it cannot hold shows as "?".
                  Cp936::decode(Cp936::encode(drawnCaption_))};
  px.fill(0, 0, face.w, face.h, colors_.face);
  switch (buttonType_) {
    case 1: drawStyle1(px, face); break;
    case 2: drawStyle2(px, face); break;
    case 3: drawStyle3(px, face); break;
    case 4: drawStyle4(px, face); break;
    case 5: drawStyle5(px, p, face); break;
    case 6: drawStyle6(px, face); break;
    default: drawStyle7(px, face); break;
  }
}

void Button::resizeEvent(QResizeEvent*) { rebuildShape(); }

// Shared by the mouse, the space key and the second press of a double click. lastButton_ is kept
// for clickHandling, and the right button is reported without the face going down.
void Button::press(int button, int shift, double x, double y) {
  lastButton_ = button;
  if (button != RightButton) redraw(State::Down, false);
  emit MouseDown(button, shift, x, y);
}

void Button::release(int button, int shift, double x, double y) {
  if (button != RightButton) redraw(State::Up, false);
  emit MouseUp(button, shift, x, y);
}

void Button::clickHandling() {
  // Other buttons give MouseDown and MouseUp but no Click.
  if (lastButton_ != LeftButton || !isEnabled()) return;
  redraw(State::Up, true);
  // Paints at once instead of on the return to the event loop, so the button is seen raised even
  // if a Click handler takes long.
  repaint();
  emit Click();
}

void Button::mousePressEvent(QMouseEvent* e) {
  // Drops a mark left by a double click whose release never arrived here.
  releaseEndsDoubleClick_ = false;
  const QPointF pos = e->position();
  press(buttonBit(e->button()), shiftBits(e->modifiers()), pos.x(), pos.y());
}

void Button::mouseMoveEvent(QMouseEvent* e) {
  const int held = buttonBits(e->buttons());
  const QPointF pos = e->position();
  // Dragging out with the left button raises the face and dragging back lowers it again. With
  // another button held the look stays as it is, but the move is still reported.
  if (held == 0 || held == LeftButton) {
    if (pos.x() < 0 || pos.y() < 0 || pos.x() > width() || pos.y() > height()) redraw(State::Up, false);
    else if (held == LeftButton) redraw(State::Down, false);
  }
  emit MouseMove(held, shiftBits(e->modifiers()), pos.x(), pos.y());
}

void Button::mouseReleaseEvent(QMouseEvent* e) {
  const QPointF pos = e->position();
  // MouseUp therefore reaches the container before Click.
  release(buttonBit(e->button()), shiftBits(e->modifiers()), pos.x(), pos.y());
  // The desktop clicks a control when the press and the release are both over it; the release
  // that ends a double click gives no second click.
  const bool endsDoubleClick = std::exchange(releaseEndsDoubleClick_, false);
  if (!endsDoubleClick && rect().contains(pos.toPoint())) clickHandling();
}

void Button::mouseDoubleClickEvent(QMouseEvent* e) {
  // Qt sends this event in place of the second press, so the press has to be made here.
  releaseEndsDoubleClick_ = true;
  // The second press of a double click is drawn pressed too.
  if (lastButton_ == LeftButton) press(LeftButton, 1, 1, 1);
  else lastButton_ = buttonBit(e->button());
}

void Button::keyPressEvent(QKeyEvent* e) {
  const int code = virtualKeyCode(e);
  const int shift = shiftBits(e->modifiers());
  emit KeyDown(code, shift);
  // Remembered for keyReleaseEvent, which compares it with the released key.
  lastKeyCode_ = code;
  bool handled = true;
  switch (code) {
    // Space acts as the left button at position 0, 0; the click itself waits for the key's
    // release.
    case kSpace: press(LeftButton, shift, 0, 0); break;
    case kRightArrow:
    case kDownArrow: focusNextPrevChild(true); break;
    case kLeftArrow:
    case kUpArrow: focusNextPrevChild(false); break;
    default: handled = false; break;
  }
  // Follows KeyDown and carries just the first UTF-16 unit of the text; keys that produce no text,
  // such as the arrows, send none.
  if (!e->text().isEmpty()) emit KeyPress(e->text().at(0).unicode());
  // Keys the button has no use for still reach its window (a dialog's Esc, for one).
  e->setAccepted(handled);
}

void Button::keyReleaseEvent(QKeyEvent* e) {
  // The X server repeats a held key as release and press pairs; only the real release counts.
  if (e->isAutoRepeat()) return;
  const int code = virtualKeyCode(e);
  const int shift = shiftBits(e->modifiers());
  emit KeyUp(code, shift);
  // Space must also have been the last key pressed here: pressing F1 while Space is held cancels
  // the click.
  if (lastKeyCode_ == kSpace && code == kSpace) {
    release(LeftButton, shift, 0, 0);
    // clickHandling answers to the left button alone, and another mouse button may have been used
    // while Space was down.
    lastButton_ = LeftButton;
    clickHandling();
  }
}

void Button::focusInEvent(QFocusEvent*) {
  // The painting code uses this flag for focus, so it has to change before the forced redraw.
  hasFocus_ = true;
  redraw(drawnState_, true);
}

void Button::focusOutEvent(QFocusEvent*) {
  hasFocus_ = false;
  redraw(drawnState_, true);
}

void Button::changeEvent(QEvent* e) {
  switch (e->type()) {
    case QEvent::EnabledChange:
    // Raised again, so a button that is disabled in the middle of a press does not stay down.
    case QEvent::FontChange: redraw(State::Up, true); break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
      // The container's look changed: system colours may have moved.
      recomputeColors();
      redraw(drawnState_, true);
      break;
    default: break;
  }
  QWidget::changeEvent(e);
}

bool Button::event(QEvent* e) {
  // The id tells the button's own access key from other shortcuts. It goes straight to
  // clickHandling, without MouseDown or MouseUp.
  if (e->type() == QEvent::Shortcut && static_cast<QShortcutEvent*>(e)->shortcutId() == accessKeyShortcut_) {
    clickHandling();
    return true;
  }
  return QWidget::event(e);
}
