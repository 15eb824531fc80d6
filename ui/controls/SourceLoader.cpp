/*
 * Reads a text part by part and passes it on through one batch guarded by a mutex. Start runs the
 * first Step itself and leaves the others to a worker; Step turns a part into a chunk, Hand adds
 * it to the batch, and the receiver of Ready collects the batch with Take. Stop raises the load
 * number, by which Hand recognises and drops chunks of a load that has been replaced. Threads that
 * have finished are joined when the next one starts.
 */
#include "ui/controls/SourceLoader.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "ui/controls/BackgroundPriority.h"

namespace bidquill {

SourceLoader::SourceLoader(QObject* parent) : QObject(parent) {}

SourceLoader::~SourceLoader() {
  Stop();
  // The workers use the mutex and the batch through this object, so they must end before its
  // members do.
  for (Worker& worker : workers_) {
    worker.thread.join();
  }
}

void SourceLoader::Stop() {
  stop_.request_stop();
  const std::lock_guard lock(mutex_);
  // A worker may be in the middle of a part when it is told to stop; the new number makes Hand
  // drop that part.
  ++load_;
  batch_ = Batch();
  loading_ = false;
}

void SourceLoader::Run(std::function<void()> work) {
  JoinFinished();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  // The work, and whatever it holds (a page, a text), ends on the thread.
  std::jthread thread([work = std::move(work), finished]() mutable {
    RunBelowTheWindows();
    work();
    work = nullptr;
    finished->store(true);
  });
  workers_.push_back(Worker{std::move(thread), std::move(finished)});
}

void SourceLoader::JoinFinished() {
  std::erase_if(workers_, [](Worker& worker) {
    if (!worker.finished->load()) {
      return false;
    }
    worker.thread.join();
    return true;
  });
}

void SourceLoader::Start(std::unique_ptr<TextSource> source) {
  Stop();
  // A stop source that has been used stays stopped, so the new load needs a fresh one.
  stop_ = std::stop_source();
  auto job = std::make_shared<Job>();
  job->source = std::move(source);
  {
    const std::lock_guard lock(mutex_);
    job->load = load_;
  }
  loading_ = true;
  if (!Step(*job)) {
    return;
  }
  Run([this, job = std::move(job), stop = stop_.get_token()] {
    while (!stop.stop_requested() && Step(*job)) {
    }
  });
}

bool SourceLoader::Step(Job& job) {
  QString part;
  const bool more = job.source->Next(part);
  std::shared_ptr<const TextChunk> chunk;
  if (!part.isEmpty()) {
    chunk = std::make_shared<const TextChunk>(job.breaks.Plain(std::move(part)));
  }
  // An empty part makes no chunk, but an empty last part must still reach Hand, or the batch would
  // not be marked complete.
  if (chunk != nullptr || !more) {
    Hand(job, std::move(chunk), !more);
  }
  return more;
}

void SourceLoader::Hand(const Job& job, std::shared_ptr<const TextChunk> chunk, bool complete) {
  bool first = false;
  {
    const std::lock_guard lock(mutex_);
    if (job.load != load_) {
      return;  // a load stopped meanwhile
    }
    // Must be worked out before the batch changes. If chunks A and B arrive before a Take, A
    // queues the call and B finds A waiting and queues none.
    first = batch_.chunks.empty() && !batch_.complete;
    if (chunk != nullptr && chunk->Size() > 0) {
      batch_.chunks.push_back(std::move(chunk));
    }
    batch_.longestLine = job.breaks.LongestLine();
    batch_.complete = complete;
  }
  // One call waits for the GUI thread at a time, however many chunks come meanwhile.
  if (first) {
    QMetaObject::invokeMethod(this, &SourceLoader::Ready, Qt::QueuedConnection);
  }
}

SourceLoader::Batch SourceLoader::Take() {
  Batch taken;
  {
    const std::lock_guard lock(mutex_);
    taken = std::move(batch_);
    batch_ = Batch();
    batch_.longestLine = taken.longestLine;
  }
  if (taken.complete) {
    loading_ = false;
  }
  return taken;
}

void SourceLoader::FreeLater(std::shared_ptr<const void> object) {
  Run([object = std::move(object)]() mutable { object.reset(); });
}

}  // namespace bidquill
