#pragma once

#include <QPointF>
#include <QRectF>

// Where the mini status bar goes, in twips: its place when it opens, where a drag leaves it and
// where it stays when its screen changes. It sits along the top edge of the screen's available
// area (below a top panel, beside a dock), two pixels above the screen's own top edge where that
// is the desktop's edge, so only the white line below its top line shows; it snaps flush to the
// area's left or right edge when dropped near one, and never lies off the area sideways.
namespace MiniBarPlacement {

constexpr double kWidth = 4425;
constexpr double kOneRow = 390;
constexpr double kTwoRows = 735;
constexpr double kTopEdge = -30;       // beyond the desktop's top edge, after activation and drags
constexpr double kSnapDistance = 500;  // a drop this close to an edge snaps to it
constexpr double kLoadShare = 0.68;    // of the room beside the bar, to its left

// The part of the bar's screen it may use: what panels and docks leave free, and whether the
// area's top is the desktop's own edge (no panel there and no other screen above it), past
// which the top line may go.
struct ScreenArea {
  QRectF available;
  bool topIsDesktopEdge = true;
};

// The top the bar keeps once activated.
double topEdge(const ScreenArea& area);

// The place when the bar opens: at the area's top, (area width − bar width) × 0.68 from its left.
QPointF opening(const ScreenArea& area, double barWidth = kWidth);

// Where a bar dropped with its top left corner at `dropped` ends: at the top edge, and at the left
// edge when within 500 of it (or beyond), flush right when within 500 of the right edge.
QPointF snapped(QPointF dropped, const ScreenArea& area, double barWidth = kWidth);

// Where a bar at `place` stays once its screen changed (other size, panel, another screen): at
// the top edge, moved sideways only as far as it takes to lie on the area.
QPointF kept(QPointF place, const ScreenArea& area, double barWidth = kWidth);

}  // namespace MiniBarPlacement
