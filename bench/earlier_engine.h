#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/listing.h"

namespace bidquill::bench {

// The expansion engine of commit 92c49c8, the last one before the pass-by-pass engine, with one
// listing, converted to that commit's record once so that expanding costs what it did then.
class EarlierEngine {
 public:
  static constexpr const char* kCommit = "92c49c8";

  explicit EarlierEngine(const TListing& listing);
  ~EarlierEngine();

  // Expands `text` as that commit's program did (with its default size limit).
  std::string Expand(std::string_view text) const;

 private:
  struct Listing;
  std::unique_ptr<const Listing> listing_;
};

}  // namespace bidquill::bench
