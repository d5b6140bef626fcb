/*
 * Converts twips to whole logical pixels and back; point, size and rect round through toPx.
 */
#include "client/ui/skin/Twips.h"

#include <cmath>

namespace Twips {

int toPx(double twips) { return static_cast<int>(std::lround(twips / kPerPixel)); }
double fromPx(int px) { return static_cast<double>(px) * kPerPixel; }
QPoint point(double left, double top) { return {toPx(left), toPx(top)}; }
QSize size(double width, double height) { return {toPx(width), toPx(height)}; }
// Position and extent round separately: left 22 and width 22 give 1 and 1, so the edge is 2.
QRect rect(double left, double top, double width, double height) { return {point(left, top), size(width, height)}; }

}  // namespace Twips
