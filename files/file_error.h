#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/errors.h"

namespace bidquill {

// A failure to open the template or to create or write the page file.
class FileError : public SellerError {
 public:
  explicit FileError(const std::string& message) : SellerError(message) {}
};

// The two ways a file's failure is worded: `Cannot open file "<absolute path>". <reason>` and
// `Cannot create file "<absolute path>". <reason>`.
enum class FileAction { kOpen, kCreate };

// The error for `path` (made absolute, relative paths from the current directory) and the
// system's reason.
FileError FileFailure(FileAction action, const std::filesystem::path& path,
                      std::string_view reason);

// The same for a file named as it is to be shown, for example one the system could not place in a
// folder (the program's folder unknown).
FileError FileFailureNamed(FileAction action, std::string_view shownName, std::string_view reason);

}  // namespace bidquill
