/*
 * Checks what WritePageFile leaves on disk: the exact bytes, the file's mode, links kept in place,
 * and the previous state after a failure. WriteErrorOf turns a thrown FileError into text so that
 * expectations compare strings, and WriteErrorWithFileSizeLimit does the same for a write made in
 * a child process. The failure tests list the folder before and after, which would reveal a
 * forgotten temporary file.
 */
#include "pagegen/page_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pagegen/file_error.h"
#include "support/temp_folder.h"

namespace bidquill {
namespace {

using testing::CurrentDirectory;
using testing::FolderEntries;
using testing::ReadBytes;
using testing::TempFolder;

using namespace std::string_literals;
using Names = std::vector<std::string>;

// Returns a fixed text when nothing is thrown, so an unexpected success shows up as a mismatch.
// Exceptions of other types pass through.
std::string WriteErrorOf(const std::filesystem::path& file, std::string_view page) {
  try {
    WritePageFile(file, page);
  } catch (const FileError& error) {
    return error.what();
  }
  return "(no error)";
}

mode_t ModeOf(const std::filesystem::path& file) {
  struct stat info {};
  EXPECT_EQ(::stat(file.c_str(), &info), 0);
  // Drops the file type and keeps the permission, set-id and sticky bits. stat follows links, so a
  // link gives the mode of its target.
  return info.st_mode & 07777;
}

// Sets the process's umask for the object's lifetime.
class Umask {
 public:
  // umask returns the old mask while setting the new one. The mask belongs to the whole process,
  // so it has to be put back for the tests that follow.
  explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
  ~Umask() { ::umask(previous_); }

 private:
  mode_t previous_;
};

// Runs the write in a child process whose files may grow to at most `limit` bytes (exceeding
// it fails the write with EFBIG instead of killing the process), and returns what it reported.
std::string WriteErrorWithFileSizeLimit(const std::filesystem::path& file, std::string_view page,
                                        rlim_t limit) {
  int report[2];
  if (::pipe(report) != 0) {
    return "(pipe failed)";
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    std::signal(SIGXFSZ, SIG_IGN);
    // The hard limit is lowered too, which an ordinary process cannot undo; this is why the write
    // runs in a child and not in the test program itself.
    const rlimit small{limit, limit};
    const std::string message =
        ::setrlimit(RLIMIT_FSIZE, &small) == 0 ? WriteErrorOf(file, page) : "(setrlimit failed)";
    // A partly written message counts as a failure and shows in the exit status. The child leaves
    // through _exit, so it does not run the exit handlers and static destructors it shares with
    // the test program.
    const bool sent =
        ::write(report[1], message.data(), message.size()) == static_cast<ssize_t>(message.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(report[1]);
  std::string message;
  char buffer[256];
  ssize_t got;
  // read returns 0 only when no writing end is open any more, so the parent had to close its own
  // first or it would wait forever. Reading before waitpid also keeps the child from blocking on a
  // full pipe.
  while ((got = ::read(report[0], buffer, sizeof buffer)) > 0) {
    message.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(report[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Also catches a child killed by a signal, which would otherwise just look like a short message.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return message;
}

TEST(PageFileTest, NewFileHoldsExactlyThePageWithTheUsualMode) {
  const TempFolder folder;
  const Umask mask(027);
  // The bytes are not valid UTF-8, so any conversion on the way to disk would change them.
  const std::string page = "<html>\r\n\x82\xA0 caf\xE9\r\n</html>";
  WritePageFile(folder / "lotvane.html", page);
  EXPECT_EQ(ReadBytes(folder / "lotvane.html"), page);
  // 0666 without the bits of 027 is 0640.
  EXPECT_EQ(ModeOf(folder / "lotvane.html"), 0640u);
  EXPECT_EQ(FolderEntries(folder.path()), Names{"lotvane.html"});
}

TEST(PageFileTest, ReplacesLongerOldPageAndKeepsItsMode) {
  const TempFolder folder;
  const auto file = folder.WriteFile("lotvane.html", std::string(100000, 'o'));
  // 0604 is not what a new file gets under the common mask 022, which gives 0644, so the mode must
  // come from the old page.
  std::filesystem::permissions(file, std::filesystem::perms(0604));
  WritePageFile(file, "short");
  EXPECT_EQ(ReadBytes(file), "short");
  EXPECT_EQ(ModeOf(file), 0604u);
  EXPECT_EQ(FolderEntries(folder.path()), Names{"lotvane.html"});
}

TEST(PageFileTest, LinkAtThePageIsKeptAndTheFileItNamesIsReplaced) {
  const TempFolder folder;
  const auto real = folder.WriteFile("real.html", "old page");
  std::filesystem::create_symlink("real.html", folder / "lotvane.html");
  WritePageFile(folder / "lotvane.html", "new page");
  // Renaming a new file over the link would turn it into a plain file and leave real.html with the
  // old text.
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "lotvane.html"));
  EXPECT_EQ(ReadBytes(real), "new page");
  EXPECT_EQ(FolderEntries(folder.path()), (Names{"lotvane.html", "real.html"}));
}

// Each case leaves the folder exactly as it was: no page, no temporary file, the old page kept.
TEST(PageFileTest, PageThatCannotBeCreatedIsReportedWithItsAbsolutePath) {
  struct Case {
    const char* name;
    std::function<void(const TempFolder&)> arrange;
    std::filesystem::path target;  // as given, relative to the folder
    std::filesystem::path shown;   // in the message, relative to the folder
    int reason;
  };
  // In the second case no folder "gone" exists, so "./gone/.." has to be removed from the path by
  // its text alone to give the path shown.
  const Case cases[] = {
      {"a folder stands in its place",
       [](const TempFolder& f) { std::filesystem::create_directory(f / "lotvane.html"); },
       "lotvane.html", "lotvane.html", EISDIR},
      {"output folder missing", [](const TempFolder&) {}, "./gone/../missing/lotvane.html",
       "missing/lotvane.html", ENOENT},
      {"output folder is a file", [](const TempFolder& f) { f.WriteFile("plain", "x"); },
       "plain/lotvane.html", "plain/lotvane.html", ENOTDIR},
      {"existing page is read-only",
       [](const TempFolder& f) {
         // The folder stays writable and would allow a replacement by rename, yet the page's own
         // mode must stop the write.
         std::filesystem::permissions(f.WriteFile("lotvane.html", "old page"),
                                      std::filesystem::perms(0444));
       },
       "lotvane.html", "lotvane.html", EACCES},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    c.arrange(folder);
    // Taken after the case is arranged, so it holds exactly what the failed write has to leave.
    const auto before = FolderEntries(folder.path());
    const bool hadPage = std::filesystem::is_regular_file(folder / "lotvane.html");

    // Makes the relative target resolve inside the folder, while the message must still give the
    // full path.
    const CurrentDirectory inFolder(folder.path());
    EXPECT_EQ(WriteErrorOf(c.target, "new page"), "Cannot create file \"" +
                                                      (folder.path() / c.shown).string() + "\". " +
                                                      std::strerror(c.reason));
    EXPECT_EQ(FolderEntries(folder.path()), before);
    if (hadPage) {
      EXPECT_EQ(ReadBytes(folder / "lotvane.html"), "old page");
    }
  }
}

TEST(PageFileTest, WriteFailingPartWayLeavesPreviousStateAndNoTemporaryFile) {
  const std::string page(100000, 'p');
  for (const bool hadPage : {true, false}) {
    SCOPED_TRACE(hadPage ? "previous page present" : "no previous page");
    const TempFolder folder;
    if (hadPage) {
      folder.WriteFile("lotvane.html", "previous page");
    }
    const auto before = FolderEntries(folder.path());
    // The page has 100,000 bytes and the file may hold 4096, so the write fails after it has
    // begun, when writing straight into the old page would already have destroyed it.
    EXPECT_EQ(WriteErrorWithFileSizeLimit(folder / "lotvane.html", page, 4096),
              "Stream write error");
    EXPECT_EQ(FolderEntries(folder.path()), before);
    if (hadPage) {
      EXPECT_EQ(ReadBytes(folder / "lotvane.html"), "previous page");
    }
  }
}

}  // namespace
}  // namespace bidquill
