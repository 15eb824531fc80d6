/*
 * Chooses a window position by scoring candidates: each is pushed onto the screen, then measured
 * by how many pixels it hides of each area, in the order given. The other two functions produce
 * candidate lists for that choice and may return places off the screen, since the scoring moves
 * them back.
 */
#include "ui/controls/ClearPlacing.h"

#include <algorithm>

namespace bidquill {
namespace {

QPoint OntoScreen(QPoint place, QSize frame, const QRect& screen) {
  // QRect's right() is left + width - 1, hence the + 1. The inner max keeps clamp's bounds in
  // order when the frame is larger than the screen; its top left corner then stays visible.
  return QPoint(std::clamp(place.x(), screen.left(),
                           std::max(screen.left(), screen.right() + 1 - frame.width())),
                std::clamp(place.y(), screen.top(),
                           std::max(screen.top(), screen.bottom() + 1 - frame.height())));
}

long long Covered(const QRect& window, const QRect& area) {
  const QRect both = window.intersected(area);
  // Widened before multiplying, so a large overlap cannot overflow int.
  return both.isEmpty() ? 0 : static_cast<long long>(both.width()) * both.height();
}

}  // namespace

QPoint LeastCoveringPlace(QSize frame, const QRect& screen, const std::vector<QPoint>& candidates,
                          const std::vector<QRect>& keepInView) {
  QPoint best;
  std::vector<long long> bestCover;
  for (const QPoint candidate : candidates) {
    const QPoint place = OntoScreen(candidate, frame, screen);
    std::vector<long long> cover;
    for (const QRect& area : keepInView) {
      cover.push_back(Covered(QRect(place, frame), area));
    }
    // Vectors compare element by element: {0, 500} beats {1, 0}, so a later area counts only when
    // the earlier ones tie.
    if (bestCover.empty() || cover < bestCover) {
      best = place;
      bestCover = std::move(cover);
    }
  }
  return best;
}

std::vector<QPoint> PlacesBeside(const QRect& other, QSize frame) {
  return {QPoint(other.right() + 1, other.top()), QPoint(other.left() - frame.width(), other.top()),
          QPoint(other.left(), other.bottom() + 1),
          QPoint(other.left(), other.top() - frame.height())};
}

std::vector<QPoint> ScreenCorners(const QRect& screen, QSize frame) {
  const int right = screen.right() + 1 - frame.width();
  const int bottom = screen.bottom() + 1 - frame.height();
  return {screen.topLeft(), QPoint(right, screen.top()), QPoint(screen.left(), bottom),
          QPoint(right, bottom)};
}

}  // namespace bidquill
