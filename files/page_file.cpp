/*
 * Saves a page through os::ReplaceFileContents and turns the step that failed into an exception,
 * so a normal return means the new page is in place.
 */
#include "files/page_file.h"

#include <utility>

#include "engine/errors.h"
#include "files/file_error.h"
#include "files/os_files.h"

namespace bidquill {

void WritePageFile(const std::filesystem::path& file, std::string_view page, std::stop_token stop) {
  const auto status = os::ReplaceFileContents(file, page, std::move(stop));
  switch (status.failed) {
    case os::WriteStep::kNone:
      return;
    case os::WriteStep::kCreate:
      throw FileFailure(FileAction::kCreate, file, status.reason);
    case os::WriteStep::kWrite:
      // Unlike kCreate, this drops status.reason: a full disk and a failed flush give the same
      // text.
      throw FileError("Stream write error");
    case os::WriteStep::kStopped:
      throw BuildCancelled();
  }
}

}  // namespace bidquill
