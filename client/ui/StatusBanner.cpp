#include "client/ui/StatusBanner.h"

#include <QLabel>
#include <QWidget>

#include "client/ui/MouseReportingPicture.h"
#include "client/ui/WindowWork.h"
#include "client/ui/skin/Twips.h"
#include "client/ui/skin/VbColor.h"
#include "platform/EventWait.h"

namespace {

constexpr int kLeft = 720;  // Image8's left (twips)
constexpr int kImageWidth = 6615, kImageHeight = 720;
constexpr int kIconSize = 375;
constexpr quint32 kLabelColour = 0x00808000u;
constexpr int kIconDrop = 225, kLabelDrop = 75;

}  // namespace

StatusBanner::StatusBanner(QWidget* window, Slides slides, std::shared_ptr<BannerClock> clock)
    : QObject(window),
      image8_(new MouseReportingPicture(QStringLiteral(":/skin/btn_loginout/Image8.svg"), window)),
      image9_(new MouseReportingPicture(QStringLiteral(":/skin/btn_loginout/Image9.svg"), window)),
      label1_(new QLabel(QStringLiteral("Info"), window)),
      slides_(slides),
      clock_(std::move(clock)),
      holdTimer_(clock_->timer(kHoldTickMs, [this] { Timer2_Timer(); })),
      stepTimer_(clock_->timer(kStepMs, [this] { step(); })) {
  image8_->setObjectName(QStringLiteral("Image8"));
  image9_->setObjectName(QStringLiteral("Image9"));
  label1_->setObjectName(QStringLiteral("Label1"));
  image8_->resize(Twips::size(kImageWidth, kImageHeight));
  image9_->resize(Twips::size(kIconSize, kIconSize));
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(9);
  label1_->setFont(font);
  QPalette palette = label1_->palette();
  palette.setColor(QPalette::WindowText, VbColor::toColor(kLabelColour));
  label1_->setPalette(palette);
  label1_->resize(Twips::size(kImageWidth - 900, 255));
  label1_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

StatusBanner::~StatusBanner() = default;

QString StatusBanner::text() const { return label1_->text(); }

void StatusBanner::place(int imageTop) {
  imageTop_ = imageTop;
  const int iconTop = imageTop + kIconDrop;
  image8_->move(Twips::point(kLeft, imageTop));
  image9_->move(Twips::point(kLeft + 150, iconTop));
  label1_->move(Twips::point(kLeft + 600, iconTop + kLabelDrop));
  image8_->raise();
  image9_->raise();
  label1_->raise();
}

void StatusBanner::Info_Face() {
  holdTimer_->stop();
  stepTimer_->stop();
  motion_ = Motion::None;
  hold_ = 0;
  label1_->setText(QString());
  place(-kImageHeight);
}

void StatusBanner::showMsg(const QString& msg) {
  label1_->setText(msg);
  hold_ = kHoldTicks;
  // A message that arrives while the banner is on its way down rides along with that slide;
  // the stay begins when the banner rests.
  if (motion_ == Motion::Down) return;
  holdTimer_->stop();
  startSlide(Motion::Down);
}

void StatusBanner::Timer2_Timer() {
  if (--hold_ > 0) return;
  holdTimer_->stop();
  startSlide(Motion::Up);
}

// The first move is made at once (from where the banner is); the rest follow either here, each
// with a yield to the event loop, or on the step timer.
void StatusBanner::startSlide(Motion motion) {
  motion_ = motion;
  depth_ = -imageTop_;
  lastSteps_ = 0;
  step();
  if (motion_ != motion) return;
  if (slides_ == Slides::OnTheClock) {
    stepTimer_->start();
  } else {
    finishInTheCall();
  }
}

void StatusBanner::finishInTheCall() {
  const WindowWork sliding;
  const Motion motion = motion_;
  while (motion_ == motion) {
    EventWait::step();
    // A message during the slide up has sent the banner down in a call of its own.
    if (motion_ == motion) step();
  }
}

void StatusBanner::step() {
  const bool down = motion_ == Motion::Down;
  if (motion_ == Motion::None) return;
  if (down ? depth_ >= kRestDepth : depth_ <= kImageHeight) {
    place(-depth_);
    ++lastSteps_;
    depth_ += down ? -kStepTwips : kStepTwips;
  }
  if (down ? depth_ >= kRestDepth : depth_ <= kImageHeight) return;
  motion_ = Motion::None;
  stepTimer_->stop();
  if (!down) return;
  hold_ = kHoldTicks;
  holdTimer_->start();
}

void StatusBanner::raise() {
  image8_->raise();
  image9_->raise();
  label1_->raise();
}
