// Where a window goes so that it leaves the main window in view.
#include <vector>

#include <QRect>

#include <gtest/gtest.h>

#include "ui/controls/ClearPlacing.h"

namespace {

using bidquill::LeastCoveringPlace;
using bidquill::PlacesBeside;
using bidquill::ScreenCorners;

// The source window's frame and its start place, and a main window with its command buttons
// along the bottom, as the program has them.
constexpr QSize kSourceFrame(703, 399);
constexpr QPoint kStart(219, 170);
constexpr QSize kMainFrame(403, 397);

QPoint PlaceOnScreen(const QRect& screen, QPoint mainAt) {
  const QRect main(mainAt, kMainFrame);
  const QRect buttons(mainAt + QPoint(81, 361), QSize(234, 25));
  std::vector<QPoint> candidates{kStart};
  for (const auto& more : {PlacesBeside(main, kSourceFrame), ScreenCorners(screen, kSourceFrame)}) {
    candidates.insert(candidates.end(), more.begin(), more.end());
  }
  return LeastCoveringPlace(kSourceFrame, screen, candidates, {buttons, main});
}

TEST(ClearPlacing, TheStartPlaceHoldsWhereItCoversNothing) {
  // The main window in the lower right of a large screen.
  EXPECT_EQ(PlaceOnScreen(QRect(0, 0, 1920, 1080), QPoint(1400, 600)), kStart);
}

TEST(ClearPlacing, BesideTheMainWindowWhereTheScreenHasRoom) {
  // Centred on 1920 x 1080: right of it, tops aligned.
  EXPECT_EQ(PlaceOnScreen(QRect(0, 0, 1920, 1080), QPoint(758, 341)), QPoint(1161, 341));
  // Centred on 1280 x 1024: no room to its right or left, nor below it; above it, it fits whole.
  EXPECT_EQ(PlaceOnScreen(QRect(0, 0, 1280, 1024), QPoint(438, 413)), QPoint(438, 14));
}

TEST(ClearPlacing, WithoutRoomItCoversTheButtonsLeastThenTheMainWindow) {
  // Centred on 1024 x 768 there is room on no side. Every place below or beside it covers the
  // buttons; of those above it, the top right corner of the screen covers least of it.
  const QRect screen(0, 0, 1024, 768);
  const QPoint mainAt(310, 185);
  const QPoint place = PlaceOnScreen(screen, mainAt);
  const QRect window(place, kSourceFrame);
  EXPECT_TRUE(screen.contains(window));
  EXPECT_FALSE(window.intersects(QRect(mainAt + QPoint(81, 361), QSize(234, 25))));
  EXPECT_EQ(place, QPoint(321, 0));
}

TEST(ClearPlacing, TheFirstAreaToKeepInViewComesFirst) {
  // Either place covers something; the one that covers the first area less wins even though it
  // covers the second more.
  const QRect screen(0, 0, 100, 100);
  const std::vector<QRect> keep{QRect(0, 0, 10, 10), QRect(50, 0, 50, 100)};
  EXPECT_EQ(LeastCoveringPlace(QSize(60, 20), screen, {QPoint(0, 0), QPoint(40, 0)}, keep),
            QPoint(40, 0));
  // Places off the screen are moved onto it first.
  EXPECT_EQ(LeastCoveringPlace(QSize(60, 20), screen, {QPoint(90, -5)}, keep), QPoint(40, 0));
}

}  // namespace
