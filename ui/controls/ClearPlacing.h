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
// Example: on a screen of 1024 x 768, a window of 711 x 426 that must leave a main window at
// 309, 185 (405 x 398) and its buttons near the bottom of it in view has room on no side of it;
// pushed onto the screen, the place above it covers the upper part of the main window and none
// of its buttons, which every place below or beside it would cover.
QPoint LeastCoveringPlace(QSize frame, const QRect& screen, const std::vector<QPoint>& candidates,
                          const std::vector<QRect>& keepInView);

// The places right of, left of, below and above another frame: right and left with the tops
// aligned, below and above with the left edges aligned.
std::vector<QPoint> PlacesBeside(const QRect& other, QSize frame);

// The places in the screen's corners: top left, top right, bottom left, bottom right.
std::vector<QPoint> ScreenCorners(const QRect& screen, QSize frame);

}  // namespace bidquill
