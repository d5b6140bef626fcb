/*
 * Checks the skinned button from outside: the colours it derives, the pixels it draws in each
 * state, its answers to mouse and keyboard, its access key and its stored properties. The drawing,
 * mouse and keyboard tests build a Panel, drive its first button with synthetic events, and then
 * read the drawn state, a grabbed image or the recorded signals. Pixel checks compare with the
 * button's own colour set, so they test where a colour lies, while the colour tests pin the
 * values. Focus checks need the window to be active, and pixel checks need a display scale of 1.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "client/ui/Button.h"
#include "client/ui/skin/Fonts.h"
#include "client/ui/skin/VbColor.h"
#include "platform/Cp936.h"
#include "tests/support/TestFolder.h"

namespace {

// Red sits in the lowest byte: 0xFE is 254, 0xFD is 253 and 0xDE is 222, the reverse of the usual
// RRGGBB order.
constexpr quint32 kCream = 0x00DEFDFEu;  // RGB(254, 253, 222), the login panel's back colour
const QColor kCreamRgb(254, 253, 222);
constexpr int kW = 75, kH = 25;

// The login panel's button in a window of its own, shown and active on the test display.
struct Panel {
  QWidget window;
  // Both buttons are children of window, which deletes them, so these pointers are good for as
  // long as the Panel lives.
  Button* button;
  Button* second;
  std::vector<QString> events;

  explicit Panel(const QString& caption = QStringLiteral("登 陆"), bool showFocusRect = false) {
    Fonts::installSubstitutions();
    window.setFixedSize(200, 100);
    button = new Button(&window);
    // A second button gives the focus somewhere else to be and the arrow keys somewhere to go.
    second = new Button(&window);
    second->setGeometry(100, 10, kW, kH);
    button->setGeometry(10, 10, kW, kH);
    button->setButtonType(7);
    button->setColorScheme(2);
    button->setBackColor(kCream);
    button->setForeColor(0);
    button->setShowFocusRect(showFocusRect);
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(10.5);
    font.setBold(true);
    button->setFontProperty(font);
    button->setCaption(caption);
    // The handlers keep the Panel's address. That holds because the QWidget member makes a Panel
    // impossible to copy or move.
    QObject::connect(button, &Button::Click, [this] { events.push_back(QStringLiteral("Click")); });
    QObject::connect(button, &Button::MouseDown,
                     [this](int b, int, double, double) { events.push_back(QStringLiteral("MouseDown %1").arg(b)); });
    QObject::connect(button, &Button::MouseUp,
                     [this](int b, int, double, double) { events.push_back(QStringLiteral("MouseUp %1").arg(b)); });
    QObject::connect(button, &Button::KeyDown,
                     [this](int k, int) { events.push_back(QStringLiteral("KeyDown %1").arg(k)); });
    QObject::connect(button, &Button::KeyUp,
                     [this](int k, int) { events.push_back(QStringLiteral("KeyUp %1").arg(k)); });
    QObject::connect(button, &Button::KeyPress,
                     [this](int a) { events.push_back(QStringLiteral("KeyPress %1").arg(a)); });
    window.show();
    window.activateWindow();
    // ASSERT_TRUE cannot be used in a constructor because it returns from the function, so a
    // window that does not become active is reported and the test goes on.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  int clicks() const { return int(std::count(events.begin(), events.end(), QStringLiteral("Click"))); }

  QImage grab() const {
    // RGB32 has no alpha, so images and pixels compare by colour alone.
    QImage image = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.size(), QSize(kW, kH)) << "the tests read logical pixels at scale 1";
    return image;
  }

  // A move with the given buttons held, as the window system delivers it to the pressed control.
  void move(QPoint at, Qt::MouseButtons held) {
    // The event is sent straight to the button, so points outside it such as (-6, 12) arrive too,
    // wherever the real pointer is.
    QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(button->mapToGlobal(at)), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(button, &e);
  }
};

TEST(ButtonColours, SchemeTwoForTheLoginPanelsBackColour) {
  // Scheme 2 shifts all three channels by a fixed amount: light +31, highlight +47, shadow -64,
  // dark shadow -192. For blue 222 that gives 253, 269 held at 255, 158 and 30.
  const Button::ColorSet set = Button::colorSetFor(2, kCreamRgb, Qt::black);
  EXPECT_EQ(set.face, QColor(254, 253, 222));
  EXPECT_EQ(set.light, QColor(255, 255, 253));
  EXPECT_EQ(set.highlight, QColor(255, 255, 255));
  EXPECT_EQ(set.shadow, QColor(190, 189, 158));
  EXPECT_EQ(set.darkShadow, QColor(62, 61, 30));
  EXPECT_EQ(set.text, QColor(Qt::black));
}

TEST(ButtonColours, SchemesAndTintClamps) {
  struct Case {
    int scheme;
    QColor back;
    Button::ColorSet expected;
  };
  const QColor fore(10, 20, 30);
  // Scheme 3 has fixed colours: neither the back colour nor fore shows up in the result, and the
  // text is black.
  const Button::ColorSet grey{
      QColor(192, 192, 192), QColor(223, 223, 223), QColor(255, 255, 255), QColor(128, 128, 128), Qt::black, Qt::black};
  // Schemes 0, 1 and 9 all expect this set, so a scheme number without colours of its own falls
  // back to the system ones. The given back and fore colours play no part.
  const Button::ColorSet system{VbColor::toColor(0x8000000F), VbColor::toColor(0x80000016),
                                VbColor::toColor(0x80000014), VbColor::toColor(0x80000010),
                                VbColor::toColor(0x80000015), VbColor::toColor(0x80000012)};
  // Each channel clamps by itself. In the dark case blue 60 - 64 becomes 0, and in the light case
  // blue 250 + 31 becomes 255.
  for (const Case& c : {
           // A very dark back colour: every darker part clamps to black.
           Case{2,
                QColor(20, 40, 60),
                {QColor(20, 40, 60), QColor(51, 71, 91), QColor(67, 87, 107), QColor(0, 0, 0), QColor(0, 0, 0), fore}},
           // A very light one: the lighter parts clamp to white.
           Case{2,
                QColor(240, 230, 250),
                {QColor(240, 230, 250), QColor(255, 255, 255), QColor(255, 255, 255), QColor(176, 166, 186),
                 QColor(48, 38, 58), fore}},
           Case{3, kCreamRgb, grey},
           Case{1, kCreamRgb, system},
           Case{0, kCreamRgb, system},
           Case{9, kCreamRgb, system},
       }) {
    EXPECT_EQ(Button::colorSetFor(c.scheme, c.back, fore), c.expected)
        << "scheme " << c.scheme << " back " << c.back.name().toStdString();
  }
  // The blue-scaled form moves blue by blue * delta / 192, truncating.
  EXPECT_EQ(Button::tintBlueScaled(QColor(100, 100, 100), 48), QColor(148, 148, 125));
  // Blue moves by 100 * -25 / 192 = -13.02, cut towards zero to -13, which gives 87. Red and green
  // take the full -25.
  EXPECT_EQ(Button::tintBlueScaled(QColor(100, 100, 100), -25), QColor(75, 75, 87));
  // Clamping comes after the scaling: blue 255 * 48 / 192 is 63, and 255 + 63 is held at 255, as
  // is red 250 + 48.
  EXPECT_EQ(Button::tintBlueScaled(QColor(250, 5, 255), 48), QColor(255, 53, 255));
}

// Which pixels of the edge carry which colour, for each drawing of style 7.
TEST(ButtonDrawing, StyleSevenEdgesUpDownDisabled) {
  Panel panel;
  const Button::ColorSet& c = panel.button->colors();
  struct Edge {
    const char* name;
    QColor top, left, right, bottom, bottomLeft, topRight;
  };
  auto check = [&](const QImage& img, const Edge& e) {
    SCOPED_TRACE(e.name);
    // The loops leave out the corner pixels, where two edges of different colour can meet. Two
    // corners are checked below, and the top left one by the caller for the up and down drawings.
    for (int x = 1; x < kW - 1; ++x) {
      EXPECT_EQ(img.pixelColor(x, 0), e.top) << "top x=" << x;
      EXPECT_EQ(img.pixelColor(x, kH - 1), e.bottom) << "bottom x=" << x;
    }
    for (int y = 1; y < kH - 1; ++y) {
      EXPECT_EQ(img.pixelColor(0, y), e.left) << "left y=" << y;
      EXPECT_EQ(img.pixelColor(kW - 1, y), e.right) << "right y=" << y;
    }
    EXPECT_EQ(img.pixelColor(0, kH - 1), e.bottomLeft);
    EXPECT_EQ(img.pixelColor(kW - 1, 0), e.topRight);
    // Inside the edge and away from the caption: the face.
    EXPECT_EQ(img.pixelColor(2, 2), c.face);
    EXPECT_EQ(img.pixelColor(kW - 3, kH - 3), c.face);
  };

  // The up image is the reference for both later drawings, so it is taken before anything is
  // pressed or disabled.
  const QImage up = panel.grab();
  check(up, {"up", c.highlight, c.highlight, c.shadow, c.shadow, c.shadow, c.shadow});
  EXPECT_EQ(up.pixelColor(0, 0), c.highlight);

  QTest::mousePress(panel.button, Qt::LeftButton, {}, QPoint(10, 10));
  // Without the down state every comparison that follows would be meaningless, so the test stops
  // here.
  ASSERT_EQ(panel.button->drawnState(), Button::State::Down);
  const QImage down = panel.grab();
  check(down, {"down", c.shadow, c.shadow, c.highlight, c.highlight, c.highlight, c.highlight});
  EXPECT_EQ(down.pixelColor(0, 0), c.shadow);
  // Released before the button is disabled, so that the disabled drawing does not start from a
  // held press.
  QTest::mouseRelease(panel.button, Qt::LeftButton, {}, QPoint(10, 10));

  // The pressed caption is the same picture one pixel right and one down.
  int inked = 0, moved = 0;
  // The bounds stop one pixel early so that (x + 1, y + 1) stays inside the edge: the largest x is
  // 72, which reads column 73, and the right edge is column 74.
  for (int y = 1; y < kH - 2; ++y) {
    for (int x = 1; x < kW - 2; ++x) {
      EXPECT_EQ(down.pixelColor(x + 1, y + 1), up.pixelColor(x, y)) << x << "," << y;
      // A blank face shifted by one pixel equals itself. These two counts make sure that there is
      // a caption and that it really moved.
      if (up.pixelColor(x, y) == c.text) ++inked;
      if (down.pixelColor(x, y) != up.pixelColor(x, y)) ++moved;
    }
  }
  EXPECT_GT(inked, 20) << "the caption is drawn in the text colour";
  EXPECT_GT(moved, 20);

  panel.button->setEnabledProperty(false);
  const QImage disabled = panel.grab();
  check(disabled, {"disabled", c.highlight, c.highlight, c.shadow, c.shadow, c.shadow, c.shadow});
  // Engraved: the caption in the shadow colour over a highlight copy one pixel right and down.
  int shadowInk = 0, highlightInk = 0, textInk = 0;
  for (int y = 1; y < kH - 1; ++y) {
    for (int x = 1; x < kW - 1; ++x) {
      const QColor px = disabled.pixelColor(x, y);
      if (px == c.shadow) {
        ++shadowInk;
        // Shadow ink may lie only where the up drawing differs from the plain face, softened glyph
        // borders included.
        if (up.pixelColor(x, y) == c.face)
          ADD_FAILURE() << "shadow ink where the up caption has none at " << x << "," << y;
      }
      if (px == c.highlight) ++highlightInk;
      if (px == c.text) ++textInk;
    }
  }
  EXPECT_GT(shadowInk, 20);
  // The limit is lower than for the shadow because the shadow caption lies on top and hides part
  // of the highlight copy.
  EXPECT_GT(highlightInk, 5);
  EXPECT_EQ(textInk, 0);
}

TEST(ButtonDrawing, FocusRectangleIsDottedAndOnlyWithFocusAndTheSetting) {
  struct Case {
    bool show;
    bool focused;
    bool dotted;
  };
  // Focus and the setting are both needed, so each is switched off once while the other stays on.
  for (const Case& k : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
    Panel panel(QStringLiteral("x"), k.show);
    // The focus is placed on one button or the other by hand, so the result does not depend on
    // which of them got it when the window was activated.
    if (k.focused) panel.button->setFocus();
    else panel.second->setFocus();
    QApplication::processEvents();
    const QImage img = panel.grab();
    const QColor& text = panel.button->colors().text;
    const QColor& face = panel.button->colors().face;
    SCOPED_TRACE(testing::Message() << "show " << k.show << " focused " << k.focused);
    // (4, 4) to (W - 5, H - 5), every other pixel on the window's grid.
    EXPECT_EQ(img.pixelColor(4, 4), k.dotted ? text : face);
    // Dots lie on even coordinates: 4 and 6 are inked and 5 is not. The far corner (70, 20) is
    // even in both directions, so it carries a dot too.
    EXPECT_EQ(img.pixelColor(5, 4), face);
    EXPECT_EQ(img.pixelColor(6, 4), k.dotted ? text : face);
    EXPECT_EQ(img.pixelColor(4, 6), k.dotted ? text : face);
    EXPECT_EQ(img.pixelColor(kW - 5, 6), k.dotted ? text : face);
    EXPECT_EQ(img.pixelColor(kW - 5, kH - 5), k.dotted ? text : face);
    // One pixel outside the rectangle at either corner, (3, 3) and (71, 21), has to stay
    // face-coloured.
    EXPECT_EQ(img.pixelColor(3, 3), face);
    EXPECT_EQ(img.pixelColor(kW - 4, kH - 4), face);
  }
}

TEST(ButtonDrawing, CaptionIsDrawnAsTheCodePageHoldsIt) {
  // Hangul has no code in the code page and shows as "?".
  ASSERT_EQ(Cp936::decode(Cp936::encode(u"A한")), QStringLiteral("A?"));
  Panel a(QStringLiteral("A한"));
  Panel b(QStringLiteral("A?"));
  // Equal images show that the character was replaced before drawing, not left to a fallback font.
  EXPECT_EQ(a.grab(), b.grab());
  Panel c(QStringLiteral("A&B"));
  Panel d(QStringLiteral("AB"));
  EXPECT_NE(c.grab(), d.grab()) << "the access key is underlined";
}

TEST(ButtonDrawing, ShapesCutTheirCornerPixels) {
  struct Case {
    int type;
    std::vector<QPoint> cut;
  };
  const int W = kW, H = kH;
  const std::vector<QPoint> corners{{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}};
  // Types 7, 2 and 6 keep the full rectangle, type 1 loses its four corners, type 3 loses three
  // pixels at each corner, and type 5 loses only the bottom left and top right ones.
  for (const Case& c : {Case{7, {}}, Case{2, {}}, Case{6, {}}, Case{1, corners},
                        Case{3,
                             {{0, 0},
                              {1, 0},
                              {0, 1},
                              {W - 2, 0},
                              {W - 1, 0},
                              {W - 1, 1},
                              {0, H - 1},
                              {1, H - 1},
                              {0, H - 2},
                              {W - 1, H - 1},
                              {W - 2, H - 1},
                              {W - 1, H - 2}}},
                        Case{5, {{0, H - 1}, {W - 1, 0}}}}) {
    Panel panel;
    panel.button->setButtonType(c.type);
    // A widget without a mask returns an empty region, which here stands for the whole rectangle.
    const QRegion shape = panel.button->mask().isEmpty() ? QRegion(panel.button->rect()) : panel.button->mask();
    SCOPED_TRACE(c.type);
    for (const QPoint& p : c.cut) EXPECT_FALSE(shape.contains(p)) << p.x() << "," << p.y();
    int area = 0;
    // The rectangles of a QRegion do not overlap, so their areas add up to the pixel count. Type 3
    // must give 75 * 25 - 12 = 1863, which also catches a pixel cut in a place the table does not
    // list.
    for (const QRect& r : shape) area += r.width() * r.height();
    EXPECT_EQ(area, W * H - int(c.cut.size()));
    EXPECT_TRUE(shape.contains(QPoint(2, 2)));
  }
}

TEST(ButtonDrawing, EveryStyleDrawsItsFaceInEveryState) {
  // This asks only that the pictures differ between states; where the colours lie is checked in
  // detail for style 7 alone.
  for (int type = 1; type <= 7; ++type) {
    Panel panel(QStringLiteral("确定"));
    panel.button->setButtonType(type);
    const QImage up = panel.grab();
    QTest::mousePress(panel.button, Qt::LeftButton, {}, QPoint(10, 10));
    const QImage down = panel.grab();
    QTest::mouseRelease(panel.button, Qt::LeftButton, {}, QPoint(10, 10));
    panel.button->setEnabledProperty(false);
    const QImage disabled = panel.grab();
    EXPECT_NE(up, down) << "style " << type;
    EXPECT_NE(up, disabled) << "style " << type;
  }
}

// Mouse steps: what the button shows after each and how many clicks it has raised.
TEST(ButtonMouse, PressMoveReleaseRules) {
  enum Kind { Press, Release, MoveHeld };
  // Both shown and clicks are expected values after the step, and clicks is the running total
  // since the case began.
  struct Step {
    Kind kind;
    Qt::MouseButton button;
    QPoint at;
    Button::State shown;
    int clicks;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const auto Up = Button::State::Up, Down = Button::State::Down;
  // The button covers columns 0 to 74, so edge at x = 75 is already one past the last pixel and
  // still has to count as over the button.
  const QPoint in(20, 12), out(-6, 12), below(20, kH + 4), edge(kW, 12);
  const std::vector<Case> cases{
      {"a left click", {{Press, Qt::LeftButton, in, Down, 0}, {Release, Qt::LeftButton, in, Up, 1}}},
      {"press, out, release outside gives no click",
       {{Press, Qt::LeftButton, in, Down, 0},
        {MoveHeld, Qt::LeftButton, out, Up, 0},
        {Release, Qt::LeftButton, out, Up, 0}}},
      {"moving back in presses again",
       {{Press, Qt::LeftButton, in, Down, 0},
        {MoveHeld, Qt::LeftButton, below, Up, 0},
        {MoveHeld, Qt::LeftButton, in, Down, 0},
        {Release, Qt::LeftButton, in, Up, 1}}},
      {"the right edge itself is still over the button",
       {{Press, Qt::LeftButton, in, Down, 0}, {MoveHeld, Qt::LeftButton, edge, Down, 0}}},
      {"the right button never presses and never clicks",
       {{Press, Qt::RightButton, in, Up, 0}, {Release, Qt::RightButton, in, Up, 0}}},
      {"a left click after the right button clicks again",
       {{Press, Qt::RightButton, in, Up, 0},
        {Release, Qt::RightButton, in, Up, 0},
        {Press, Qt::LeftButton, in, Down, 0},
        {Release, Qt::LeftButton, in, Up, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new Panel, so a click count or a button still held at the end of one case
    // does not reach the next.
    Panel panel;
    int n = 0;
    for (const Step& s : c.steps) {
      switch (s.kind) {
        case Press: QTest::mousePress(panel.button, s.button, {}, s.at); break;
        case Release: QTest::mouseRelease(panel.button, s.button, {}, s.at); break;
        case MoveHeld: panel.move(s.at, s.button); break;
      }
      EXPECT_EQ(panel.button->drawnState(), s.shown) << "step " << n;
      EXPECT_EQ(panel.clicks(), s.clicks) << "step " << n;
      ++n;
    }
  }
}

TEST(ButtonMouse, DoubleClickIsSeenPressedAndClicksOnce) {
  Panel panel;
  const QPoint in(20, 12);
  QTest::mousePress(panel.button, Qt::LeftButton, {}, in);
  QTest::mouseRelease(panel.button, Qt::LeftButton, {}, in);
  // Qt reports the second press of a double click as this event type and not as a press. It is
  // built by hand so that the state can be read before the release.
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(in), QPointF(panel.button->mapToGlobal(in)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(panel.button, &dbl);
  EXPECT_EQ(panel.button->drawnState(), Button::State::Down);
  QMouseEvent up(QEvent::MouseButtonRelease, QPointF(in), QPointF(panel.button->mapToGlobal(in)), Qt::LeftButton,
                 Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(panel.button, &up);
  EXPECT_EQ(panel.button->drawnState(), Button::State::Up);
  // The one click comes from the first press and release; the release after the double click adds
  // none, although the double click did raise a second MouseDown.
  EXPECT_EQ(panel.clicks(), 1);
  EXPECT_EQ(std::count(panel.events.begin(), panel.events.end(), QStringLiteral("MouseDown 1")), 2);
}

TEST(ButtonMouse, DisabledOrZeroHeightDoNothing) {
  Panel panel;
  panel.button->setEnabledProperty(false);
  QTest::mouseClick(panel.button, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(panel.clicks(), 0);
  // Enabled again so that the height of 0 is the only thing left that can stop the press.
  panel.button->setEnabledProperty(true);
  panel.button->resize(kW, 0);
  const QPoint in(10, 0);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(in), QPointF(panel.button->mapToGlobal(in)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(panel.button, &press);
  EXPECT_EQ(panel.button->drawnState(), Button::State::Up) << "a control of height 0 draws nothing";
}

TEST(ButtonKeyboard, SpacePressesAndClicksEnterDoesNothing) {
  struct Case {
    Qt::Key key;
    int code;
    std::vector<QString> events;
  };
  // KeyDown and KeyUp carry the key's code while KeyPress carries the character, so A without
  // Shift gives 65, 97, 65. For the space bar the mouse events are raised in between, and Click
  // comes last, after MouseUp.
  for (const Case& c :
       {Case{Qt::Key_Space, 32, {"KeyDown 32", "MouseDown 1", "KeyPress 32", "KeyUp 32", "MouseUp 1", "Click"}},
        Case{Qt::Key_Return, 13, {"KeyDown 13", "KeyPress 13", "KeyUp 13"}},
        Case{Qt::Key_A, 65, {"KeyDown 65", "KeyPress 97", "KeyUp 65"}}}) {
    Panel panel;
    panel.button->setFocus();
    QApplication::processEvents();
    QTest::keyPress(panel.button, c.key);
    // Read while the key is still held: only the space bar, code 32, may show the button pressed.
    EXPECT_EQ(panel.button->drawnState(), c.code == 32 ? Button::State::Down : Button::State::Up) << c.code;
    QTest::keyRelease(panel.button, c.key);
    EXPECT_EQ(panel.button->drawnState(), Button::State::Up);
    EXPECT_EQ(panel.events, c.events) << c.code;
  }
}

TEST(ButtonKeyboard, ArrowsMoveTheFocus) {
  struct Case {
    Qt::Key key;
    bool toSecond;
  };
  for (const Case& c :
       {Case{Qt::Key_Right, true}, Case{Qt::Key_Down, true}, Case{Qt::Key_Left, true}, Case{Qt::Key_Up, true}}) {
    // With two buttons the next and the previous one are the same other button.
    Panel panel;
    panel.button->setFocus();
    QApplication::processEvents();
    QTest::keyClick(panel.button, c.key);
    EXPECT_TRUE(panel.second->hasFocus()) << int(c.key);
  }
  // The same from the other button, so the move has to start at whichever button has the focus.
  Panel panel;
  panel.second->setFocus();
  QApplication::processEvents();
  QTest::keyClick(panel.second, Qt::Key_Left);
  EXPECT_TRUE(panel.button->hasFocus());
}

TEST(ButtonAccessKey, RuleOverCaptions) {
  struct Case {
    const char* caption;
    QChar key;
  };
  // Reading from the left, "&&" is skipped as a pair and the first single "&" with a character
  // after it names the key, in lower case. In "&&&x" the pair goes first and "&x" is left, giving
  // x. A "&" at the very end names nothing.
  for (const Case& c :
       {Case{"&Save", u's'}, Case{"Sa&ve", u'v'}, Case{"a&&b", QChar()}, Case{"&&", QChar()}, Case{"a&&b&c", u'c'},
        Case{"a&&b&&c", QChar()}, Case{"&&&x", u'x'}, Case{"ab&", QChar()}, Case{"&", QChar()}, Case{"x", QChar()},
        Case{"plain", QChar()}, Case{"登&录", u'录'}, Case{"&X&Y", u'x'}}) {
    EXPECT_EQ(Button::accessKeyOf(QString::fromUtf8(c.caption)), c.key) << c.caption;
  }
}

TEST(ButtonAccessKey, AltAndTheKeyClicks) {
  Panel panel(QStringLiteral("&Save"));
  // The focus is on the other button, so the click has to come from the shortcut and not from a
  // key sent to the focused button.
  panel.second->setFocus();
  QApplication::processEvents();
  QTest::keyClick(&panel.window, Qt::Key_S, Qt::AltModifier);
  EXPECT_EQ(panel.clicks(), 1);
  // A caption without the key drops the shortcut.
  panel.button->setCaption(QStringLiteral("Save"));
  QTest::keyClick(&panel.window, Qt::Key_S, Qt::AltModifier);
  EXPECT_EQ(panel.clicks(), 1);
  panel.button->setCaption(QStringLiteral("Sa&ve"));
  panel.button->setEnabledProperty(false);
  // The caption has a valid key here, so being disabled is the only reason for the count to stay
  // at 1.
  QTest::keyClick(&panel.window, Qt::Key_V, Qt::AltModifier);
  EXPECT_EQ(panel.clicks(), 1) << "a disabled button does not click";
}

TEST(ButtonProperties, SettersReportTheirKeys) {
  Button b;
  std::vector<QString> keys;
  QObject::connect(&b, &Button::PropertyChanged, [&](const QString& k) { keys.push_back(k); });
  b.setBackColor(kCream);
  b.setForeColor(0);
  b.setButtonType(7);
  b.setCaption(QStringLiteral("x"));
  b.setEnabledProperty(false);
  b.setFontProperty(QFont(QStringLiteral("DejaVu Sans"), 12));
  b.setColorScheme(2);
  b.setShowFocusRect(false);
  // The whole list is compared, so each setter has to report exactly once, with its own key and in
  // the order of the calls.
  EXPECT_EQ(keys, (std::vector<QString>{"BCOL", "FCOL", "BTYPE", "TX", "ENAB", "FONT", "COLTYPE", "FOCUSR"}));
}

TEST(ButtonProperties, DefaultsForANewInstanceAndForMissingKeys) {
  QWidget host;
  // Set before the buttons are made, because their default font is expected to be the host's.
  host.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
  Button fresh(&host);
  Button read(&host);
  read.setCaption(QStringLiteral("old"));
  read.setButtonType(5);
  read.setFontProperty(QFont(QStringLiteral("DejaVu Serif"), 20));
  // The values set above differ from the defaults, so an empty bag has to reset them and not leave
  // them as they were.
  read.ReadProperties({});
  for (Button* b : {&fresh, &read}) {
    EXPECT_EQ(b->BackColor(), 0x8000000Fu);
    EXPECT_EQ(b->ForeColor(), 0x80000012u);
    EXPECT_EQ(b->ButtonType(), 2);
    EXPECT_EQ(b->Caption(), QString());
    EXPECT_TRUE(b->Enabled());
    EXPECT_EQ(b->ColorScheme(), 1);
    EXPECT_TRUE(b->ShowFocusRect());
    EXPECT_EQ(b->Font(), host.font());
    // Scheme 1 ignores the back and fore colours, so empty ones are enough to get the expected
    // set.
    EXPECT_EQ(b->colors(), Button::colorSetFor(1, {}, {}));
  }
}

// Stored and read back, directly and through a settings file that keeps every value as text.
TEST(ButtonProperties, RoundTrip) {
  struct Case {
    quint32 back, fore;
    int type;
    const char* caption;
    bool enabled;
    int scheme;
    bool focus;
  };
  for (const Case& c :
       {Case{kCream, 0, 7, "登 陆", true, 2, false}, Case{0x8000000Fu, 0x80000012u, 3, "&Save && go", false, 3, true},
        Case{0x00FFFFFFu, 0x00004F35u, 1, "", true, 1, true}}) {
    Button source;
    source.setBackColor(c.back);
    source.setForeColor(c.fore);
    source.setButtonType(c.type);
    source.setCaption(QString::fromUtf8(c.caption));
    source.setEnabledProperty(c.enabled);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10.5);
    font.setBold(c.enabled);
    source.setFontProperty(font);
    source.setColorScheme(c.scheme);
    source.setShowFocusRect(c.focus);

    TestFolder folder;
    const QString file = folder.file(QStringLiteral("form.ini"));
    {
      // The inner block destroys this store, which writes the file out before the second store
      // opens it.
      QSettings store(file, QSettings::IniFormat);
      const QVariantMap bag = source.WriteProperties();
      for (auto it = bag.begin(); it != bag.end(); ++it)
        store.setValue(QStringLiteral("Btn_login/") + it.key(), it.value());
    }
    QSettings store(file, QSettings::IniFormat);
    // Inside the group childKeys returns names without the "Btn_login/" prefix, the form that
    // ReadProperties looks up.
    store.beginGroup(QStringLiteral("Btn_login"));
    QVariantMap fromFile;
    for (const QString& key : store.childKeys()) fromFile.insert(key, store.value(key));

    for (const QVariantMap& bag : {source.WriteProperties(), fromFile}) {
      Button target;
      target.ReadProperties(bag);
      SCOPED_TRACE(c.caption);
      EXPECT_EQ(target.BackColor(), c.back);
      EXPECT_EQ(target.ForeColor(), c.fore);
      EXPECT_EQ(target.ButtonType(), c.type);
      EXPECT_EQ(target.Caption(), QString::fromUtf8(c.caption));
      EXPECT_EQ(target.Enabled(), c.enabled);
      EXPECT_EQ(target.Font(), font);
      EXPECT_EQ(target.ColorScheme(), c.scheme);
      EXPECT_EQ(target.ShowFocusRect(), c.focus);
      // Colours and access key follow from the back colour, the scheme and the caption, so reading
      // a bag has to work them out again as the setters do.
      EXPECT_EQ(target.colors(), source.colors());
      EXPECT_EQ(target.accessKey(), source.accessKey());
    }
  }
}

TEST(ButtonProperties, StoredFormsWrittenByHand) {
  Button b;
  // Numbers may be stored as "&H...&" hexadecimal or as signed decimals: -2147483630 is 0x80000012
  // read as a signed 32-bit value. Both "False" and "0" read as false.
  b.ReadProperties({{"BCOL", "&H00DEFDFE&"},
                    {"FCOL", "-2147483630"},
                    {"BTYPE", "9"},
                    {"ENAB", "False"},
                    {"FOCUSR", "0"},
                    {"COLTYPE", "2"}});
  EXPECT_EQ(b.BackColor(), kCream);
  EXPECT_EQ(b.ForeColor(), 0x80000012u);
  EXPECT_EQ(b.ButtonType(), 2) << "a style that does not exist reads as the default";
  EXPECT_FALSE(b.Enabled());
  EXPECT_FALSE(b.ShowFocusRect());
  // The face equals the back colour only if the scheme stored as the text "2" was applied as well.
  EXPECT_EQ(b.colors().face, kCreamRgb);
}

}  // namespace
