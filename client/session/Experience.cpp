#include "client/session/Experience.h"

#include <cmath>
#include <limits>

namespace SubM {

double getLevelExp(qint16 level) {
  if (level < 1) return 0;
  return 120.0 * level * (level + 1.0);
}

}  // namespace SubM

namespace Experience {
namespace {

// Halves to the even neighbour, as the service's figures are rounded.
double roundHalfEven(double value) { return std::nearbyint(value); }

}  // namespace

QString twoDigits(double value) {
  const double whole = std::round(value);
  const QString digits = QString::number(std::fabs(whole), 'f', 0).rightJustified(2, u'0');
  return whole < 0 ? u'-' + digits : digits;
}

PanelTexts panelTexts(qint16 level, qint32 lExp, double xExp, qint32 doubleExp) {
  const double rest = std::round(SubM::getLevelExp(level) - lExp);
  PanelTexts texts;
  texts.pointsNeeded = QStringLiteral("升级所需点数:") + twoDigits(rest);
  texts.boost = doubleExp <= 0 ? QStringLiteral("升级加速：关") : QStringLiteral("升级加速：开");
  // Without a gain rate the time cannot be told; say so rather than show a division by zero.
  if (!(xExp > 0)) {
    texts.levelUpTime = QStringLiteral("预计升级时间:--分钟");
    return texts;
  }
  const double boost = roundHalfEven(doubleExp * 8.0 * xExp);
  const double minutes = boost > rest ? rest / 8.0 / xExp : (rest - boost) / 4.0 / xExp + doubleExp;
  texts.levelUpTime = QStringLiteral("预计升级时间:") + twoDigits(minutes) + QStringLiteral("分钟");
  return texts;
}

qint32 afterOneSecond(qint32 lExp, double xExp) {
  const double next = roundHalfEven(lExp + xExp / 15.0);
  if (next >= std::numeric_limits<qint32>::max()) return std::numeric_limits<qint32>::max();
  if (next <= std::numeric_limits<qint32>::min()) return std::numeric_limits<qint32>::min();
  return static_cast<qint32>(next);
}

}  // namespace Experience
