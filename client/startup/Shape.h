#pragma once

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QWidget>

// A rectangle outline laid over a window's picture: no fill, a one-pixel border in its colour
// drawn inside its rectangle. It takes no pointer input; the window under it decides what a
// point over it means.
class Shape final : public QWidget {
  Q_OBJECT

 public:
  Shape(const QRect& geometry, const QColor& borderColor, QWidget* parent);

  QColor BorderColor() const { return borderColor_; }
  void setBorderColor(const QColor& color);

  // True when point (in the parent's coordinates) lies strictly inside the rectangle: on an
  // edge counts as outside.
  bool contains(const QPointF& point) const;

  // The keyboard's mark: a dotted rectangle inside the outline while the shape has the choice.
  void setFocusMark(bool shown);
  bool focusMark() const { return focusMark_; }

 signals:
  // Pressed without the mouse: by a screen reader's action.
  void Click();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor borderColor_;
  bool focusMark_ = false;
};
