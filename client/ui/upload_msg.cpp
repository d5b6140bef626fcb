/*
 * Builds and shows a frameless notice: a picture painted over a key colour, a text label inside a
 * scroll area and a hand-painted close button. showMsg fills the label, centres the window and
 * opens it modally or not; the button's accept() then closes it and ends a modal wait. Closing
 * hides the window without destroying it, so instance() hands out the same one next time.
 */
#include "client/ui/upload_msg.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include "client/ui/PopupArt.h"
#include "client/ui/WindowStyle.h"
#include "client/ui/skin/Twips.h"
#include "client/ui/skin/VbColor.h"

namespace {

constexpr quint32 kKeyColour = 0x00FF00FFu;  // magenta: see-through around the picture
constexpr qint16 kOpacity = 240;
constexpr quint32 kTextColour = 0x00004F35u;
const QString kBackground = QStringLiteral(":/skin/upload_msg/background.svg");
const QString kClosePicture = QStringLiteral(":/skin/upload_msg/Image1.svg");
const QString kDesignText = QStringLiteral(
    "对不起 您的文件可能包含非法信息 VELTRO根据国内的法律法规及相关道德标准判定您的文件无法上传."
    "为了保证您的安全及VELTRO的稳定性 请勿上传此类文件.");

// The close picture: the word is drawn over it at run time; lighter under the mouse, darker
// while pressed. A click (press and release on it) closes the notice.
class CloseImage final : public QWidget {
 public:
  explicit CloseImage(QDialog* notice) : QWidget(notice), notice_(notice) {
    setCursor(Qt::PointingHandCursor);
    // Without WA_Hover Qt sends no HoverEnter or HoverLeave, and event() would have nothing to
    // repaint on.
    setAttribute(Qt::WA_Hover);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    PopupArt::draw(painter, rect(), kClosePicture);
    if (pressed_ || underMouse()) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(pressed_ ? QColor(0, 0, 0, 40) : QColor(255, 255, 255, 45));
      painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
    }
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("宋体"), 9));
    painter.drawText(rect().translated(0, pressed_ ? 1 : 0), Qt::AlignCenter, QStringLiteral("关闭"));
  }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) update();
    return QWidget::event(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    update();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A release counts only after a left press here. pressed_ is cleared even when the mouse was
    // dragged off, so letting go outside cancels the click and leaves the notice open.
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    update();
    if (rect().contains(event->position().toPoint())) notice_->accept();
  }

 private:
  QDialog* notice_;
  bool pressed_ = false;
};

}  // namespace

upload_msg::upload_msg(QWidget* owner) : QDialog(owner, Qt::Tool | Qt::FramelessWindowHint) {
  setFixedSize(Twips::size(7170, 1770));
  // The message is the service's or a check's text, never markup; a long one scrolls in its place.
  scroll_ = new QScrollArea(this);
  scroll_->setGeometry(Twips::rect(1680, 480, 5175, 735));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The label follows the viewport's width, so word wrap turns a long text into extra height and
  // the vertical bar is enough.
  scroll_->setWidgetResizable(true);
  scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  scroll_->viewport()->setAutoFillBackground(false);
  label_ = new QLabel(kDesignText);
  label_->setTextFormat(Qt::PlainText);
  label_->setWordWrap(true);
  label_->setAutoFillBackground(false);
  // The scroll area takes ownership of the label, which was created without a parent.
  scroll_->setWidget(label_);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label_->setFont(QFont(QStringLiteral("宋体"), 9));
  QPalette palette = label_->palette();
  palette.setColor(QPalette::WindowText, VbColor::toColor(kTextColour));
  label_->setPalette(palette);
  close_ = new CloseImage(this);
  close_->setGeometry(Twips::rect(6300, 1400, 795, 300));
  SetDropShadow(this);
  SetTransparent(this, kOpacity, kKeyColour);
}

upload_msg& upload_msg::instance() {
  // QPointer turns null if the window is deleted, so the next call builds a new one instead of
  // returning a dangling reference.
  static QPointer<upload_msg> notice;
  if (!notice) notice = new upload_msg;
  return *notice;
}

void upload_msg::showMsg(const QString& Msg, int Mode) {
  label_->setText(Msg);
  scroll_->verticalScrollBar()->setValue(0);
  // An open window keeps its place and mode: a Mode 1 call made now returns at once and does not
  // wait.
  if (isVisible()) return;
  centreOnScreen();
  if (Mode == 1) {
    exec();
  } else {
    show();
  }
}

void upload_msg::centreOnScreen() {
  const QWidget* active = QApplication::activeWindow();
  const QScreen* screen = active ? active->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame(QPoint(0, 0), size());
  frame.moveCenter(screen->geometry().center());
  move(frame.topLeft());
}

void upload_msg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), VbColor::toColor(kKeyColour));
  const qreal dpr = devicePixelRatioF();
  // The rendered picture is cached and redone when the pixel ratio changes, as on a move to
  // another display. The window's size is fixed, so it needs no test.
  if (background_.isNull() || background_.devicePixelRatio() != dpr) {
    background_ = PopupArt::renderHardEdged(kBackground, size(), dpr);
  }
  painter.drawImage(QPoint(0, 0), background_);
}
