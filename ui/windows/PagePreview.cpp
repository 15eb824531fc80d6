#include "ui/windows/PagePreview.h"

#include <cstring>
#include <string>
#include <system_error>

#include <QDesktopServices>
#include <QUrl>

#include "app/ErrorDisplay.h"
#include "app/TextConversion.h"
#include "files/os_files.h"
#include "run/page_build.h"

namespace bidquill {
namespace {

// The page file as the build names it.
std::filesystem::path PageFile(const std::filesystem::path& outputFolder) {
  std::filesystem::path folder = outputFolder;
  if (folder.empty()) {
    const os::Status status = os::ExecutableFolder(folder);
    if (!status.ok) {
      throw SellerError("The program's folder, where the page is saved, cannot be found. " +
                        status.reason);
    }
  }
  return folder / kPageFileName;
}

}  // namespace

std::optional<std::uint64_t> Fingerprint(std::string_view bytes, std::stop_token stop) {
  // Eight bytes at a time, each word mixed in by a multiply and a rotation.
  constexpr std::uint64_t kMultiplier = 0x9E37'79B9'7F4A'7C15u;
  constexpr std::size_t kStopEvery = std::size_t{1} << 20;
  std::uint64_t hash = bytes.size() * kMultiplier;
  std::size_t at = 0;
  for (; bytes.size() - at >= 8; at += 8) {
    if (at % kStopEvery == 0 && stop.stop_requested()) {
      return std::nullopt;
    }
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, 8);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  for (; at < bytes.size(); ++at) {
    hash = (hash ^ static_cast<unsigned char>(bytes[at])) * kMultiplier;
  }
  return hash ^ (hash >> 32);
}

void PagePreview::Remember(std::shared_ptr<const std::string> page,
                           const std::filesystem::path& outputFolder) {
  built_ = true;
  size_ = page->size();
  outputFolder_ = outputFolder;
  // The fingerprint of the page before is no longer wanted: its thread stops within a megabyte.
  fingerprint_ = std::make_shared<Fingerprinting>();
  Fingerprinting* const taking = fingerprint_.get();
  taking->thread = std::jthread([taking, page = std::move(page)](std::stop_token stop) mutable {
    taking->value = Fingerprint(*page, stop).value_or(0);
    page.reset();
  });
}

void PagePreview::Open() const {
  if (!built_) {
    throw SellerError("No page has been built yet, so there is none to open in the browser");
  }
  const std::filesystem::path file = PageFile(outputFolder_);
  const std::string shown = os::PathText(os::AbsolutePath(file));
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (fingerprint_->thread.joinable()) {
    fingerprint_->thread.join();
  }
  std::string bytes;
  if (error || size != size_ || !os::ReadWholeFile(file, bytes).ok ||
      Fingerprint(bytes) != fingerprint_->value) {
    throw SellerError("The page last built was not saved as \"" + shown +
                      "\", so it cannot be opened in the browser");
  }
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(SystemText(shown)))) {
    throw SellerError("No browser could be started to show \"" + shown + "\"");
  }
}

}  // namespace bidquill
