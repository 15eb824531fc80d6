#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include <QObject>

#include "ui/controls/LineBreaks.h"
#include "ui/controls/TextChunk.h"
#include "ui/controls/TextSource.h"

namespace bidquill {

// Reads a text source on a thread of its own into chunks with plain line breaks (see LineBreaks),
// handing each chunk to the GUI thread as soon as it is made, so that a view can show the start
// of a text while the rest is read. The first part is read at once, on the calling thread: a
// text of one part is complete when Start returns.
//
// A load stops between two parts, within the time one part takes, when the next load starts, on
// Stop and on destruction; what it made and had not handed over is dropped. No call waits for
// a stopping thread, which may still be freeing the text it read; the destructor joins them all.
// The threads give way to the GUI thread when both want the processor (see BackgroundPriority).
class SourceLoader : public QObject {
  Q_OBJECT

 public:
  explicit SourceLoader(QObject* parent = nullptr);
  ~SourceLoader() override;

  void Start(std::unique_ptr<TextSource> source);
  void Stop();

  // What the load handed over since the last call.
  struct Batch {
    std::vector<std::shared_ptr<const TextChunk>> chunks;
    qsizetype longestLine = 0;  // of the whole text read so far
    bool complete = false;      // the text ends with these chunks
  };
  Batch Take();

  // Whether a load is under way: from Start until its last chunk has been taken, or Stop.
  bool IsLoading() const { return loading_; }

  // Frees the object on a thread of its own: the text of a large page takes a while to free.
  void FreeLater(std::shared_ptr<const void> object);

 signals:
  // A batch is ready to be taken.
  void Ready();

 private:
  // A text being read, wherever it is read.
  struct Job {
    std::unique_ptr<TextSource> source;
    LineBreaks breaks;
    std::uint64_t load = 0;
  };
  struct Worker {
    std::jthread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };

  // Reads one part; false once the text is complete.
  bool Step(Job& job);
  void Hand(const Job& job, std::shared_ptr<const TextChunk> chunk, bool complete);
  // Runs the work on a thread of its own.
  void Run(std::function<void()> work);
  void JoinFinished();

  std::vector<Worker> workers_;
  std::stop_source stop_;  // of the load under way
  std::mutex mutex_;
  std::uint64_t load_ = 0;  // guarded by mutex_: the load whose chunks are wanted
  Batch batch_;             // guarded by mutex_
  bool loading_ = false;
};

}  // namespace bidquill
