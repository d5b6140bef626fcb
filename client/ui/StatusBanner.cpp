#include "client/ui/StatusBanner.h"

#include <QLabel>
#include <QWidget>

#include "client/ui/SkinImage.h"
#include "client/ui/WindowWork.h"
#include "client/ui/skin/Twips.h"
#include "client/ui/skin/VbColor.h"
#include "platform/EventWait.h"

namespace {

constexpr int kLeft = 720;            // Image8's left (twips)
constexpr int kImageWidth = 6615, kImageHeight = 720;
constexpr int kIconSize = 375;
constexpr int kIconDrop = 225, kLabelDrop = 75;

}  // namespace

StatusBanner::StatusBanner(QWidget* window)
    : QObject(window),
      image8_(new SkinImage(QStringLiteral(":/skin/btn_loginout/Image8.svg"), window)),
      image9_(new SkinImage(QStringLiteral(":/skin/btn_loginout/Image9.svg"), window)),
      label1_(new QLabel(QStringLiteral("Info"), window)) {
  image8_->setObjectName(QStringLiteral("Image8"));
  image9_->setObjectName(QStringLiteral("Image9"));
  label1_->setObjectName(QStringLiteral("Label1"));
  image8_->resize(Twips::size(kImageWidth, kImageHeight));
  image9_->resize(Twips::size(kIconSize, kIconSize));
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(9);
  label1_->setFont(font);
  QPalette palette = label1_->palette();
  palette.setColor(QPalette::WindowText, VbColor::toColor(0x00808000));
  label1_->setPalette(palette);
  label1_->resize(Twips::size(kImageWidth - 900, 255));
  label1_->setAttribute(Qt::WA_TransparentForMouseEvents);
  timer_.setInterval(1000);
  connect(&timer_, &QTimer::timeout, this, &StatusBanner::Timer2_Timer);
}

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
  timer_.stop();
  hold_ = 0;
  label1_->setText(QString());
  place(-kImageHeight);
}

void StatusBanner::showMsg(const QString& msg) {
  label1_->setText(msg);
  if (slidingUp_) upInterrupted_ = true;
  // A message that arrives while the banner is on its way down rides along with that slide.
  if (!slidingDown_) slideDown();
  hold_ = kHoldTicks;
  timer_.start();
}

// Each step yields to the event loop (and waits at most 1 ms for the next event), so the
// window paints the move and other handlers run meanwhile.
void StatusBanner::slideDown() {
  const WindowWork sliding;
  slidingDown_ = true;
  lastSteps_ = 0;
  for (int p = -imageTop_; p >= kRestDepth; p -= kStepTwips) {
    place(-p);
    ++lastSteps_;
    EventWait::step();
  }
  slidingDown_ = false;
}

void StatusBanner::slideUp() {
  const WindowWork sliding;
  slidingUp_ = true;
  upInterrupted_ = false;
  lastSteps_ = 0;
  for (int p = -imageTop_; p <= kImageHeight && !upInterrupted_; p += kStepTwips) {
    place(-p);
    ++lastSteps_;
    EventWait::step();
  }
  slidingUp_ = false;
}

void StatusBanner::Timer2_Timer() {
  if (--hold_ > 0) return;
  timer_.stop();
  slideUp();
}

void StatusBanner::raise() {
  image8_->raise();
  image9_->raise();
  label1_->raise();
}
