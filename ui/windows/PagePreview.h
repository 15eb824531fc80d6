#pragma once

#include <filesystem>
#include <optional>

namespace bidquill {

// Opens the saved page in the default browser, but only when the page file holds the page last
// built: a failed save leaves an older page there, or none, and showing that would mislead.
class PagePreview {
 public:
  // The page last built was to be saved as `file` (empty when not even that is known), and
  // `saved` tells whether it was.
  void Built(const std::filesystem::path& file, bool saved);

  // Opens the page file through the desktop's default handler (a browser). Throws SellerError,
  // which the general error display shows, when no page was built yet, when the page last built
  // was not saved, or when nothing could be started to show it.
  void Open() const;

 private:
  struct LastBuild {
    std::filesystem::path file;
    bool saved = false;
  };
  std::optional<LastBuild> last_;
};

}  // namespace bidquill
