/*
 * Gives tests a private folder, byte-exact file helpers and a temporary change of the current
 * directory. Both classes undo their work in the destructor and use error codes there, because a
 * throw from a destructor would end the program. A CurrentDirectory inside a TempFolder should be
 * declared after it, so that the process leaves the folder before it is removed.
 */
#include "support/temp_folder.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace bidquill::testing {

TempFolder::TempFolder() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto candidate = std::filesystem::temp_directory_path() /
                           ("bidquill-test-" + std::to_string(random() % 1000000000ull));
    std::error_code error;
    // True only when this call made the folder: a name already taken gives false and leads to
    // another try, so two runs never share one.
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder() {
  namespace fs = std::filesystem;
  std::error_code error;
  // Give back the access a test may have taken away, so that everything can be removed: a
  // folder must be writable to lose its entries, and Windows deletes no read-only file.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
  // Each folder gets its access back before increment steps into it; the other way round, a locked
  // folder could not be listed.
  for (fs::recursive_directory_iterator entry(path_, error), end; !error && entry != end;
       entry.increment(error)) {
    std::error_code ignored;
    const auto added = entry->is_directory(ignored) ? fs::perms::owner_all : fs::perms::owner_write;
    // With nofollow, a link in the folder does not change the permissions of a target outside it.
    fs::permissions(entry->path(), added, fs::perm_options::add | fs::perm_options::nofollow,
                    ignored);
  }
  fs::remove_all(path_, error);
}

std::filesystem::path TempFolder::WriteFile(const std::string& name,
                                            const std::string& bytes) const {
  const auto file = path_ / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    throw std::runtime_error("cannot write " + file.string());
  }
  return file;
}

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  // A file that cannot be opened gives an empty string, the same as an empty file.
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no set order, so sorting makes results comparable.
  std::sort(names.begin(), names.end());
  return names;
}

CurrentDirectory::CurrentDirectory(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
  // The old directory is already stored; if this throws, the current directory is unchanged.
  std::filesystem::current_path(folder);
}

CurrentDirectory::~CurrentDirectory() {
  std::error_code error;
  std::filesystem::current_path(previous_, error);
}

}  // namespace bidquill::testing
