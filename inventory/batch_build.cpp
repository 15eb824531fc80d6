#include "inventory/batch_build.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "engine/template.h"
#include "files/os_files.h"
#include "files/page_file.h"
#include "files/template_file.h"
#include "run/page_build.h"

namespace bidquill {
namespace {

// The templates of a batch, each read once, when the first page that names it is built: most
// batches have one template, and reading it again for each page would take longer than filling
// it in. Every page of the batch is made from the template as it was then.
class BatchTemplates {
 public:
  struct Template {
    bool chosen = false;       // the path names an existing file
    std::string text;          // the work text (line breaks made CR LF)
    std::exception_ptr error;  // what reading it threw
  };

  std::shared_ptr<const Template> For(const TListing& listing, std::stop_token stop) {
    std::lock_guard lock(mutex_);
    std::shared_ptr<const Template>& known = templates_[listing.TemplatePath];
    if (known == nullptr) {
      auto read = std::make_shared<Template>();
      read->chosen = TemplateChosen(listing);
      if (read->chosen) {
        try {
          read->text = ReadTemplateFile(os::PathFromText(listing.TemplatePath), stop);
        } catch (const BuildCancelled&) {
          throw;  // not kept: the next batch reads it again
        } catch (...) {
          read->error = std::current_exception();
        }
      }
      known = std::move(read);
    }
    return known;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const Template>> templates_;
};

template <typename MakeAndSave>
PageOutcome Outcome(MakeAndSave makeAndSave) {
  PageOutcome outcome;
  try {
    makeAndSave(outcome);
  } catch (const BuildCancelled&) {
    outcome.status = PageOutcome::Status::kCancelled;
    outcome.findings.clear();
  } catch (const std::bad_alloc&) {
    outcome.status = PageOutcome::Status::kFailed;
    outcome.error = "There is not enough memory to build the page";
  } catch (const std::exception& error) {
    // FileError and PageTooLargeError: their text is written for the seller.
    outcome.status = PageOutcome::Status::kFailed;
    outcome.error = error.what();
  }
  return outcome;
}

// One page of a batch: made as MakePage makes it, from the template the batch has read.
PageOutcome BuildBatchPage(const PageJob& job, BatchTemplates& templates,
                           const EncodingKnown& isKnown, std::stop_token stop) {
  return Outcome([&](PageOutcome& outcome) {
    if (stop.stop_requested()) {
      return;
    }
    const auto source = templates.For(job.listing, stop);
    if (!source->chosen) {
      outcome.status = PageOutcome::Status::kFailed;
      outcome.error = kNoTemplateMessage;
      return;
    }
    if (source->error) {
      std::rethrow_exception(source->error);
    }
    PageTrace trace;
    ExpandOptions options;
    options.stop = stop;
    TraceInto(options, trace);
    const std::string page = ExpandTemplate(source->text, job.listing, options);
    outcome.findings = CheckPage(page, job.listing, trace, isKnown);
    WritePageFile(job.file, page, stop);
    outcome.status = PageOutcome::Status::kBuilt;
  });
}

}  // namespace

// The page of "Build Page", made by the run's own steps.
PageOutcome BuildPageFile(const PageJob& job, const EncodingKnown& isKnown, std::stop_token stop) {
  return Outcome([&](PageOutcome& outcome) {
    if (stop.stop_requested()) {
      return;
    }
    if (!TemplateChosen(job.listing)) {
      outcome.status = PageOutcome::Status::kFailed;
      outcome.error = kNoTemplateMessage;
      return;
    }
    PageTrace trace;
    const std::string page = MakePage(job.listing, stop, {}, &trace);
    outcome.findings = CheckPage(page, job.listing, trace, isKnown);
    WritePageFile(job.file, page, stop);
    outcome.status = PageOutcome::Status::kBuilt;
  });
}

std::vector<PageOutcome> BuildPages(const std::vector<PageJob>& jobs, const EncodingKnown& isKnown,
                                    const BatchOptions& options) {
  std::vector<PageOutcome> outcomes(jobs.size());
  std::vector<char> done(jobs.size(), 0);
  std::mutex mutex;
  std::condition_variable pageFinished;
  std::atomic<std::size_t> next = 0;
  std::size_t finished = 0;  // guarded by mutex
  BatchTemplates templates;

  unsigned threads = options.threads != 0 ? options.threads : std::thread::hardware_concurrency();
  threads = static_cast<unsigned>(
      std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(jobs.size(), 1)));
  {
    std::vector<std::jthread> workers;
    for (unsigned i = 0; i < threads; ++i) {
      workers.emplace_back([&] {
        for (std::size_t index = next++; index < jobs.size(); index = next++) {
          PageOutcome outcome = jobs.size() == 1
                                    ? BuildPageFile(jobs[index], isKnown, options.stop)
                                    : BuildBatchPage(jobs[index], templates, isKnown, options.stop);
          const std::lock_guard lock(mutex);
          outcomes[index] = std::move(outcome);
          done[index] = 1;
          // The pages are told about at every tick; only the end of the batch is worth a wake-up.
          if (++finished == jobs.size()) {
            pageFinished.notify_one();
          }
        }
      });
    }
    // Tells about the pages in order as they are done.
    std::size_t told = 0;
    std::unique_lock lock(mutex);
    while (told < jobs.size()) {
      pageFinished.wait_for(lock, std::chrono::milliseconds(options.tickMs),
                            [&] { return finished == jobs.size(); });
      while (told < jobs.size() && done[told] != 0) {
        const std::size_t index = told++;
        if (options.pageDone) {
          lock.unlock();
          options.pageDone(index, outcomes[index]);
          lock.lock();
        }
      }
      if (options.tick) {
        lock.unlock();
        options.tick();
        lock.lock();
      }
    }
  }
  return outcomes;
}

}  // namespace bidquill
