#pragma once

// Saving the pages of a batch as safely as WritePageFile saves one page, with the flushing to
// disk shared among many pages: each new page goes to a temporary file beside its place, a group
// of them is flushed to disk in one go, and only then is each put in its place (and the folder
// flushed once). Whatever fails or is stopped before that, a page is whole in its place or not
// there at all, and no temporary file is left behind.
//
// A page whose file exists already is saved at once with WritePageFile, which keeps the old
// file's owner and permissions and refuses what it refuses. So does every page where the system
// offers no shared flush (Windows).

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace bidquill {

class BatchSave {
 public:
  BatchSave() = default;
  // Removes the temporary files of pages not yet put in place.
  ~BatchSave();
  BatchSave(const BatchSave&) = delete;
  BatchSave& operator=(const BatchSave&) = delete;

  // A page written to its temporary file, to be added to the group of the next Commit.
  struct Page {
    std::size_t key = 0;  // names the page in Commit's outcomes
    std::filesystem::path temporary;
    std::filesystem::path file;
  };

  // Saves the page as `file` and returns false, or writes it to a temporary file beside `file`
  // and returns true, with `staged` to be handed to Add. Throws FileError as WritePageFile does,
  // and BuildCancelled for a stop. Safe to call from several threads at once.
  bool Stage(std::size_t key, const std::filesystem::path& file, std::string_view page,
             std::stop_token stop, Page& staged);

  // Adds a staged page to the group of the next Commit.
  void Add(Page page);

  // How many pages are staged.
  std::size_t Staged() const;

  struct Placed {
    std::size_t key = 0;
    std::string error;  // empty when the page is in place
  };
  // Flushes the staged pages to disk and puts each in its place. On a failure to flush, no page
  // of the group is put in place.
  std::vector<Placed> Commit();

  // Removes the staged pages' temporary files; their places are left as they were.
  void Discard();

 private:
  mutable std::mutex mutex_;
  std::vector<Page> staged_;
};

}  // namespace bidquill
