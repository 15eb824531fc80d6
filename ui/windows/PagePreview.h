#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

namespace bidquill {

// Opens the saved page in the default browser, but only when the file holds the page last built:
// a failed save leaves an older page there, or none, and showing that would mislead.
class PagePreview {
 public:
  // The page just built, to be saved as the page file in `outputFolder` (empty: beside the
  // program). Only its size and a fingerprint are kept; the fingerprint is taken on a thread of
  // its own, since a page of a gigabyte takes a while, which then lets the page go.
  void Remember(std::shared_ptr<const std::string> page, const std::filesystem::path& outputFolder);

  // Opens the page file through the desktop's default handler (a browser), once the fingerprint
  // is taken. Throws SellerError, which the general error display shows, when no page was built
  // yet, when the file does not hold the page last built (its save failed), or when nothing could
  // be started to show it.
  void Open() const;

 private:
  // The fingerprint being taken; its thread is stopped and joined when it goes.
  struct Fingerprinting {
    std::uint64_t value = 0;
    std::jthread thread;
  };

  bool built_ = false;
  std::size_t size_ = 0;
  std::shared_ptr<Fingerprinting> fingerprint_;
  std::filesystem::path outputFolder_;
};

// A 64-bit fingerprint of the bytes, quick to take for pages of many megabytes. Looks at the
// stop request every megabyte: nothing once it is requested.
std::optional<std::uint64_t> Fingerprint(std::string_view bytes, std::stop_token stop = {});

}  // namespace bidquill
