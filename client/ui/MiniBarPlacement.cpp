#include "client/ui/MiniBarPlacement.h"

#include <algorithm>

namespace MiniBarPlacement {

namespace {

// The left edge moved onto the area. Checked after the left edge, so on an area too narrow for
// the bar the right edge wins: the restore icon lies at the bar's right end.
double onArea(double left, const ScreenArea& area, double barWidth, double snapDistance) {
  const QRectF& room = area.available;
  if (left <= room.left() + snapDistance) left = room.left();
  if (left >= room.right() - barWidth - snapDistance) left = room.right() - barWidth;
  return left;
}

}  // namespace

double topEdge(const ScreenArea& area) { return area.available.top() + (area.topIsDesktopEdge ? kTopEdge : 0); }

QPointF opening(const ScreenArea& area, double barWidth) {
  const QRectF& room = area.available;
  return {room.left() + (room.width() - barWidth) * kLoadShare, room.top()};
}

QPointF snapped(QPointF dropped, const ScreenArea& area, double barWidth) {
  return {onArea(dropped.x(), area, barWidth, kSnapDistance), topEdge(area)};
}

QPointF kept(QPointF place, const ScreenArea& area, double barWidth) {
  return {onArea(place.x(), area, barWidth, 0), topEdge(area)};
}

}  // namespace MiniBarPlacement
