#pragma once

#include <QColor>
#include <QLabel>

// A label that works as a link and leaves its look to the window: it reports presses, releases,
// clicks (press and release on it) and the pointer's moves over it, as the window's handlers
// expect them, and takes the text colour the window gives it.
class MouseReportingLink : public QLabel {
  Q_OBJECT
 public:
  explicit MouseReportingLink(const QString& text, QWidget* parent = nullptr);

  void setColor(const QColor& color);

 signals:
  void MouseDown();
  void MouseUp();
  void MouseMove();
  void Click();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};
