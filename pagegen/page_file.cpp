/*
 * Saves the finished page through os::ReplaceFileContents and turns each reported failure into an
 * exception, so a normal return means that no step failed.
 */
#include "pagegen/page_file.h"

#include <utility>

#include "pagegen/file_error.h"
#include "pagegen/os_files.h"

namespace bidquill {

void WritePageFile(const std::filesystem::path& file, std::string_view page, std::stop_token stop) {
  const auto status = os::ReplaceFileContents(file, page, std::move(stop));
  switch (status.failed) {
    case os::WriteStep::kNone:
      return;
    case os::WriteStep::kCreate:
      // The absolute path shows which folder a relative name was resolved against.
      throw FileError("Cannot create file \"" + os::PathText(os::AbsolutePath(file)) + "\". " +
                      status.reason);
    case os::WriteStep::kWrite:
      throw FileError("Stream write error");
    case os::WriteStep::kStopped:
      throw BuildCancelled();
  }
}

}  // namespace bidquill
