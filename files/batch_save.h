#pragma once

// Saving the pages of a batch as safely as WritePageFile saves one page, with the flushing to
// disk shared among many pages: each new page is written to a file of its own that has no page's
// name yet, a group of them is flushed to disk in one go, and only then does each get its name
// (and the folder is flushed once). Whatever fails or is stopped before that, a page is whole
// under its name or not there at all, and no temporary file is left behind.
//
// On Linux the waiting page is a file without any name (O_TMPFILE), which even a crash of the
// process cannot leave behind; elsewhere, and where the file system offers no such file, it is a
// hidden temporary file beside its place. The folders are opened once, and every file is made and
// named relative to its folder, so that no call walks the whole path again. In a folder that held
// nothing when the batch began, a page's name is not looked up before the page is made: the
// link that names a page without a name fails when the name is taken, and the page is then saved
// as below.
//
// An old page of the same name is replaced in the same way: the new page takes over its owner and
// permissions, and a rename puts it in the old one's place after the flush. What else stands
// under a page's name (a link, a folder, a read-only file) goes to WritePageFile at once, which
// follows the link and refuses the rest; so does every page where the system offers no shared
// flush (Windows).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace bidquill {

class BatchSave {
 public:
  BatchSave() = default;
  // Drops the pages not yet put in place and closes the folders.
  ~BatchSave();
  BatchSave(const BatchSave&) = delete;
  BatchSave& operator=(const BatchSave&) = delete;

  // A page written to its waiting file, to be added to the group of the next Commit.
  struct Page {
    std::size_t key = 0;  // names the page in Commit's outcomes
    std::filesystem::path file;
    std::intptr_t folder = -1;   // the open folder of `file`
    std::intptr_t unnamed = -1;  // the open waiting file when it has no name, else -1
    std::string temporary;       // the waiting file's name in the folder when it has one
    bool replaces = false;       // an old page stands under the name, to be replaced
  };

  // Saves the page as `file` and returns false, or writes it to a waiting file and returns true,
  // with `staged` to be handed to Add. Throws FileError as WritePageFile does, and BuildCancelled
  // for a stop. Safe to call from several threads at once.
  bool Stage(std::size_t key, const std::filesystem::path& file, std::string_view page,
             std::stop_token stop, Page& staged);

  // Adds a staged page to the group of the next Commit.
  void Add(Page page);

  struct Placed {
    std::size_t key = 0;
    std::string error;  // empty when the page is in place
  };
  // Flushes the staged pages to disk and puts each in its place. A page that cannot be flushed is
  // not put in place. The new names reach the disk with the flush of the next Commit, which
  // writes them along with its pages, or with FlushNames: a name not yet on disk can only be
  // lost, never name half a page. Called from one thread at a time.
  std::vector<Placed> Commit();
  // Flushes the names the Commits gave to disk (after the last Commit of a batch).
  void FlushNames();

  // Drops the staged pages' waiting files; their places are left as they were.
  void Discard();

 private:
  struct OpenFolder {
    std::intptr_t descriptor = -1;  // -1 when it cannot be opened
    bool heldNothing = false;       // when it was opened
  };
  // The folder, opened on first use.
  OpenFolder Folder(const std::filesystem::path& folder);

  std::mutex mutex_;
  std::vector<Page> staged_;
  std::map<std::filesystem::path, OpenFolder> folders_;
  std::set<std::intptr_t> unflushedNames_;  // folders given names that are not yet on disk
};

}  // namespace bidquill
