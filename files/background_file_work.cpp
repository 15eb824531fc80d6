#include "files/background_file_work.h"

#include <condition_variable>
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

}  // namespace

// What the writer and the following thread share. The thread has a descriptor of its own, which
// it alone uses and closes, so that the writer may close or give up its own at any time.
struct DiskFollower::Shared {
  std::mutex mutex;
  std::condition_variable_any changed;
  std::uint64_t written = 0;  // guarded by mutex
  bool flushAsked = false;    // guarded by mutex
  bool released = false;      // guarded by mutex: the writer has gone
  bool flushed = false;       // guarded by mutex
  Status status;              // guarded by mutex: the flush's outcome
  File own;                   // the thread's descriptor

  void Follow() {
    std::uint64_t started = 0;  // the disk's writing has been started up to here
    std::unique_lock lock(mutex);
    while (true) {
      changed.wait(lock, [&] { return released || flushAsked || written > started; });
      if (released) {
        break;
      }
      if (written > started) {
        const std::uint64_t from = std::exchange(started, written);
        lock.unlock();
        StartWriteBack(own, from, started);
        lock.lock();
        continue;
      }
      lock.unlock();
      Status outcome = own.Flush();
      lock.lock();
      status = std::move(outcome);
      flushed = true;
      changed.notify_all();
      break;
    }
    lock.unlock();
    // Closed here, on this thread: when the writer has given the file up, this may be its last
    // descriptor, and the system then frees its blocks.
    own.Close();
  }
};

void CloseInBackground(File file) {
  if (file.IsOpen()) {
    // Where no thread can be started, the file is closed here, with the work that was not run.
    StartDetached([owned = std::move(file)]() mutable { owned.Close(); });
  }
}

DiskFollower::DiskFollower(const File& file) {
  if (!NameRemovableWhileOpen()) {
    return;
  }
  auto shared = std::make_shared<Shared>();
  if (!file.Duplicate(shared->own).ok) {
    return;
  }
  if (StartDetached([shared] { shared->Follow(); })) {
    shared_ = std::move(shared);
  }
}

DiskFollower::~DiskFollower() {
  if (shared_ != nullptr) {
    {
      const std::lock_guard lock(shared_->mutex);
      shared_->released = true;
    }
    shared_->changed.notify_all();
  }
}

void DiskFollower::Written(std::uint64_t size) {
  if (shared_ != nullptr) {
    {
      const std::lock_guard lock(shared_->mutex);
      shared_->written = size;
    }
    shared_->changed.notify_all();
  }
}

Status DiskFollower::FlushUnlessStopped(File& file, std::stop_token stop, bool& stopped) {
  stopped = stop.stop_requested();
  if (stopped) {
    return {};
  }
  if (shared_ == nullptr) {
    return file.Flush();
  }
  std::unique_lock lock(shared_->mutex);
  shared_->flushAsked = true;
  shared_->changed.notify_all();
  if (!shared_->changed.wait(lock, stop, [&] { return shared_->flushed; })) {
    stopped = true;
    return {};
  }
  return shared_->status;
}

}  // namespace bidquill::os::platform
