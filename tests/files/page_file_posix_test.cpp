// Page file writing where POSIX decides: permissions, symbolic links, a size limit.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "files/page_file.h"
#include "support/file_error_of.h"
#include "support/temp_folder.h"

namespace bidquill {
namespace {

using testing::FileErrorOf;
using testing::FolderEntries;
using testing::ReadBytes;
using testing::TempFolder;

using Names = std::vector<std::string>;

// Follows symbolic links and drops the file type bits, keeping permissions, setuid, setgid and
// sticky. A failed stat records a test failure and gives 0.
mode_t ModeOf(const std::filesystem::path& file) {
  struct stat info {};
  EXPECT_EQ(::stat(file.c_str(), &info), 0);
  return info.st_mode & 07777;
}

// Sets the process's umask for the object's lifetime.
class Umask {
 public:
  // umask can only be read by setting it, so the call that installs the new mask also yields the
  // one to restore.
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
  // The limit is lowered in a child because it binds the whole process, and an unprivileged
  // process cannot raise its hard limit again.
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{limit, limit};
    const std::string message = ::setrlimit(RLIMIT_FSIZE, &small) == 0
                                    ? FileErrorOf([&] { WritePageFile(file, page); })
                                    : "(setrlimit failed)";
    // A failed or short write gives exit status 1, which the parent turns into a test failure.
    // _exit keeps the child from running the rest of the tests or the destructors copied from the
    // parent.
    const bool sent =
        ::write(report[1], message.data(), message.size()) == static_cast<ssize_t>(message.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(report[1]);
  std::string message;
  char buffer[256];
  ssize_t got;
  // Ends when no write end is open, which is why the parent closes its own first. Reading before
  // waitpid keeps a child with a full pipe from blocking forever.
  while ((got = ::read(report[0], buffer, sizeof buffer)) > 0) {
    message.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(report[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return message;
}

TEST(PageFileTest, NewFileGetsTheUsualMode) {
  const TempFolder folder;
  // 0666 without the bits in 027 leaves 0640.
  const Umask mask(027);
  WritePageFile(folder / "lotvane.html", "page");
  EXPECT_EQ(ModeOf(folder / "lotvane.html"), 0640u);
}

TEST(PageFileTest, ReplacementKeepsTheOldPagesMode) {
  const TempFolder folder;
  const auto file = folder.WriteFile("lotvane.html", "old page");
  // An unusual mode, which a newly created file would hardly get from the umask by chance.
  std::filesystem::permissions(file, std::filesystem::perms(0604));
  WritePageFile(file, "new page");
  EXPECT_EQ(ReadBytes(file), "new page");
  EXPECT_EQ(ModeOf(file), 0604u);
}

TEST(PageFileTest, LinkAtThePageIsKeptAndTheFileItNamesIsReplaced) {
  const TempFolder folder;
  const auto real = folder.WriteFile("real.html", "old page");
  // The relative target is resolved from the link's own folder, not the current directory.
  std::filesystem::create_symlink("real.html", folder / "lotvane.html");
  WritePageFile(folder / "lotvane.html", "new page");
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "lotvane.html"));
  EXPECT_EQ(ReadBytes(real), "new page");
  EXPECT_EQ(FolderEntries(folder.path()), (Names{"lotvane.html", "real.html"}));
}

TEST(PageFileTest, WriteFailingPartWayLeavesPreviousStateAndNoTemporaryFile) {
  // Far more than the 4096 bytes allowed below, so the write starts and then fails.
  const std::string page(100000, 'p');
  for (const bool hadPage : {true, false}) {
    SCOPED_TRACE(hadPage ? "previous page present" : "no previous page");
    const TempFolder folder;
    if (hadPage) {
      folder.WriteFile("lotvane.html", "previous page");
    }
    // Lists just lotvane.html or nothing, so a leftover temporary file would show up as a
    // difference.
    const auto before = FolderEntries(folder.path());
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
