#pragma once

#include <QMargins>
#include <QWidget>

namespace bidquill {

// Where the program's windows are placed on the screen.

// How far the window's frame reaches beyond its client area on each side, or before the window
// manager has framed it, the frame of another shown window of the program, which the same window
// manager decorates alike; zero when there is none to go by.
QMargins ExpectedFrameMargins(const QWidget& window);

// Centres the window as a whole, frame included, on the work area of its screen each time it is
// shown. The frame is known only once the window manager has framed the shown window; until then
// it is taken to be like that of the program's other windows, and the window is centred once more
// when it is first activated. Moving it by hand afterwards is left alone.
void CentreOnScreen(QWidget* window);

}  // namespace bidquill
