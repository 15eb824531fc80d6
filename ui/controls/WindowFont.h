#pragma once

#include <QFont>

namespace bidquill {

// The font of both windows: "MS Sans Serif" at 11 pixels, with look-alike substitutes on systems
// that do not have it.
QFont WindowFont();

}  // namespace bidquill
