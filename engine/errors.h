#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace bidquill {

// An error whose what() is written for the seller and is shown as it stands, without a final
// full stop (the general error display adds it): a file that cannot be opened, created or
// written, a page that would grow too large, a list that refuses an entry. Every other error's
// text is meant for no one outside the program.
class SellerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text being expanded would, at some step of the passes, grow past `limit` bytes.
class PageTooLargeError : public SellerError {
 public:
  explicit PageTooLargeError(std::size_t limit)
      : SellerError("The page would grow larger than " + SizeText(limit) +
                    " while its tokens are filled in") {}

 private:
  static std::string SizeText(std::size_t bytes) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB"
                             : std::to_string(bytes) + " bytes";
  }
};

// The caller asked the build to stop before it was done.
class BuildCancelled : public std::runtime_error {
 public:
  BuildCancelled() : std::runtime_error("The page build was cancelled") {}
};

}  // namespace bidquill
