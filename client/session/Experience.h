#pragma once

#include <QString>

// The account's experience model as the service defines it: the next level is reached at
// getLevelExp(Level) points; a logged-in account gains 4 × xExp points a minute, 8 × xExp while
// Doubleexp minutes of doubled experience remain. The main window's experience panel and the
// mini status bar both show it from here.
namespace SubM {

// 0 below level 1, else 120 × level × (level + 1).
double getLevelExp(qint16 level);

}  // namespace SubM

namespace Experience {

struct PanelTexts {
  QString pointsNeeded;  // "升级所需点数:" + rest
  QString boost;         // "升级加速：开" / "升级加速：关"
  QString levelUpTime;   // "预计升级时间:" + minutes + "分钟"
};

// The three lines of the experience panel for the account's figures.
PanelTexts panelTexts(qint16 level, qint32 lExp, double xExp, qint32 doubleExp);

// The points after one second logged in: lExp + xExp ÷ 15, halves to the even neighbour.
qint32 afterOneSecond(qint32 lExp, double xExp);

// A number written with the pattern "00": rounded to a whole number (halves away from zero), at
// least two digits, a minus sign before them ("05", "-03", "123").
QString twoDigits(double value);

}  // namespace Experience
