#pragma once

#include <QObject>
#include <QTimer>
#include <QWidget>

class VScrollPart;

// A drawn vertical scroll bar: an up arrow, a track with a thumb, a down arrow. `Max` and
// `Value` are in the scrolled content's pixels. The thumb follows the value, a drag sets the
// value from the thumb, and holding an arrow steps the value by 2 every 10 ms.
//
// The bar's arithmetic is in twips, as its design gives it: the arrows are 345 twips tall, the
// track starts at 345 and is the height less 690, the thumb is 840 tall. Two behaviours are the
// bar's own and kept on purpose: when an arrow step passes a bound the value is set to the bound
// without a ValueChange and without moving the thumb (so the content stays one step short); and
// Max is the content's full height, so the bottom of the track scrolls the content out of sight.
class VScroll final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 345;  // twips
  static constexpr int kArrowHeight = 330;
  static constexpr int kArrowBand = 345;  // each arrow's share of the height
  static constexpr int kThumbHeight = 840;
  static constexpr int kArrowStep = 2;
  static constexpr int kRepeatMs = 10;

  explicit VScroll(QWidget* parent = nullptr);

  qint32 Max() const { return max_; }
  // Writing the maximum places the thumb for the current value; the value is left as it is.
  void setMax(qint32 max);
  qint32 Value() const { return value_; }

  // Back to a new bar's state: value 0, thumb at the top of the track.
  void reset();
  // Moves the value by `delta`, kept within 0..Max; the thumb follows and ValueChange is raised
  // when the value changed. The mouse wheel goes through here.
  void scrollBy(int delta);
  // Pixels of content per wheel notch.
  void setWheelStep(int pixels) { wheelStep_ = pixels; }

  // The thumb's top in twips, as the arithmetic left it (the widget sits at the nearest pixel).
  double thumbTop() const { return thumbTop_; }
  double trackHeight() const;  // twips
  bool upRepeating() const { return upRepeat_; }
  bool downRepeating() const { return downRepeat_; }
  // True while a held arrow keeps stepping.
  bool stepping() const { return repeat_.isActive(); }

  QWidget* upArrow() const;
  QWidget* downArrow() const;
  QWidget* track() const;
  QWidget* thumb() const;

 signals:
  void ValueChange(qint32 Value);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PlaceThumb();
  void moveThumbTo(double top);
  void layoutParts();
  void startRepeat(int direction);
  void stopRepeat(int direction);
  // One arrow step; false when the value met its bound and the repeat ends.
  bool stepArrow(int direction);
  // A drag move with the pointer `offsetNow` pixels below the thumb's top.
  void dragTo(int offsetNow);

  qint32 max_ = 0;
  qint32 value_ = 0;
  double thumbTop_ = kArrowBand;
  int dragOffset_ = 0;  // pixels from the thumb's top to the pointer at mouse down
  bool upRepeat_ = false;
  bool downRepeat_ = false;
  int repeatDirection_ = 0;
  int wheelStep_ = 40;
  int wheelRemainder_ = 0;
  QTimer repeat_;
  VScrollPart* up_;
  VScrollPart* down_;
  VScrollPart* track_;
  VScrollPart* thumb_;
};
