#pragma once

#include <QSize>

class QWidget;

namespace bidquill {

// Gives a window the size of its design, which the seller cannot change by dragging its border,
// while still letting it be maximised: maximised, it fills the screen's work area with its controls
// where they were; restored, it has its own size again. Whatever other size the window is given
// while it is neither maximised nor minimised is put back at once.
void KeepSizeUnlessMaximised(QWidget* window, QSize size);

// Where the window system lets a program choose, the window's frame gets no sizing border but keeps
// its maximise box; elsewhere the window manager offers maximising only to windows it may also
// resize, and the window puts back any other size itself. One file per platform.
void RemoveSizingBorder(QWidget* window);

}  // namespace bidquill
