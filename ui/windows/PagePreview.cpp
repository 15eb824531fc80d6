/*
 * Remembers the outcome of the latest page build and, on request, hands the saved file to the
 * desktop's handler; a state in which that file could not show this page ends in a SellerError.
 */
#include "ui/windows/PagePreview.h"

#include <string>

#include <QDesktopServices>
#include <QUrl>

#include "app/ErrorDisplay.h"
#include "app/TextConversion.h"
#include "files/os_files.h"

namespace bidquill {

void PagePreview::Built(const std::filesystem::path& file, bool saved) {
  last_ = LastBuild{file, saved};
}

void PagePreview::Open() const {
  if (!last_) {
    throw SellerError("No page has been built yet, so there is none to open in the browser");
  }
  // Tested before `saved`, so the seller reads about the folder and not a message that quotes an
  // unknown path.
  if (last_->file.empty()) {
    throw SellerError(
        "The program's folder, where the page is saved, cannot be found, so the page cannot be "
        "opened in the browser");
  }
  const std::string shown = os::PathText(os::AbsolutePath(last_->file));
  if (!last_->saved) {
    throw SellerError("The page last built was not saved as \"" + shown +
                      "\", so it cannot be opened in the browser");
  }
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(SystemText(shown)))) {
    throw SellerError("No browser could be started to show \"" + shown + "\"");
  }
}

}  // namespace bidquill
