#include "ui/windows/FixedFrame.h"

namespace bidquill {

void RemoveSizingBorder(QWidget*) {
  // X11 window managers (Openbox among them) offer maximising only to a window they may resize,
  // and a program cannot ask for the one without the other; the window keeps its size itself.
}

}  // namespace bidquill
