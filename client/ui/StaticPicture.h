#pragma once

#include <QString>
#include <QWidget>

// A picture of the skin drawn to fill the control (stretched), at the screen's pixel ratio, that
// takes no input and shows no state: the bands and bars the windows are built of.
class StaticPicture : public QWidget {
 public:
  explicit StaticPicture(const QString& picture, QWidget* parent = nullptr);

  const QString& picture() const { return picture_; }
  void setPicture(const QString& picture);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString picture_;
};
