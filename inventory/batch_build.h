#pragma once

// Building many pages in one go, as "Build Page" builds one: on all cores, each page checked,
// each saved as safely as the page of the window.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "check/page_check.h"
#include "check/page_encoding.h"
#include "engine/listing.h"

namespace bidquill {

// One page to build.
struct PageJob {
  // A page of the caller's listing, which must stay while the page is built.
  PageJob(const TListing* listing, std::filesystem::path file)
      : listing(listing), file(std::move(file)) {}
  // A page whose listing `fill` puts into a listing of the thread that builds the page, in place
  // of the values of the page that thread built before (a table's Fill, say).
  PageJob(std::filesystem::path file, std::function<void(TListing& listing)> fill)
      : file(std::move(file)), fill(std::move(fill)) {}

  const TListing* listing = nullptr;
  std::filesystem::path file;  // where the page is saved
  std::function<void(TListing& listing)> fill;
};

// What became of one page.
struct PageOutcome {
  enum class Status {
    kBuilt,      // made and saved
    kFailed,     // not saved: `error` says why; a page already in `file` is kept
    kCancelled,  // a stop came first; a page already in `file` is kept
  };
  Status status = Status::kCancelled;
  std::vector<Finding> findings;  // the page check's, when it was made
  std::string error;              // the seller's message, without a final full stop
};

// Makes one page from the listing exactly as "Build Page" does (the same template check, reading
// and expansion, so the same bytes), checks it as the window does, and saves it as `file` with
// the window's safe save. Never throws for a failure of the page: that is the outcome.
PageOutcome BuildPageFile(const PageJob& job, const EncodingKnown& isKnown,
                          std::stop_token stop = {});

struct BatchOptions {
  // How many pages are built at once; 0: one per core.
  unsigned threads = 0;
  // A stop ends the batch within a page's time: pages begun are ended with nothing half saved,
  // and the rest are not begun (their outcomes say kCancelled).
  std::stop_token stop;
  // Told about each page once it is done, in the order of the jobs, on the thread that called
  // BuildPages.
  std::function<void(std::size_t index, const PageOutcome& outcome)> pageDone;
  // Called on the thread that called BuildPages about every `tickMs` while pages are being built
  // (a progress bar, a look for Ctrl+C).
  std::function<void()> tick;
  int tickMs = 100;
};

// How many staged pages BuildPages flushes and puts in place together: enough to share the
// flush, few enough that pages keep appearing while a large batch runs.
inline constexpr std::size_t kPagesPlacedTogether = 512;

// Builds the pages of the jobs with BuildPageFile, several at a time. Returns their outcomes, in
// the order of the jobs.
std::vector<PageOutcome> BuildPages(const std::vector<PageJob>& jobs, const EncodingKnown& isKnown,
                                    const BatchOptions& options);

}  // namespace bidquill
