#include "client/ui/MinFrame.h"

#include <cmath>
#include <functional>

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QUrl>
#include <QWindow>

#include "client/frontend/Frontend.h"
#include "client/service/ServiceSession.h"
#include "client/service/SessionRequests.h"
#include "client/service/SideRequests.h"
#include "client/session/AccountLines.h"
#include "client/session/Experience.h"
#include "client/state/Variable.h"
#include "client/tasks/MessionGO.h"
#include "client/tasks/TransferFigures.h"
#include "client/ui/DesktopSession.h"
#include "client/ui/MainWindowParts.h"
#include "client/ui/MiniBarPlacement.h"
#include "client/ui/PopupArt.h"
#include "client/ui/WindowStyle.h"
#include "client/ui/WindowWork.h"
#include "client/ui/skin/Palette.h"
#include "client/ui/skin/SkinPicture.h"
#include "client/ui/skin/Twips.h"
#include "client/ui/skin/VbColor.h"
#include "platform/WorkingSet.h"

namespace {

constexpr quint32 kKeyColour = 0x00FF00FFu;  // magenta: see-through
constexpr qint16 kOpacity = 255;
constexpr quint32 kTopLine = 0x00A07814u;  // the two-pixel line along the top
constexpr quint32 kLightGrey = 0x00E0E0E0u;
const QColor& kNoticeRowColour = Palette::kDeepTeal;
const QString kSkin = QStringLiteral(":/skin/MinFrame/background.svg");

// The bar's figures in Tahoma 9, a little smaller when a long transfer's figures would not fit
// the label ("512.00MB/1.90GB  26.32%"): never cut off.
void setFittedText(QLabel* label, const QString& text) {
  QFont font = label->font();
  for (double size = 9; size >= 6.5; size -= 0.5) {
    font.setPointSizeF(size);
    if (QFontMetricsF(font).horizontalAdvance(text) <= label->width() - 2) break;
  }
  label->setFont(font);
  label->setText(text);
}
const QString kMessagePage = QStringLiteral("pay/useradmin_message.asp");
const QString kRefusedPage = QStringLiteral("pay/useradmin_bohui_fileadmin.asp");
const QString kMinutesPrefix = QStringLiteral("预计升级时间:");
const QString kMinutesSuffix = QStringLiteral("分钟");

QString picturePath(int index) { return QStringLiteral(":/skin/MinFrame/MinImg%1.svg").arg(index); }

// One picture of the bar, stretched to its size. Pictures whose edge meets the key colour are
// drawn hard-edged, so no blended fringe of magenta shows around them.
class BarPicture final : public QWidget {
 public:
  BarPicture(QWidget* parent, QString path, bool hardEdged)
      : QWidget(parent), path_(std::move(path)), hardEdged_(hardEdged) {}

  std::function<void()> onClick;
  std::function<void()> onMouseMove;
  bool framedWhilePressed = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const qreal dpr = devicePixelRatioF();
    if (hardEdged_) {
      if (image_.isNull() || image_.size() != (QSizeF(size()) * dpr).toSize()) {
        image_ = PopupArt::renderHardEdged(path_, size(), dpr);
      }
      painter.drawImage(QPoint(0, 0), image_);
    } else {
      painter.setRenderHint(QPainter::Antialiasing);
      SkinPicture::paint(painter, QRectF(rect()), path_);
    }
    if (pressed_ && framedWhilePressed) {
      painter.setRenderHint(QPainter::Antialiasing, false);
      painter.setPen(QPen(Palette::kCream, 1));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
  }
  void mousePressEvent(QMouseEvent* event) override {
    pressed_ = true;
    update();
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const bool wasPressed = pressed_;
    pressed_ = false;
    update();
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick) {
      onClick();
    }
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (onMouseMove) onMouseMove();
    event->accept();
  }

 private:
  QString path_;
  bool hardEdged_;
  bool pressed_ = false;
  QImage image_;
};

// The notice text: a click (press and release on it) opens the message page.
class NoticeLabel final : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> onClick;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    pressed_ = true;
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const bool wasPressed = pressed_;
    pressed_ = false;
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick) {
      onClick();
    }
  }

 private:
  bool pressed_ = false;
};

void styleLabel(QLabel* label, const QColor& colour) {
  label->setAlignment(Qt::AlignCenter);
  label->setFont(QFont(QStringLiteral("Tahoma"), 9));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

// The part of the screen the bar may use, in twips. Its top line may go past the screen's top
// only where nothing lies beyond: not a panel, not another screen above.
MiniBarPlacement::ScreenArea areaOf(const QScreen* screen) {
  if (!screen) return {};
  const QRect whole = screen->geometry();
  const QRect available = screen->availableGeometry();
  bool desktopEdge = available.top() == whole.top();
  const QRect justAbove(whole.left(), whole.top() - 1, whole.width(), 1);
  for (const QScreen* other : QGuiApplication::screens()) {
    if (other != screen && other->geometry().intersects(justAbove)) desktopEdge = false;
  }
  return {QRectF(Twips::fromPx(available.x()), Twips::fromPx(available.y()), Twips::fromPx(available.width()),
                 Twips::fromPx(available.height())),
          desktopEdge};
}

QPoint toPx(QPointF twips) { return {Twips::toPx(twips.x()), Twips::toPx(twips.y())}; }
QPointF toTwips(QPoint px) { return {Twips::fromPx(px.x()), Twips::fromPx(px.y())}; }

void openPage(const QString& page) { frontend().openAddress(QUrl(Variable::SiteRoot() + page)); }

}  // namespace

MinFrame::MinFrame(MiniBarHost& host, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), host_(host) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(kProgramTitle);
  setFixedSize(Twips::size(MiniBarPlacement::kWidth, MiniBarPlacement::kOneRow));

  // The progress bar: the track, the fill over it and the figures over both.
  const auto addPicture = [this](int index, QRect geometry, bool hardEdged) {
    auto* picture = new BarPicture(this, picturePath(index), hardEdged);
    picture->setGeometry(geometry);
    pictures_[index] = picture;
    return picture;
  };
  addPicture(Track, Twips::rect(1125, 60, 2235, 255), false)->setAttribute(Qt::WA_TransparentForMouseEvents);
  addPicture(Fill, Twips::rect(1125, 75, 2235, 225), false)->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The fill starts inside the track's one-pixel rim.
  pictures_[Fill]->move(pictures_[Track]->x() + 1, pictures_[Fill]->y());
  for (const auto& [index, left] : {std::pair{MessageIcon, 3450}, {RefusedIcon, 3750}, {RestoreIcon, 4050}}) {
    BarPicture* icon = addPicture(index, Twips::rect(left, 98, 195, 195), false);
    icon->setCursor(Qt::PointingHandCursor);
    icon->onClick = [this, index = index] { pictureClicked(index); };
  }
  static_cast<BarPicture*>(pictures_[RestoreIcon])->framedWhilePressed = true;
  pictures_[MessageIcon]->setToolTip(QStringLiteral("未读消息"));
  pictures_[RefusedIcon]->setToolTip(QStringLiteral("审核未通过的文件"));
  pictures_[RestoreIcon]->setToolTip(QStringLiteral("还原主窗口"));

  // The notice row overlaps the strip's foot by a pixel; it is there only while the bar has two
  // rows, so the one-row strip keeps its own rounded foot.
  noticeRow_ = new QWidget(this);
  noticeRow_->setGeometry(Twips::rect(0, 375, 4425, 360));
  noticeRow_->hide();
  for (const int index : {Row, RowLit}) {
    auto* picture = new BarPicture(noticeRow_, picturePath(index), true);
    picture->setGeometry(QRect(QPoint(0, 0), noticeRow_->size()));
    pictures_[index] = picture;
  }
  auto* row = static_cast<BarPicture*>(pictures_[Row]);
  row->setMouseTracking(true);
  row->onMouseMove = [this] {
    pictures_[Row]->hide();
    pictures_[RowLit]->show();
  };
  pictures_[RowLit]->hide();

  content_ = new QLabel(this);
  content_->setGeometry(Twips::rect(150, 75, 885, 210));
  styleLabel(content_, Qt::white);
  label2_ = new QLabel(this);
  label2_->setGeometry(Twips::rect(1155, 75, 2190, 210));
  styleLabel(label2_, VbColor::toColor(kLightGrey));
  // A press on the level or the figures moves the bar, as one on the strip does.
  content_->setAttribute(Qt::WA_TransparentForMouseEvents);
  label2_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* notice = new NoticeLabel(this);
  notice->setGeometry(Twips::rect(150, 450, 4140, 180));
  styleLabel(notice, VbColor::toColor(kLightGrey));
  notice->setCursor(Qt::PointingHandCursor);
  notice->onClick = [this] { noticeClicked(); };
  label1_ = notice;

  timer1_.setInterval(1000);
  connect(&timer1_, &QTimer::timeout, this, &MinFrame::Timer1_Timer);
  timer2_.setInterval(500);
  connect(&timer2_, &QTimer::timeout, this, &MinFrame::Timer2_Timer);

  // Load: at the top of the main window's screen, 0.68 of the way across the room beside it,
  // then the level.
  TickCount_ = 0;
  MsgFlash_ = BhFlash_ = false;
  QScreen* screen = host_.mainWindowScreen() ? host_.mainWindowScreen() : this->screen();
  if (screen) setScreen(screen);
  place_ = toPx(MiniBarPlacement::opening(areaOf(screen), Twips::fromPx(width())));
  move(place_);
  // A screen that changes size, gets a panel, goes or comes keeps the bar on what is left.
  const auto watchScreen = [this](QScreen* watched) {
    connect(watched, &QScreen::geometryChanged, this, &MinFrame::keepOnScreen);
    connect(watched, &QScreen::availableGeometryChanged, this, &MinFrame::keepOnScreen);
  };
  for (QScreen* each : QGuiApplication::screens()) watchScreen(each);
  connect(qApp, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* added) {
    watchScreen(added);
    keepOnScreen();
  });
  // Queued: the bar's window is moved to another screen after the signal.
  connect(qApp, &QGuiApplication::screenRemoved, this, &MinFrame::keepOnScreen, Qt::QueuedConnection);
  ShowLevelInfo();
  timer1_.start();
  timer2_.start();
}

void MinFrame::setpVal(double pVal) {
  const double share = std::isnan(pVal) || pVal < 0 ? 0.0 : (pVal > 1 ? 1.0 : pVal);
  // The fill lies inside the track's rim.
  const int room = pictures_[Track]->width() - 2;
  pictures_[Fill]->resize(int(std::lround(room * share)), pictures_[Fill]->height());
  pictures_[Fill]->setVisible(pictures_[Fill]->width() > 0);
}

void MinFrame::showMsg(const QString& Msg) {
  showNotice(Msg);
  MsgFlash_ = true;
  emit noticeShown(Msg);
}

void MinFrame::showbhts(const QString& Msg) {
  showNotice(Msg);
  BhFlash_ = true;
  emit noticeShown(Msg);
}

void MinFrame::showNotice(const QString& text) {
  label1_->setText(text);
  setHeightTwips(MiniBarPlacement::kTwoRows);
}

void MinFrame::ShowLevelInfo() {
  Variable::UserInfo& user = Variable::CurUser;
  // Levels 50 to 59 have no title: the number and the word for level.
  content_->setText(AccountLines::levelText(user.Level));
  // Level 0 means no account data yet: nothing to gain towards and no way to tell the time.
  if (user.Level < 1) {
    setpVal(0);
    setFittedText(label2_, QStringLiteral("升级时间：--分"));
    return;
  }
  user.L_Exp = Experience::afterOneSecond(user.L_Exp, user.xExp);
  setpVal(user.L_Exp / SubM::getLevelExp(user.Level));
  // The minutes as the experience panel tells them ("--" without a gain rate).
  QString minutes = Experience::panelTexts(user.Level, user.L_Exp, user.xExp, user.Doubleexp).levelUpTime;
  minutes = minutes.mid(kMinutesPrefix.size(), minutes.size() - kMinutesPrefix.size() - kMinutesSuffix.size());
  setFittedText(label2_, QStringLiteral("升级时间：") + minutes + QStringLiteral("分"));
}

void MinFrame::Timer1_Timer() {
  // Not in the middle of a request, nor inside a tick that still waits.
  if (ServiceSession::busy() || ticking_) return;
  const WindowWork working;
  ticking_ = true;
  const MessionGO* runner = host_.runner();
  const bool uploading = runner && runner->UpLoading();
  if (TickCount_ <= kRefreshTicks) ++TickCount_;
  if (TickCount_ > kRefreshTicks && !uploading) {
    SubM::RefreshUserInfo();
    ShowLevelInfo();
    const QString messages = SubM::CheckMsgCount();
    if (!messages.isEmpty() && !host_.mainWindowVisible()) showMsg(messages);
    const QString refused = SubM::CheckBhCount();
    if (!refused.isEmpty() && !host_.mainWindowVisible()) showbhts(refused);
    WorkingSet::trim();
    TickCount_ = 0;
  }
  if (!uploading) {
    ShowLevelInfo();
  } else if (runner->FileSize() != 0) {
    setpVal(double(runner->SendBytes()) / runner->FileSize());
    setFittedText(label2_, TransferFigures::progressLine(runner->SendBytes(), runner->FileSize()));
  }
  ticking_ = false;
}

void MinFrame::Timer2_Timer() {
  if (ServiceSession::busy()) return;
  if (MsgFlash_) pictures_[MessageIcon]->setVisible(!pictures_[MessageIcon]->isVisible());
  if (BhFlash_) pictures_[RefusedIcon]->setVisible(!pictures_[RefusedIcon]->isVisible());
}

void MinFrame::pictureClicked(int index) {
  switch (index) {
    case MessageIcon:
      openPage(kMessagePage);
      MsgFlash_ = false;
      pictures_[MessageIcon]->show();
      closeNotice();
      break;
    case RefusedIcon:
      openPage(kRefusedPage);
      BhFlash_ = false;
      pictures_[RefusedIcon]->show();
      closeNotice();
      break;
    case RestoreIcon:
      if (host_.mainWindowVisible()) return;
      host_.restoreMainWindow();
      close();
      break;
    default: break;
  }
}

void MinFrame::noticeClicked() {
  openPage(kMessagePage);
  const QString text = label1_->text();
  if (text.contains(QStringLiteral("消息"))) {
    MsgFlash_ = false;
    pictures_[MessageIcon]->show();
  }
  if (text.contains(QStringLiteral("审核"))) {
    BhFlash_ = false;
    pictures_[RefusedIcon]->show();
  }
  closeNotice();
}

void MinFrame::closeNotice() {
  setHeightTwips(MiniBarPlacement::kOneRow);
  pictures_[Row]->show();
  pictures_[RowLit]->hide();
}

void MinFrame::setHeightTwips(double twips) {
  setFixedHeight(Twips::toPx(twips));
  noticeRow_->setVisible(twips > MiniBarPlacement::kOneRow);
}

void MinFrame::Activate() {
  // At the top edge, on the screen as it is now (it may have changed while the bar was hidden).
  place_ = toPx(MiniBarPlacement::kept(toTwips(place_), areaOf(placeScreen()), Twips::fromPx(width())));
  move(place_);
  SetTransparent(this, kOpacity, kKeyColour);
}

QScreen* MinFrame::placeScreen() const {
  if (QScreen* under = QGuiApplication::screenAt(QRect(place_, size()).center())) return under;
  return screen() ? screen() : QGuiApplication::primaryScreen();
}

void MinFrame::keepOnScreen() {
  if (!isVisible() || dragging_) return;
  const QPoint kept = toPx(MiniBarPlacement::kept(toTwips(place_), areaOf(placeScreen()), Twips::fromPx(width())));
  if (kept == place_) return;
  place_ = kept;
  move(place_);
}

bool MinFrame::event(QEvent* event) {
  if (event->type() == QEvent::Show && !event->spontaneous()) {
    // The native window exists from the first show on.
    if (QWindow* native = windowHandle(); native && native != native_) {
      native_ = native;
      native->installEventFilter(this);
    }
  }
  // Showing the bar activates it, as a window manager would.
  if (event->type() == QEvent::WindowActivate || (event->type() == QEvent::Show && !event->spontaneous())) Activate();
  return QWidget::event(event);
}

bool MinFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == native_ && event->type() == QEvent::Expose) {
    const bool exposed = native_->isExposed();
    // A window manager that frames the bar may have it reported at the frame's first place (the
    // screen's corner) before it moves the frame to the bar's place, and Qt keeps that report as
    // the bar's place. Once mapped, the bar is put where it belongs, so Qt knows it too.
    if (exposed && !exposed_) move(place_);
    exposed_ = exposed;
  }
  return QWidget::eventFilter(watched, event);
}

void MinFrame::DragBar(bool snap) {
  // Where windows cannot place themselves (a Wayland session without XWayland) the compositor
  // moves the bar, and it stays where it was dropped.
  if (!DesktopSession::windowsPlaceThemselves() && windowHandle() && windowHandle()->startSystemMove()) return;
  dragging_ = true;
  snapOnDrop_ = snap;
  grab_ = QCursor::pos() - place_;
}

void MinFrame::dropped() {
  dragging_ = false;
  if (!snapOnDrop_) return;
  // On the screen it was dropped on.
  place_ = toPx(MiniBarPlacement::snapped(toTwips(place_), areaOf(placeScreen()), Twips::fromPx(width())));
  move(place_);
}

void MinFrame::mousePressEvent(QMouseEvent* event) {
  DragBar(true);
  grab_ = event->globalPosition().toPoint() - place_;
  event->accept();
}

void MinFrame::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) {
    place_ = event->globalPosition().toPoint() - grab_;
    move(place_);
  }
  event->accept();
}

void MinFrame::mouseReleaseEvent(QMouseEvent* event) {
  if (dragging_ && event->buttons() == Qt::NoButton) dropped();
  event->accept();
}

void MinFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), VbColor::toColor(kKeyColour));
  const QSize strip = Twips::size(MiniBarPlacement::kWidth, MiniBarPlacement::kOneRow);
  // With the notice row below, the strip's rounded lower corners sit on the row's colour.
  if (height() > strip.height()) painter.fillRect(QRect(0, strip.height() - 6, width(), 6), kNoticeRowColour);
  const qreal dpr = devicePixelRatioF();
  if (skin_.isNull() || skin_.devicePixelRatio() != dpr) skin_ = PopupArt::renderHardEdged(kSkin, strip, dpr);
  painter.drawImage(QPoint(0, 0), skin_);
  painter.fillRect(QRect(0, 0, width(), 2), VbColor::toColor(kTopLine));
  painter.fillRect(QRect(0, 2, width(), 1), Qt::white);
}
