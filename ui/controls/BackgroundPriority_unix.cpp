#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "ui/controls/BackgroundPriority.h"

namespace bidquill {

void RunBelowTheWindows() {
  // On Linux the nice value belongs to each thread: 10 leaves the thread about a tenth of the
  // share of a thread at 0. Failing to set it changes nothing else.
  constexpr int kNice = 10;
  (void)setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kNice);
}

}  // namespace bidquill
