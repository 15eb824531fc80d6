#pragma once

// Facts about the system the tests run on, found without the code under test, so that one test
// can state what it expects on POSIX systems and on Windows alike.

#include <filesystem>
#include <string>

namespace bidquill::testing {

// The failures the tests provoke, named by what is wrong rather than by an error code.
enum class Fault {
  kNoSuchFile,      // the file is missing
  kNoSuchFolder,    // a folder on the way to the file is missing
  kFolderInTheWay,  // a folder stands where the file is to be written
  kReadOnly,        // the file may not be written
  kFileForFolder,   // a file stands where a folder on the way should be
  kInUse,           // another process holds the file (a lock, or a share mode that excludes us)
};

// The system's reason text for the fault, as the seller's messages show it: without trailing
// blanks and full stops.
std::string ReasonFor(Fault fault);

// The folder of the running test program.
std::filesystem::path TestProgramFolder();

}  // namespace bidquill::testing
