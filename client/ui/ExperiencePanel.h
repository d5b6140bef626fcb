#pragma once

#include <QWidget>

#include "client/session/Experience.h"

class QLabel;

// The experience panel expouther_bg that opens over the experience bar: the points the next
// level needs, whether doubled experience is on, and the time to the next level.
class ExperiencePanel : public QWidget {
 public:
  explicit ExperiencePanel(QWidget* parent = nullptr);

  void showTexts(const Experience::PanelTexts& texts);
  QLabel* txt_exptxt(int index) const { return lines_[index]; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* lines_[3];
};
