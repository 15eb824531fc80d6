#pragma once

#include <string>

#include "files/file_error.h"

namespace bidquill::testing {

// The message of the FileError that action throws, or "(no error)" when it throws none.
template <typename Action>
std::string FileErrorOf(Action&& action) {
  try {
    action();
  } catch (const FileError& error) {
    return error.what();
  }
  return "(no error)";
}

}  // namespace bidquill::testing
