/*
 * Shows one update from command line to end and leaves the transfer itself to Updater. load()
 * checks its input, shows the window, connects the updater's signals and starts it; progress then
 * flows through showProgress() into the label and the fill width that paintEvent() draws. Success,
 * cancelling, closing and a dismissed error box all lead to end(), which emits Ended a single
 * time. After a failure, Ended also starts the old client.
 */
#include "update/Form1.h"

#include <cmath>

#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QUrl>

#include "platform/GetPathPart.h"
#include "platform/OkBox.h"
#include "update/Module1.h"
#include "update/SelfColouringLink.h"
#include "update/UpdateSettings.h"
#include "update/Updater.h"

namespace {

// Window places are given in twips: 15 to a pixel.
constexpr int px(int twips) { return twips / 15; }

const QColor kBackground(36, 36, 36);
const QColor kStatusColour(224, 224, 224);
const QColor kTrackBorder(64, 64, 64);
const QColor kFill(64, 64, 64);
const QColor kFillBorder(255, 255, 255);
// In pixels the track starts at (5, 30) and is 251 wide and 21 high, inside a window of 260 by 88.
const QRect kTrack(px(75), px(450), px(3765), px(315));

QFont songti(bool underline) {
  QFont font(QStringLiteral("宋体"), 9);
  font.setUnderline(underline);
  return font;
}

}  // namespace

const QString Form1::kTitle = QStringLiteral("VELTRO");

Form1::Form1(const QString& folder, const UpdateLimits& limits, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      folder_(folder),
      siteRoot_(UpdateSettings::SiteRoot(folder)),
      limits_(limits) {
  setWindowTitle(QStringLiteral("更新"));
  setFixedSize(px(3900), px(1320));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kBackground);
  setPalette(palette);
  setFont(songti(false));

  Label1_ = new QLabel(QStringLiteral("正在下载...."), this);
  Label1_->setObjectName(QStringLiteral("Label1"));
  Label1_->setGeometry(px(75), px(150), px(3780), px(180));
  QPalette statusPalette = Label1_->palette();
  statusPalette.setColor(QPalette::WindowText, kStatusColour);
  Label1_->setPalette(statusPalette);
  Label1_->setAttribute(Qt::WA_TranslucentBackground);

  cancelLink_ = new SelfColouringLink(QStringLiteral("取  消"), this);
  cancelLink_->setObjectName(QStringLiteral("Label2_0"));
  cancelLink_->move(px(3075), px(975));
  cancelLink_->adjustSize();
  connect(cancelLink_, &SelfColouringLink::Clicked, this, &Form1::cancel);

  siteLink_ = new SelfColouringLink(siteRoot_, this);
  siteLink_->setObjectName(QStringLiteral("Label2_1"));
  siteLink_->setFont(songti(true));
  siteLink_->move(px(75), px(825));
  siteLink_->adjustSize();
  connect(siteLink_, &SelfColouringLink::Clicked, this, &Form1::openSite);
}

Form1::~Form1() = default;

// A blank command line is refused before show(), so its message box has no parent; an unusable
// address is refused after it, and that box belongs to the window.
void Form1::load(const QStringList& arguments) {
  const auto refuse = [this] { showError(QStringLiteral("错误的参数")); };
  if (arguments.join(QLatin1Char(' ')).trimmed().isEmpty()) return refuse();

  // The command line only says an update is due; the address is always the service's own.
  const QString UrlFile = siteRoot_ + QStringLiteral("veltro/client/update/veltro.exe");
  setpVal(0);
  // Centres on the part of the screen left free by task bars and the like.
  if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
  show();

  const QString UrlHost = Module1::GetHostName(UrlFile);
  const QString UrlPath = Module1::GetUrlPath(UrlFile);
  const int port = Module1::GetUrlPort(UrlFile);
  if (UrlHost.isEmpty() || UrlPath.isEmpty() || port == 0) return refuse();
  setWindowTitle(SubM::GetPathPart(UrlPath, 0, true) + QStringLiteral(" - 更新"));

  // The signals are connected before start(), so nothing emitted while starting is missed. The
  // form is the parent and deletes the updater with itself.
  updater_ = new Updater(folder_, UrlHost, port, UrlPath, limits_, this);
  connect(updater_, &Updater::StatusText, Label1_, &QLabel::setText);
  connect(updater_, &Updater::Progress, this, &Form1::showProgress);
  connect(updater_, &Updater::Failed, this, &Form1::sayFailed);
  connect(updater_, &Updater::Finished, this, &Form1::end);
  updater_->start();
}

// The total must not be 0. Rounding goes through hundredths of a percent: 45 678 of 100 000 gives
// 4567.8, then 4568, then 45.68. The format pads to five characters, so 5 percent reads "05.00%".
// The kilobyte counts are cut, not rounded.
QString Form1::progressText(qint64 received, qint64 total) {
  const double percent = std::round(double(received) / double(total) * 10000.0) / 100.0;
  return QStringLiteral("正在下载") + QString::asprintf("%05.2f%%", percent) + QLatin1Char(' ') +
         QString::number(received / 1000) + QLatin1Char('/') + QString::number(total / 1000) +
         QStringLiteral(" kb....");
}

// Stores whole pixels, rounded down: half done gives 125 of the 251. Only the track is repainted,
// so anything drawn outside it would not follow the progress.
void Form1::setpVal(double pVal) {
  if (!(pVal >= 0)) pVal = 0;  // also catches "not a number"
  if (pVal > 1) pVal = 1;
  fillWidth_ = int(kTrack.width() * pVal);
  update(kTrack);
}

void Form1::showProgress(qint64 received, qint64 total) {
  // Until the length is known the fraction has no value and the display stays as it is.
  if (total <= 0) return;
  Label1_->setText(progressText(received, total));
  setpVal(double(received) / double(total));
}

// open() returns at once and the box deletes itself when closed. The update therefore ends only
// when the user dismisses the message, not when this method returns.
void Form1::showError(const QString& text) {
  QMessageBox* box = OkBox::make(QMessageBox::Critical, kTitle, text, isVisible() ? this : nullptr);
  box->setAttribute(Qt::WA_DeleteOnClose);
  connect(box, &QMessageBox::finished, this, &Form1::end);
  box->open();
}

void Form1::sayFailed(const QString& text) {
  // Connecting after this call is early enough, because the box is still open when it returns and
  // Ended follows later. The folder is captured by value, so the slot does not depend on the
  // member.
  showError(text);
  // The client ended for the update; with nothing replaced it comes back as it was (its version
  // check will offer the update again at the next login).
  connect(this, &Form1::Ended, this, [folder = folder_] { Updater::startOldClient(folder); });
}

void Form1::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Pens of one pixel sit on half-pixel lines so the borders stay sharp.
  const QRectF track = QRectF(kTrack).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(kTrackBorder);
  painter.setBrush(palette().color(QPalette::Base));
  painter.drawRect(track);
  // Below two pixels there is no room for a border on both sides. The rectangle is one less than
  // fillWidth_ because the pen adds half a pixel at each end: a full 251 draws 250 wide, exactly
  // the width of the track's own rectangle.
  if (fillWidth_ >= 2) {
    painter.setPen(kFillBorder);
    painter.setBrush(kFill);
    painter.drawRoundedRect(QRectF(track.left(), track.top(), fillWidth_ - 1, track.height()), 3, 3);
  }
}

// Also reached by closing the window, possibly before load() has made an updater, hence the null
// check.
void Form1::cancel() {
  if (updater_) updater_->stop();
  end();
}

void Form1::openSite() { QDesktopServices::openUrl(QUrl(siteRoot_)); }

void Form1::closeEvent(QCloseEvent* event) {
  cancel();
  event->accept();
}

void Form1::end() {
  // Several paths can arrive here for one update: closing the window while an error box is open
  // ends it, and the box's finished signal may then call again.
  if (ended_) return;
  ended_ = true;
  emit Ended();
}
