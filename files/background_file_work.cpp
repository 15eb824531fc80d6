#include "files/background_file_work.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace bidquill::os::platform {
namespace {

// Runs work on a detached thread; returns false when no thread can be started.
template <typename Work>
bool StartDetached(Work&& work) {
  try {
    std::thread(std::forward<Work>(work)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

// A flush under way on its own thread. The file stays here until the caller takes it back, or,
// when the caller has given up waiting, is closed by the flushing thread once the flush returns.
struct Flushing {
  std::mutex mutex;
  std::condition_variable_any ended;
  bool done = false;     // guarded by mutex
  bool givenUp = false;  // guarded by mutex
  Status status;         // guarded by mutex
  File file;             // guarded by mutex once the flush has returned
};

}  // namespace

void CloseInBackground(File file) {
  if (!file.IsOpen()) {
    return;
  }
  auto owned = std::make_shared<File>(std::move(file));
  if (!StartDetached([owned] { owned->Close(); })) {
    owned->Close();
  }
}

Status FlushUnlessStopped(File& file, std::stop_token stop, bool& stopped) {
  stopped = stop.stop_requested();
  if (stopped) {
    return {};
  }
  if (!NameRemovableWhileOpen()) {
    return file.Flush();
  }
  auto flushing = std::make_shared<Flushing>();
  flushing->file = std::move(file);
  const bool started = StartDetached([flushing] {
    Status status = flushing->file.Flush();
    File givenUp;  // closed at the end of this thread, when nobody waits for it
    {
      const std::lock_guard lock(flushing->mutex);
      flushing->done = true;
      flushing->status = std::move(status);
      if (flushing->givenUp) {
        givenUp = std::move(flushing->file);
      }
    }
    flushing->ended.notify_all();
  });
  if (!started) {
    file = std::move(flushing->file);
    return file.Flush();
  }
  std::unique_lock lock(flushing->mutex);
  if (!flushing->ended.wait(lock, stop, [&] { return flushing->done; })) {
    flushing->givenUp = true;
    stopped = true;
    return {};
  }
  file = std::move(flushing->file);
  return std::move(flushing->status);
}

}  // namespace bidquill::os::platform
