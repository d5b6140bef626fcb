#pragma once

#include <QColor>
#include <QLabel>

// A label that works as a link: it reports presses, releases, clicks (press and release on it)
// and the pointer's moves over it, and takes its text colour by number.
class LinkLabel : public QLabel {
  Q_OBJECT
 public:
  explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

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
