#pragma once

#include "client/ui/StaticPicture.h"

// A picture that acts as a button and shows the pointer on it by itself: a light teal wash while
// the pointer is over it, a deeper one while it is held down, drawn faded when disabled. Clicked
// on a release over the button is all it reports.
class HoverPictureButton final : public StaticPicture {
  Q_OBJECT

 public:
  explicit HoverPictureButton(const QString& picture, QWidget* parent = nullptr);

 signals:
  void Clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool hovered_ = false;
  bool pressed_ = false;
};
