#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>

// Answers every message box that opens while it lives with OK, keeping what it showed.
class MessageBoxCatcher : public QObject {
  Q_OBJECT

 public:
  MessageBoxCatcher();
  ~MessageBoxCatcher() override;

  int count() const { return count_; }
  QString title() const { return title_; }
  QString text() const { return text_; }
  // The caption of the box's one button.
  QString buttonText() const { return buttonText_; }
  QMessageBox::Icon icon() const { return icon_; }

 signals:
  void Answered();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int count_ = 0;
  QString title_;
  QString text_;
  QString buttonText_;
  QMessageBox::Icon icon_ = QMessageBox::NoIcon;
};
