#include "client/ui/MiniBarPlacement.h"

namespace MiniBarPlacement {

double loadLeft(double screenWidth, double barWidth) { return (screenWidth - barWidth) * kLoadShare; }

QPointF snapped(QPointF dropped, double screenWidth, double windowWidth) {
  double left = dropped.x();
  if (left <= kSnapDistance) left = 0;
  // Checked after the left edge, so on a screen too narrow for both the right edge wins.
  if (left >= screenWidth - windowWidth - kSnapDistance) left = screenWidth - windowWidth;
  return {left, kTopEdge};
}

}  // namespace MiniBarPlacement
