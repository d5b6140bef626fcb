#pragma once

#include <QDialog>
#include <QImage>

class QLabel;
class QScrollArea;
class QWidget;

// The notice window: one message on the skin's notice picture with a close button, centred on
// the screen. The program has one (instance()); showMsg while it is open replaces the text.
class upload_msg final : public QDialog {
 public:
  explicit upload_msg(QWidget* owner = nullptr);

  static upload_msg& instance();

  // Shows `Msg`. Mode 1 waits until the user closes the window; another mode returns at once.
  // When the window is already open only the text changes.
  void showMsg(const QString& Msg, int Mode = 1);

  QLabel* label() const { return label_; }
  // Holds the label at Label1's place; scrolls a message longer than that.
  QScrollArea* labelArea() const { return scroll_; }
  QWidget* closeButton() const { return close_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void centreOnScreen();

  QScrollArea* scroll_;
  QLabel* label_;
  QWidget* close_;
  QImage background_;
};
