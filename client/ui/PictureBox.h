#pragma once

#include <QString>
#include <QWidget>

// A picture of the skin drawn to fill the control (stretched), at the screen's pixel ratio.
class PictureBox : public QWidget {
 public:
  explicit PictureBox(const QString& picture, QWidget* parent = nullptr);

  const QString& picture() const { return picture_; }
  void setPicture(const QString& picture);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString picture_;
};
