#pragma once

#include <QString>
#include <QWidget>

// A picture control of the skin: one SVG picture drawn at the control's size, reporting the
// mouse as the windows' handlers expect it (left button, points in logical pixels of the
// control). It shows no state of its own: a pressed look is a second picture put in its place
// (pressTwin). A disabled picture is drawn faded and reports nothing.
class MouseReportingPicture : public QWidget {
  Q_OBJECT
 public:
  explicit MouseReportingPicture(const QString& picture, QWidget* parent = nullptr);

  void setPicture(const QString& picture);
  // A pair's press: the pressed twin is shown in place of the normal picture and takes the
  // mouse, so the release reaches it (on a real screen a widget hidden under the pointer loses
  // its press, and the release would go nowhere).
  static void pressTwin(MouseReportingPicture* normal, MouseReportingPicture* pressed);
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
