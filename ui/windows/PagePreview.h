#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace bidquill {

// Opens the saved page in the default browser, but only when the file holds the page last built:
// a failed save leaves an older page there, or none, and showing that would mislead.
class PagePreview {
 public:
  // The page just built, to be saved as the page file in `outputFolder` (empty: beside the
  // program). Only its size and a fingerprint are kept.
  void Remember(std::string_view page, const std::filesystem::path& outputFolder);

  // Opens the page file through the desktop's default handler (a browser). Throws SellerError,
  // which the general error display shows, when no page was built yet, when the file does not
  // hold the page last built (its save failed), or when nothing could be started to show it.
  void Open() const;

 private:
  bool built_ = false;
  std::size_t size_ = 0;
  std::uint64_t fingerprint_ = 0;
  std::filesystem::path outputFolder_;
};

// A 64-bit fingerprint of the bytes, quick to take for pages of many megabytes.
std::uint64_t Fingerprint(std::string_view bytes);

}  // namespace bidquill
