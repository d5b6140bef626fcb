#pragma once

#include <QString>

// How a running transfer is shown: the figures line of the upload panel and the speed.
namespace TransferFigures {

// FormatSize(sent, 2) "/" FormatSize(total, 2), two spaces, and sent ÷ total as "00.00%"
// ("1.00KB/2.00KB  50.00%"). Empty for a total of 0.
QString progressLine(double sent, double total);
// sent ÷ total × 100 with two decimals and at least two digits before the point ("05.00%").
QString percent(double fraction);
// "速度：" + FormatSize(bytes, 2) + "/s".
QString speedLine(double bytesPerSecond);

}  // namespace TransferFigures
