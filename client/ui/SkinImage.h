#pragma once

#include <QString>
#include <QWidget>

// A picture control of the skin: one SVG picture drawn at the control's size, reporting the
// mouse as the windows' handlers expect it (left button, points in logical pixels of the
// control). A disabled picture is drawn faded and reports nothing.
class SkinImage : public QWidget {
  Q_OBJECT
 public:
  explicit SkinImage(const QString& picture, QWidget* parent = nullptr);

  void setPicture(const QString& picture);
  const QString& picture() const { return picture_; }

 signals:
  void MouseDown(double x, double y);
  void MouseMove(double x, double y);
  void MouseUp(double x, double y);
  void Click();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString picture_;
  bool pressed_ = false;
};
