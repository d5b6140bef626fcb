#pragma once

#include <QPointF>

// Where the mini status bar goes, in twips: its place when it opens and where a drag leaves it.
// It sits along the top edge, two pixels above it, so only the white line below its top line
// shows, and snaps flush to the left or right edge when dropped near one.
namespace MiniBarPlacement {

constexpr double kWidth = 4425;
constexpr double kOneRow = 390;
constexpr double kTwoRows = 735;
constexpr double kTopEdge = -30;      // after activation and after every drag
constexpr double kSnapDistance = 500;  // a drop this close to an edge snaps to it
constexpr double kLoadShare = 0.68;    // of the room beside the bar, to its left

// The left edge when the bar opens: (screen width − bar width) × 0.68.
double loadLeft(double screenWidth, double barWidth = kWidth);

// Where a bar dropped with its top left corner at `dropped` ends: at the top edge, and at the left
// edge when within 500 of it (or beyond), flush right when within 500 of the right edge.
QPointF snapped(QPointF dropped, double screenWidth, double windowWidth = kWidth);

}  // namespace MiniBarPlacement
