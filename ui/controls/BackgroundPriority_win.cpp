/*
 * Puts the calling thread just below normal priority; a failure is ignored.
 */
#include <windows.h>

#include "ui/controls/BackgroundPriority.h"

namespace bidquill {

void RunBelowTheWindows() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

}  // namespace bidquill
