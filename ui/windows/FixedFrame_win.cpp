#include <windows.h>

#include <QWidget>

#include "ui/windows/FixedFrame.h"

namespace bidquill {

void RemoveSizingBorder(QWidget* window) {
  // Qt gives a window that may be maximised a sizing border. Windows maximises a window with a
  // maximise box and a thin frame just as well, and offers no border to drag nor a "Size" entry in
  // its system menu.
  const auto handle = reinterpret_cast<HWND>(window->winId());
  const LONG_PTR style = GetWindowLongPtrW(handle, GWL_STYLE);
  SetWindowLongPtrW(handle, GWL_STYLE, (style & ~WS_THICKFRAME) | WS_MAXIMIZEBOX);
  // The frame is drawn and measured anew only when told of the change.
  SetWindowPos(handle, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER |
                   SWP_NOACTIVATE);
}

}  // namespace bidquill
