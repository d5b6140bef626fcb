#pragma once

#include <QDialog>
#include <QPoint>

class QLabel;
class QVBoxLayout;

// The frame of the skin's own dialogs: a teal title band with the title in white (drag it to
// move the window), a cream body with a hairline border, a soft shadow. Subclasses fill
// body() and add their buttons with addButtonRow().
class SkinDialog : public QDialog {
 public:
  SkinDialog(const QString& title, QWidget* owner);

 protected:
  QVBoxLayout* body() const { return body_; }
  // The skin's look for the push buttons and edit boxes inside.
  static QString styleSheetText();

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* title_;
  QVBoxLayout* body_;
  QPoint dragOffset_;
  bool dragging_ = false;
};
