/*
 * Formats progress, share and speed of a transfer as display text, with SubM::FormatSize supplying
 * the sizes.
 */
#include "client/tasks/TransferFigures.h"

#include <cmath>

#include "client/service/SubM.h"

namespace TransferFigures {

QString percent(double fraction) {
  // Rounds to hundredths of a percent: 0.05 becomes 5.00, whose point is at index 1, so a zero is
  // put in front: "05.00%".
  const double hundredths = std::round(fraction * 10000.0) / 100.0;
  QString text = QString::number(std::fabs(hundredths), 'f', 2);
  if (text.indexOf(u'.') < 2) text.prepend(u'0');
  // The sign is added after the padding, so it does not count as a digit.
  return (hundredths < 0 ? QStringLiteral("-") : QString()) + text + u'%';
}

QString progressLine(double sent, double total) {
  if (total == 0) return {};
  return SubM::FormatSize(sent, 2) + u'/' + SubM::FormatSize(total, 2) + QStringLiteral("  ") + percent(sent / total);
}

QString speedLine(double bytesPerSecond) {
  return QStringLiteral("速度：") + SubM::FormatSize(bytesPerSecond, 2) + QStringLiteral("/s");
}

}  // namespace TransferFigures
