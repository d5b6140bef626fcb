#include "client/startup/Form1.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "client/frontend/Frontend.h"
#include "client/startup/AgreementPicture.h"
#include "client/startup/Shape.h"
#include "client/ui/SkinAccessibility.h"
#include "client/ui/SingleInstance.h"
#include "client/startup/StartupRules.h"
#include "client/state/Variable.h"
#include "client/ui/skin/Twips.h"
#include "platform/Paths.h"

namespace {

const QColor kOutline(224, 224, 224);
const QColor kPressed(66, 66, 66);

}  // namespace

Form1::Form1(QStringList commandLine, MainWindowFactory openMainWindow)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      commandLine_(std::move(commandLine)),
      openMainWindow_(std::move(openMainWindow)),
      content_(Agreement::content()),
      shape1_(new Shape(AgreementPicture::acceptButton(), kOutline, this)),
      shape2_(new Shape(AgreementPicture::refuseButton(), kOutline, this)) {
  setWindowTitle(QStringLiteral("VELTRO客户端使用协议"));
  setFixedSize(Twips::size(9000, 5985));
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  shape1_->hide();
  shape2_->hide();
  setFocusPolicy(Qt::StrongFocus);
  connect(shape1_, &Shape::Click, this, [this] { press(shape1_); });
  connect(shape2_, &Shape::Click, this, [this] { press(shape2_); });
}

Form1::~Form1() = default;

Form1::Start Form1::Form_Load() {
  passed_ = false;
  runningCount_ = Agreement::runningCount();
  // The scripting runtime this step wrote and registered elsewhere has no counterpart here.
  instance_ = std::make_unique<SingleInstance>(Paths::programFolder());
  // A client restarted by the recovery of damaged files, or started with "reinstall" by the
  // updater, starts while the one before it ends.
  const bool successor = commandLine_.contains(kRestartArgument) || StartupRules::isReinstall(commandLine_);
  if (!instance_->acquire(successor ? kRestartWaitMs : 0)) return Start::SecondInstance;
  if (StartupRules::isTemporaryFolder(Paths::programFolder())) {
    frontend().messageBox(StartupRules::kUnpackMessage, kProgramTitle, MsgIcon::Information, MsgButtons::Ok);
    return Start::TemporaryFolder;
  }
  if (StartupRules::agreementDue(runningCount_, commandLine_)) {
    centreOnScreen();
    // Named when shown: the first name starts the screen reader bridge, which connects to the
    // session bus; a start without the agreement connects later, on another thread.
    SkinAccessibility::describe(shape1_, QAccessible::PushButton, content_.acceptLabel);
    SkinAccessibility::describe(shape2_, QAccessible::PushButton, content_.refuseLabel);
    show();
    return Start::AgreementShown;
  }
  switch (openMainWindow()) {
    case Opening::Opened: break;
    case Opening::HandedOver:
      passed_ = true;  // nothing was refused
      return Start::HandedOver;
    case Opening::Failed: return Start::NoMainWindow;
  }
  passed_ = true;
  close();
  return Start::MainWindowOpened;
}

void Form1::Agreen() {
  if (accepting_) return;
  accepting_ = true;
  Agreement::accept(runningCount_);
  const Opening opening = openMainWindow();
  // Handed over, the acceptance stands: the program that took over is the main window.
  passed_ = opening != Opening::Failed;
  accepting_ = false;
  if (opening != Opening::Opened) {
    hide();
    emit ended(opening == Opening::HandedOver ? 0 : 1);
    return;
  }
  close();
}

void Form1::DisAgreen() {
  Agreement::refuse();
  passed_ = false;
  hide();
  emit ended(0);
}

Form1::Opening Form1::openMainWindow() {
  const MainWindowResult made = openMainWindow_ ? openMainWindow_() : MainWindowResult();
  if (made.window) {
    mainWindow_ = made.window;
    made.window->show();
    return Opening::Opened;
  }
  if (made.handedOverToSuccessor) {
    Variable::WriteLog(QStringLiteral("{Form1.openMainWindow} 已由新启动的程序接替，本程序结束。"));
    return Opening::HandedOver;
  }
  Variable::WriteLog(QStringLiteral("{Form1.openMainWindow} 主窗口无法打开。"));
  return Opening::Failed;
}

void Form1::centreOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect place(QPoint(0, 0), size());
  place.moveCenter(screen->availableGeometry().center());
  move(place.topLeft());
}

void Form1::paintEvent(QPaintEvent*) {
  const qreal dpr = devicePixelRatioF();
  if (picture_.isNull() || !qFuzzyCompare(picture_.devicePixelRatio(), dpr)) {
    picture_ = AgreementPicture::render(content_, dpr);
  }
  QPainter painter(this);
  // Drawn unscaled from the top-left corner; what lies beyond the window is cut off.
  painter.drawImage(QPointF(0, 0), picture_);
}

Shape* Form1::hotShape(const QPointF& point) const {
  if (shape2_->contains(point)) return shape2_;
  if (shape1_->contains(point)) return shape1_;
  return nullptr;
}

void Form1::showOutline(Shape* shape) {
  // Only the rectangle under the pointer shows its outline, however fast the pointer moved;
  // the keyboard's choice keeps its own.
  shape1_->setVisible(shape == shape1_ || keyboardChoice_ == shape1_);
  shape2_->setVisible(shape == shape2_ || keyboardChoice_ == shape2_);
}

void Form1::choose(Shape* shape) {
  keyboardChoice_ = shape;
  shape1_->setFocusMark(shape == shape1_);
  shape2_->setFocusMark(shape == shape2_);
  showOutline(nullptr);
}

void Form1::press(Shape* shape) {
  if (accepting_) return;
  if (shape == shape2_) {
    DisAgreen();
  } else {
    Agreen();
  }
}

bool Form1::focusNextPrevChild(bool) {
  // Tab stays in this window: it moves the choice (keyPressEvent).
  return false;
}

void Form1::keyPressEvent(QKeyEvent* event) {
  if (accepting_) return;
  switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      // Two buttons: forwards and backwards both reach the other one; the first key the accepting one.
      choose(keyboardChoice_ == shape1_ ? shape2_ : shape1_);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (keyboardChoice_) press(keyboardChoice_);
      return;
    case Qt::Key_Escape: DisAgreen(); return;
    default: QWidget::keyPressEvent(event);
  }
}

void Form1::mouseMoveEvent(QMouseEvent* event) {
  if (accepting_) return;
  showOutline(hotShape(event->position()));
}

void Form1::mousePressEvent(QMouseEvent* event) {
  if (accepting_) return;
  Shape* shape = hotShape(event->position());
  if (!shape) return;
  shape->setBorderColor(kPressed);
  showOutline(shape);
}

void Form1::mouseReleaseEvent(QMouseEvent* event) {
  if (accepting_) return;
  Shape* shape = hotShape(event->position());
  if (!shape) return;
  shape->setBorderColor(kOutline);
  press(shape);
}

void Form1::leaveEvent(QEvent*) {
  if (!accepting_) showOutline(nullptr);
}

void Form1::closeEvent(QCloseEvent* event) {
  // The install after an acceptance finishes first; the window then closes itself.
  if (accepting_) {
    event->ignore();
    return;
  }
  event->accept();
  if (!passed_) DisAgreen();
}
