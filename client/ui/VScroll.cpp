/*
 * Keeps a value between 0 and Max and a thumb position in twips in step with each other. Wheel and
 * arrows change the value first and PlaceThumb derives the thumb from it; a drag goes the other
 * way, from thumb to value. The arrows and the thumb are child widgets whose mouse events arrive
 * through eventFilter, and one timer repeats the arrow steps. Whoever owns the content follows
 * ValueChange, which setMax and reset do not raise.
 */
#include "client/ui/VScroll.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "client/ui/PopupArt.h"
#include "client/ui/skin/Twips.h"
#include "client/ui/skin/VbColor.h"

// The pictures live in a static library, whose resource objects the linker keeps only when
// something names them.
static void initScrollPictures() { Q_INIT_RESOURCE(Description); }

namespace {

constexpr quint32 kBackground = 0x00888888u;
constexpr int kPartLeft = 15;  // twips
constexpr int kPartWidth = 315;

}  // namespace

// One picture of the bar, darkened while it is held.
class VScrollPart final : public QWidget {
 public:
  VScrollPart(const QString& resource, QWidget* parent) : QWidget(parent), resource_(resource) {}
  void setHeld(bool held) {
    if (held_ == held) return;
    held_ = held;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    PopupArt::draw(painter, rect(), resource_);
    if (held_) painter.fillRect(rect(), QColor(0, 0, 0, 40));
  }

 private:
  QString resource_;
  bool held_ = false;
};

VScroll::VScroll(QWidget* parent) : QWidget(parent) {
  // The static makes the registration run once, however many bars are created, and before any part
  // draws its picture.
  static const bool pictures = (initScrollPictures(), true);
  Q_UNUSED(pictures);
  setAutoFillBackground(false);
  up_ = new VScrollPart(QStringLiteral(":/skin/Description/VScroll_up.svg"), this);
  down_ = new VScrollPart(QStringLiteral(":/skin/Description/VScroll_down.svg"), this);
  track_ = new VScrollPart(QStringLiteral(":/skin/Description/VScroll_track.svg"), this);
  thumb_ = new VScrollPart(QStringLiteral(":/skin/Description/VScroll_thumb.svg"), this);
  // The track is left out, so a press on it does not move the thumb.
  for (VScrollPart* part : {up_, down_, thumb_}) part->installEventFilter(this);
  repeat_.setInterval(kRepeatMs);
  // Ends the repeat when the arrow has been let go or its step met the bound.
  connect(&repeat_, &QTimer::timeout, this, [this] {
    const bool held = repeatDirection_ < 0 ? upRepeat_ : downRepeat_;
    if (!held || !stepArrow(repeatDirection_)) repeat_.stop();
  });
  setFixedWidth(Twips::toPx(kWidth));
  resize(Twips::toPx(kWidth), Twips::toPx(2 * kArrowBand + kThumbHeight));
  // Qt holds back the resize event of a hidden widget until it is shown, so the parts are placed
  // here first.
  layoutParts();
}

QWidget* VScroll::upArrow() const { return up_; }
QWidget* VScroll::downArrow() const { return down_; }
QWidget* VScroll::track() const { return track_; }
QWidget* VScroll::thumb() const { return thumb_; }

double VScroll::trackHeight() const { return Twips::fromPx(height()) - 2 * kArrowBand; }

void VScroll::setMax(qint32 max) {
  max_ = max;
  PlaceThumb();
}

void VScroll::reset() {
  repeat_.stop();
  upRepeat_ = downRepeat_ = false;
  up_->setHeld(false);
  down_->setHeld(false);
  value_ = 0;
  // Moved directly, because PlaceThumb does nothing while Max is 0.
  moveThumbTo(kArrowBand);
}

void VScroll::scrollBy(int delta) {
  // Summed in 64 bits so that a large delta cannot overflow; a negative Max counts as 0.
  const qint32 next = std::clamp<qint64>(qint64(value_) + delta, 0, std::max(max_, 0));
  if (next == value_) return;
  value_ = next;
  PlaceThumb();
  emit ValueChange(value_);
}

// The thumb's top can travel the track's height less the thumb's own. In a bar 3000 twips tall the
// track is 2310 and the travel 1470, so value 50 of 100 puts the top at 345 + 735 = 1080. With Max
// 0 the thumb stays where it is, which also avoids the division by zero.
void VScroll::PlaceThumb() {
  if (max_ == 0) return;
  const double travel = kArrowBand + trackHeight() - kThumbHeight - kArrowBand;
  moveThumbTo(kArrowBand + travel * value_ / max_);
}

void VScroll::moveThumbTo(double top) {
  thumbTop_ = top;
  thumb_->setGeometry(Twips::rect(kPartLeft, top, kPartWidth, kThumbHeight));
}

void VScroll::layoutParts() {
  const double h = Twips::fromPx(height());
  up_->setGeometry(Twips::rect(kPartLeft, 0, kPartWidth, kArrowHeight));
  down_->setGeometry(Twips::rect(kPartLeft, h - kArrowBand, kPartWidth, kArrowHeight));
  track_->setGeometry(Twips::rect(kPartLeft, kArrowBand, kPartWidth, std::max(0.0, h - 2 * kArrowBand)));
  thumb_->raise();
  // Gives the thumb its geometry even when Max is 0 and PlaceThumb returns at once.
  moveThumbTo(thumbTop_);
  PlaceThumb();
}

void VScroll::resizeEvent(QResizeEvent*) { layoutParts(); }

void VScroll::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), VbColor::toColor(kBackground));
  // The white border around the column of pictures; it shows in the seams between them.
  painter.setPen(Qt::white);
  const QRect border = Twips::rect(kPartLeft, 0, kPartWidth, Twips::fromPx(height()));
  painter.drawRect(border.adjusted(0, 0, -1, -1));
}

void VScroll::wheelEvent(QWheelEvent* event) {
  // Fine-grained wheels send parts of a notch: three deltas of 40 add up to the 120 of one notch,
  // and what is left over waits for the next event. Turning the wheel up is positive and lowers
  // the value.
  wheelRemainder_ += event->angleDelta().y();
  const int notches = wheelRemainder_ / QWheelEvent::DefaultDeltasPerStep;
  wheelRemainder_ -= notches * QWheelEvent::DefaultDeltasPerStep;
  if (notches != 0) scrollBy(-notches * wheelStep_);
  event->accept();
}

bool VScroll::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonDblClick) {
    return QWidget::eventFilter(watched, event);
  }
  auto* mouse = static_cast<QMouseEvent*>(event);
  // The second of two quick presses arrives as a double click; without it, fast clicking on an
  // arrow would lose steps.
  const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
  if (watched == thumb_) {
    if (press && mouse->button() == Qt::LeftButton) {
      dragOffset_ = int(mouse->position().y());
      thumb_->setHeld(true);
    } else if (type == QEvent::MouseMove && mouse->buttons() == Qt::LeftButton) {
      dragTo(int(mouse->position().y()));
    } else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
      thumb_->setHeld(false);
    }
    return true;
  }
  if (watched == up_ || watched == down_) {
    const int direction = watched == up_ ? -1 : 1;
    if (press && mouse->button() == Qt::LeftButton) startRepeat(direction);
    if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) stopRepeat(direction);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// The offset is measured from the thumb, which itself moves, so each call adds just the distance
// from the grabbed point. The value is the inverse of PlaceThumb: with the 3000-twip bar and Max
// 100, a top of 1080 gives 735 / 1470, or 50.
void VScroll::dragTo(int offsetNow) {
  const double lowest = kArrowBand + trackHeight() - kThumbHeight;
  double top = thumbTop_ + Twips::fromPx(offsetNow) - Twips::fromPx(dragOffset_);
  top = std::max<double>(kArrowBand, std::min(top, lowest));
  moveThumbTo(top);
  // Ties go to the even neighbour, as the platform's conversion to a whole number does.
  value_ = qint32(std::nearbyint(double(max_) * (top - kArrowBand) / (trackHeight() - kThumbHeight)));
  // Raised on every drag move, even when the rounded value is unchanged.
  emit ValueChange(value_);
}

void VScroll::startRepeat(int direction) {
  repeat_.stop();
  (direction < 0 ? upRepeat_ : downRepeat_) = true;
  (direction < 0 ? up_ : down_)->setHeld(true);
  repeatDirection_ = direction;
  // The first step is made at once; the timer starts if that step did not meet a bound.
  if (stepArrow(direction)) repeat_.start();
}

void VScroll::stopRepeat(int direction) {
  (direction < 0 ? upRepeat_ : downRepeat_) = false;
  (direction < 0 ? up_ : down_)->setHeld(false);
  // Letting go of one arrow must not stop a repeat that the other has since taken over.
  if (repeatDirection_ == direction) repeat_.stop();
}

// Landing exactly on the bound is still a full step: with Max 100, 98 becomes 100 and is
// signalled. The next step reaches 102, is set back to 100 and ends the repeat.
bool VScroll::stepArrow(int direction) {
  value_ += direction * kArrowStep;
  if (direction < 0 && value_ < 0) {
    value_ = 0;
    return false;
  }
  if (direction > 0 && value_ > max_) {
    value_ = max_;
    return false;
  }
  PlaceThumb();
  emit ValueChange(value_);
  return true;
}
