#pragma once

#include <vector>

#include <QPoint>
#include <QRect>
#include <QSize>

namespace bidquill {

// Where a window goes so that it leaves other windows in view, as far as the screen has room.
// Places are those of the window's frame, its top left corner, in screen coordinates.
//
// The rule: each candidate place is first moved onto the screen as little as needed; the
// candidate that covers least of the first area to keep in view wins, ties going to the one that
// covers least of the second area, and so on; among equals the earliest candidate. So a place that
// covers none of the areas is the first such candidate, and where the screen has no room for
// one, the window covers as little as it can of what matters most.
//
// Example: on a screen of 1024 x 768, a window of 703 x 399 that must leave in view a main window
// at 310, 185 (403 x 397) and its buttons along the bottom of it has room on no side of it. Pushed
// onto the screen, every place below or beside it covers the buttons; above it, the top right
// corner of the screen, 321, 0, covers least of it.
QPoint LeastCoveringPlace(QSize frame, const QRect& screen, const std::vector<QPoint>& candidates,
                          const std::vector<QRect>& keepInView);

// The places right of, left of, below and above another frame: right and left with the tops
// aligned, below and above with the left edges aligned.
std::vector<QPoint> PlacesBeside(const QRect& other, QSize frame);

// The places in the screen's corners: top left, top right, bottom left, bottom right.
std::vector<QPoint> ScreenCorners(const QRect& screen, QSize frame);

}  // namespace bidquill
