/*
 * Builds the login panel from child widgets at fixed twip positions and turns the user's input
 * into signals; checking the name and password is left to whoever receives loginRequested. The
 * remember box is two pictures on one spot with one shown at a time, and toggleRemember swaps them
 * and keeps rememberPass_ in step. Clicks on the pictures reach it through their signals, clicks
 * on the label through eventFilter, which also watches both edit boxes for Enter and for focus.
 */
#include "client/ui/LoginPanel.h"

#include <QFocusEvent>
#include <QProxyStyle>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "client/ui/Button.h"
#include "client/ui/MouseReportingPicture.h"
#include "client/ui/SkinAccessibility.h"
#include "client/ui/skin/Palette.h"
#include "client/ui/skin/SkinPicture.h"
#include "client/ui/skin/Twips.h"
#include "client/ui/skin/VbColor.h"

namespace {

QFont songFont(double points, bool bold = false) {
  QFont font(QStringLiteral("宋体"));
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

// The colour goes in through a changed copy of the label's palette, since palette() gives only
// read access; the copy has to be set again to take effect.
QLabel* panelLabel(const QString& text, QWidget* parent, QRect place) {
  auto* label = new QLabel(text, parent);
  label->setFont(songFont(9));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Palette::kDarkGreen);
  label->setPalette(palette);
  label->setGeometry(place);
  return label;
}

QLineEdit* box(QWidget* parent, QRect place) {
  auto* edit = new QLineEdit(parent);
  edit->setFont(songFont(9));
  edit->setGeometry(place);
  // The four colours go into one arg call, which fills %1 to %4 in a single pass in the order
  // face, text, border, focused border.
  edit->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 2px;"
                                     " padding: 0 3px; } QLineEdit:focus { border-color: %4; }")
                          .arg(Palette::kBoxFace.name(), Palette::kBoxText.name(), Palette::kBoxBorder.name(),
                               Palette::kActiveBorder.name()));
  return edit;
}

// The password box's mask character.
class PasswordStars final : public QProxyStyle {
 public:
  // Answers the one hint that asks for the mask character and passes the others to the base style,
  // so the box otherwise keeps its usual behaviour.
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* answer) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, answer);
  }
};

// The login panel's buttons: style 7, scheme 2, black words on the panel's cream, no focus frame.
Button* panelButton(const QString& caption, QWidget* parent, QRect place, double points, bool bold) {
  auto* button = new Button(parent);
  button->setFontProperty(songFont(points, bold));
  button->setButtonType(7);
  button->setColorScheme(2);
  button->setShowFocusRect(false);
  button->setBackColor(VbColor::fromColor(Palette::kCream));
  button->setForeColor(VbColor::fromColor(Qt::black));
  button->setCaption(caption);
  button->setGeometry(place);
  return button;
}

}  // namespace

// Each child gets the panel as its parent, so Qt deletes them together with it and no destructor
// is needed.
LoginPanel::LoginPanel(QWidget* parent)
    : QWidget(parent),
      userLabel_(panelLabel(QStringLiteral("用户名"), this, Twips::rect(225, 345, 600, 240))),
      passwordLabel_(panelLabel(QStringLiteral("密  码"), this, Twips::rect(225, 780, 600, 240))),
      user_(box(this, Twips::rect(855, 285, 1905, 330))),
      password_(box(this, Twips::rect(855, 720, 1905, 330))),
      login_(panelButton(QStringLiteral("登 陆"), this, Twips::rect(1875, 1140, 885, 360), 10.5, true)),
      reg_(panelButton(QStringLiteral("立即注册"), this, Twips::rect(225, 1665, 1230, 345), 9, false)),
      repass_(panelButton(QStringLiteral("找回密码"), this, Twips::rect(1530, 1665, 1230, 345), 9, false)),
      unticked_(new MouseReportingPicture(QStringLiteral(":/skin/btn_loginout/pass_1.svg"), this)),
      ticked_(new MouseReportingPicture(QStringLiteral(":/skin/btn_loginout/pass_2.svg"), this)),
      rememberLabel_(panelLabel(QStringLiteral("记住密码"), this, Twips::rect(1110, 1215, 720, 240))) {
  setObjectName(QStringLiteral("nologin_bg"));
  resize(Twips::size(3000, 2160));
  user_->setObjectName(QStringLiteral("nologintext0"));
  password_->setObjectName(QStringLiteral("nologintext1"));
  // Typed characters show as "*" (set before the echo mode, which takes the character).
  auto* stars = new PasswordStars;
  // setStyle does not take ownership, so the style is made a child of the box and is deleted with
  // it.
  stars->setParent(password_);
  password_->setStyle(stars);
  password_->setEchoMode(QLineEdit::Password);
  login_->setObjectName(QStringLiteral("Btn_login"));
  reg_->setObjectName(QStringLiteral("btn_reg"));
  repass_->setObjectName(QStringLiteral("btn_repass"));
  unticked_->setObjectName(QStringLiteral("pass_1"));
  ticked_->setObjectName(QStringLiteral("pass_2"));
  rememberLabel_->setObjectName(QStringLiteral("txt_pass"));
  SkinAccessibility::describe(unticked_, QAccessible::CheckBox, rememberLabel_->text());
  SkinAccessibility::describe(ticked_, QAccessible::CheckBox, rememberLabel_->text());
  ticked_->setProperty("veltroAccessibleChecked", true);
  for (MouseReportingPicture* picture : {unticked_, ticked_}) picture->resize(Twips::size(195, 195));
  placeRememberBox(kRememberLeft, kRememberTop);
  // Starts unticked, in line with rememberPass_ being false; toggleRemember works out the state
  // from which picture is hidden, so the two must agree from the beginning.
  ticked_->hide();
  setTabOrder(user_, password_);
  setTabOrder(password_, login_);

  // Without these filters Enter in a box would not request a login and entering the password box
  // would not be reported.
  for (QLineEdit* edit : {user_, password_}) edit->installEventFilter(this);
  rememberLabel_->installEventFilter(this);
  rememberLabel_->setCursor(Qt::PointingHandCursor);
  for (MouseReportingPicture* picture : {unticked_, ticked_}) {
    picture->setCursor(Qt::PointingHandCursor);
    // Holding a picture turns the label bold, the same answer a press on the label itself gives in
    // eventFilter.
    connect(picture, &MouseReportingPicture::MouseDown, this, [this] { holdLabel(true); });
    connect(picture, &MouseReportingPicture::MouseUp, this, [this] { holdLabel(false); });
    connect(picture, &MouseReportingPicture::Click, this, &LoginPanel::toggleRemember);
  }
  connect(login_, &Button::Click, this, &LoginPanel::loginRequested);
  connect(reg_, &Button::Click, this, &LoginPanel::registerClicked);
  connect(repass_, &Button::Click, this, &LoginPanel::recoverPasswordClicked);
}

// Moves both pictures together, so the box does not jump when toggleRemember swaps them.
void LoginPanel::placeRememberBox(int leftTwips, int topTwips) {
  unticked_->move(Twips::point(leftTwips, topTwips));
  ticked_->move(Twips::point(leftTwips, topTwips));
}

void LoginPanel::toggleRemember() {
  // isHidden reads the picture's own flag, so this also works while the whole panel is off screen,
  // when isVisible would be false for both. From the start state unticked_ is not hidden, so tick
  // is true, ticked_ appears and rememberPass_ becomes true; the next call reverses all three.
  const bool tick = !unticked_->isHidden();
  unticked_->setVisible(!tick);
  ticked_->setVisible(tick);
  rememberPass_ = tick;
}

void LoginPanel::holdLabel(bool held) {
  QFont font = rememberLabel_->font();
  font.setBold(held);
  rememberLabel_->setFont(font);
}

// Returns false for nearly everything, so the watched widget still handles the event itself; the
// one event swallowed is Enter in an edit box.
bool LoginPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == rememberLabel_) {
    if (event->type() == QEvent::MouseButtonPress) {
      holdLabel(true);
    } else if (event->type() == QEvent::MouseButtonRelease) {
      holdLabel(false);
      toggleRemember();
    }
    return false;
  }
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Key_Return is the main key and Key_Enter the one on the number pad; both count.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      emit loginRequested();
      return true;
    }
  } else if (event->type() == QEvent::FocusIn && watched == password_) {
    // The user's own move into the box, not the window becoming active again.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Focus that comes by mouse, by Tab or from code is reported. Coming back from another window
    // or from a closed popup, such as the box's context menu, is not, since the user had not left
    // the box on purpose.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) emit passwordEntered();
  }
  return false;
}

void LoginPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Drawn over the full rectangle on each paint, so the background follows the panel's size.
  SkinPicture::paint(painter, rect(), QStringLiteral(":/skin/btn_loginout/nologin_bg.svg"));
}
