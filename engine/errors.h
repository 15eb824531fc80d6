#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace bidquill {

// The errors the expansion raises. what() is the message shown to the seller, without a
// final full stop (the general error display adds it).

// The text being expanded would, at some step of the passes, grow past `limit` bytes.
class PageTooLargeError : public std::runtime_error {
 public:
  explicit PageTooLargeError(std::size_t limit)
      : std::runtime_error("The page would grow larger than " + SizeText(limit) +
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
