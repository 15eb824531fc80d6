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

#include "engine/page_trace.h"
#include "engine/template.h"
#include "files/batch_save.h"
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
      read->chosen = PageBuildRun(listing, {}, {}).TemplateChosen();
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

// The listing of the job's page: the job's own, or made into `made`.
const TListing& ListingOf(const PageJob& job, TListing& made) {
  if (job.listing != nullptr) {
    return *job.listing;
  }
  job.fill(made);
  return made;
}

// One page of a batch: made as MakePage makes it, from the template the batch has read, and
// saved through the batch's save; `staged` tells when it waits there to be put in place. `made`
// is the building thread's listing, for a job that makes its listing.
PageOutcome BuildBatchPage(std::size_t index, const PageJob& job, BatchTemplates& templates,
                           BatchSave& save, const EncodingKnown& isKnown, std::stop_token stop,
                           TListing& made, bool& staged, BatchSave::Page& stagedPage) {
  return Outcome([&](PageOutcome& outcome) {
    if (stop.stop_requested()) {
      return;
    }
    const TListing& listing = ListingOf(job, made);
    const auto source = templates.For(listing, stop);
    if (!source->chosen) {
      outcome.status = PageOutcome::Status::kFailed;
      outcome.error = kNoTemplateMessage;
      return;
    }
    if (source->error) {
      std::rethrow_exception(source->error);
    }
    // As PageBuildRun::MakePage makes a page, from the template read once.
    PageTrace trace;
    ExpandOptions options;
    options.stop = stop;
    TraceInto(options, trace);
    const std::string page = ExpandTemplate(source->text, listing, options);
    if (stop.stop_requested()) {
      throw BuildCancelled();
    }
    outcome.findings = CheckPage(page, listing, trace, isKnown, stop);
    staged = save.Stage(index, job.file, page, stop, stagedPage);
    outcome.status = PageOutcome::Status::kBuilt;
  });
}

}  // namespace

// The page of "Build Page", made by the run's own steps; only the page file is another.
PageOutcome BuildPageFile(const PageJob& job, const EncodingKnown& isKnown, std::stop_token stop) {
  return Outcome([&](PageOutcome& outcome) {
    if (stop.stop_requested()) {
      return;
    }
    TListing made;
    PageBuildRun run(ListingOf(job, made), {}, isKnown);
    if (!run.TemplateChosen()) {
      outcome.status = PageOutcome::Status::kFailed;
      outcome.error = kNoTemplateMessage;
      return;
    }
    run.MakePage(stop);
    outcome.findings = run.Findings();
    WritePageFile(job.file, run.Page(), stop);
    outcome.status = PageOutcome::Status::kBuilt;
  });
}

std::vector<PageOutcome> BuildPages(const std::vector<PageJob>& jobs, const EncodingKnown& isKnown,
                                    const BatchOptions& options) {
  std::vector<PageOutcome> outcomes(jobs.size());
  // Whether an outcome is final: a staged page's is once it is in place.
  std::vector<char> final(jobs.size(), 0);
  std::mutex mutex;
  std::condition_variable wakeUp;
  std::atomic<std::size_t> next = 0;
  std::size_t finished = 0;  // guarded by mutex
  std::size_t staged = 0;    // guarded by mutex: staged and not yet committed
  BatchTemplates templates;
  BatchSave save;

  unsigned threads = options.threads != 0 ? options.threads : std::thread::hardware_concurrency();
  threads = static_cast<unsigned>(
      std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(jobs.size(), 1)));
  {
    std::vector<std::jthread> workers;
    for (unsigned i = 0; i < threads; ++i) {
      workers.emplace_back([&] {
        TListing made;
        for (std::size_t index = next++; index < jobs.size(); index = next++) {
          bool isStaged = false;
          BatchSave::Page stagedPage;
          PageOutcome outcome = jobs.size() == 1
                                    ? BuildPageFile(jobs[index], isKnown, options.stop)
                                    : BuildBatchPage(index, jobs[index], templates, save, isKnown,
                                                     options.stop, made, isStaged, stagedPage);
          const std::lock_guard lock(mutex);
          outcomes[index] = std::move(outcome);
          final[index] = isStaged ? 0 : 1;
          if (isStaged) {
            // Added only now, with its outcome in place, so that Commit settles a known outcome.
            save.Add(std::move(stagedPage));
            ++staged;
          }
          // The pages are told about at every tick; a full group and the end are worth a wake-up.
          if (++finished == jobs.size() || (isStaged && staged % kPagesPlacedTogether == 0)) {
            wakeUp.notify_one();
          }
        }
      });
    }
    // Whether the names of the pages put in place are all on disk.
    bool namesFlushed = true;
    // Puts the staged pages in place, or drops them after a stop; their outcomes become final.
    // The names of a group reach the disk with the flush of the next; once every page is done, or
    // after a stop, they are flushed before the last pages are told about.
    const auto settle = [&](std::unique_lock<std::mutex>& lock) {
      staged = 0;
      const bool last = finished == jobs.size() || options.stop.stop_requested();
      lock.unlock();
      std::vector<BatchSave::Placed> placed;
      if (options.stop.stop_requested()) {
        save.Discard();
      } else {
        placed = save.Commit();
      }
      if (last) {
        save.FlushNames();
      }
      lock.lock();
      namesFlushed = last;
      for (const BatchSave::Placed& page : placed) {
        if (!page.error.empty()) {
          outcomes[page.key].status = PageOutcome::Status::kFailed;
          outcomes[page.key].error = page.error;
          outcomes[page.key].findings.clear();
        }
        final[page.key] = 1;
      }
      // Staged pages dropped by a stop were not built.
      for (std::size_t index = 0; index < jobs.size(); ++index) {
        if (final[index] == 0 && outcomes[index].status == PageOutcome::Status::kBuilt &&
            options.stop.stop_requested()) {
          outcomes[index].status = PageOutcome::Status::kCancelled;
          outcomes[index].findings.clear();
          final[index] = 1;
        }
      }
    };
    // Tells about the pages in order as they are done.
    std::size_t told = 0;
    std::unique_lock lock(mutex);
    while (told < jobs.size()) {
      wakeUp.wait_for(lock, std::chrono::milliseconds(options.tickMs),
                      [&] { return finished == jobs.size() || staged >= kPagesPlacedTogether; });
      const bool ending = finished == jobs.size() || options.stop.stop_requested();
      if (staged >= kPagesPlacedTogether || (ending && (staged > 0 || !namesFlushed))) {
        settle(lock);
      }
      while (told < jobs.size() && final[told] != 0) {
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
