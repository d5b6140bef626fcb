#pragma once

#include <QChar>
#include <QColor>
#include <QFont>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QVariantMap>
#include <QWidget>

// The client's own push button: a child window that paints itself in one of seven styles and
// three colour schemes with plain pixel drawing, keeps its settings in a property bag of the
// form that holds it, and reports clicks, mouse and key events to that form.
//
// Coordinates are the control's logical pixels; mouse buttons and shift states are reported as
// the bit sets 1 left, 2 right, 4 middle and 1 Shift, 2 Ctrl, 4 Alt.
class Button : public QWidget {
  Q_OBJECT

 public:
  enum class State { Up, Down };
  enum MouseButton { LeftButton = 1, RightButton = 2, MiddleButton = 4 };

  // The colour set every drawing uses.
  struct ColorSet {
    QColor face, light, highlight, shadow, darkShadow, text;
    bool operator==(const ColorSet&) const = default;
  };

  // The stored keys of the properties.
  static constexpr const char* kBackColorKey = "BCOL";
  static constexpr const char* kForeColorKey = "FCOL";
  static constexpr const char* kButtonTypeKey = "BTYPE";
  static constexpr const char* kCaptionKey = "TX";
  static constexpr const char* kEnabledKey = "ENAB";
  static constexpr const char* kFontKey = "FONT";
  static constexpr const char* kColorSchemeKey = "COLTYPE";
  static constexpr const char* kShowFocusRectKey = "FOCUSR";

  // Colours as the forms write them (&H00BBGGRR, or &H800000nn for a system colour).
  static constexpr quint32 kSystemButtonFace = 0x8000000Fu;
  static constexpr quint32 kSystemButtonText = 0x80000012u;

  explicit Button(QWidget* parent = nullptr);

  quint32 BackColor() const { return backColor_; }
  void setBackColor(quint32 color);
  quint32 ForeColor() const { return foreColor_; }
  void setForeColor(quint32 color);
  int ButtonType() const { return buttonType_; }
  void setButtonType(int type);
  QString Caption() const { return caption_; }
  void setCaption(const QString& caption);
  bool Enabled() const { return isEnabled(); }
  void setEnabledProperty(bool enabled);
  QFont Font() const { return font(); }
  void setFontProperty(const QFont& font);
  int ColorScheme() const { return colorScheme_; }
  void setColorScheme(int scheme);
  bool ShowFocusRect() const { return showFocusRect_; }
  void setShowFocusRect(bool show);
  WId hwnd() { return winId(); }

  // The container shows this button as its default one (drawn by style 2 only).
  void setDisplayAsDefault(bool isDefault);

  // The stored settings: every property under its key. Reading takes the default for a key
  // that is missing or unreadable.
  QVariantMap WriteProperties() const;
  void ReadProperties(const QVariantMap& bag);

  const ColorSet& colors() const { return colors_; }
  State drawnState() const { return drawnState_; }
  // The lower-cased access key of the caption, or a null character.
  QChar accessKey() const { return accessKey_; }

  // The colour set of a scheme for the given back and text colours.
  static ColorSet colorSetFor(int scheme, const QColor& back, const QColor& fore);
  // Each of red, green and blue moved by delta and clamped to 0..255.
  static QColor tint(const QColor& c, int delta);
  // As tint, but blue moves by blue * delta / 192 (whole-number division).
  static QColor tintBlueScaled(const QColor& c, int delta);
  // The access key rule for a caption: the character after the first single "&", lower-cased.
  static QChar accessKeyOf(const QString& caption);

 signals:
  void Click();
  void MouseDown(int button, int shift, double x, double y);
  void MouseMove(int button, int shift, double x, double y);
  void MouseUp(int button, int shift, double x, double y);
  void KeyPress(int keyAscii);
  void KeyDown(int keyCode, int shift);
  void KeyUp(int keyCode, int shift);
  // A property changed, so that the container stores it; key is its stored key.
  void PropertyChanged(const QString& key);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void redraw(State state, bool forced);
  void rebuildShape();
  void recomputeColors();
  void recomputeAccessKey();
  void changed(const char* key);

  void press(int button, int shift, double x, double y);
  void release(int button, int shift, double x, double y);
  void clickHandling();

  quint32 backColor_ = kSystemButtonFace;
  quint32 foreColor_ = kSystemButtonText;
  int buttonType_ = 2;
  QString caption_;
  int colorScheme_ = 1;
  bool showFocusRect_ = true;
  bool displayAsDefault_ = false;

  ColorSet colors_;
  State drawnState_ = State::Up;
  QString drawnCaption_;
  bool hasFocus_ = false;
  int lastButton_ = LeftButton;
  int lastKeyCode_ = 0;
  bool releaseEndsDoubleClick_ = false;
  QChar accessKey_;
  int accessKeyShortcut_ = 0;
  QFont startFont_;
  QRect textRect_, pressedTextRect_, focusRect_;
};
