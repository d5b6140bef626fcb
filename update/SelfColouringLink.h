#pragma once

#include <QLabel>

// A text link that shows its own press: orange, red while the mouse button is held on it, and
// Clicked on a release over it, the one thing it reports.
class SelfColouringLink : public QLabel {
  Q_OBJECT

 public:
  SelfColouringLink(const QString& text, QWidget* parent = nullptr);

 signals:
  void Clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void setTextColour(const QColor& colour);
};
