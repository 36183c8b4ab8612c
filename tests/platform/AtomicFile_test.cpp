#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/common/TestEnvironment.h"
#include "tests/common/Unprivileged.h"

using zorvik::platform::AtomicWriteErrorText;
using zorvik::platform::WriteFileAtomically;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AtomicFileTest, ReplacesContentKeepsModeAndLeavesNoTemporaryFile) {
  zorvik::test::TTestFolder dir("atomic");
  const fs::path file = dir.Path() / "data.xml";
  std::ofstream(file) << "old content that is longer";
  ::chmod(file.c_str(), 0640);

  ASSERT_TRUE(WriteFileAtomically(file.string(), "new"));
  EXPECT_EQ(ReadAll(file), "new");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(AtomicFileTest, AFailedWriteLeavesNothingBehind) {
  zorvik::test::TTestFolder dir("atomic");
  int err = 0;
  EXPECT_FALSE(WriteFileAtomically((dir.Path() / "missing" / "f.txt").string(), "x", &err));
  EXPECT_EQ(err, ENOENT);
  // The destination is a folder: the rename fails and the temporary file goes.
  fs::create_directory(dir.Path() / "sub");
  std::ofstream(dir.Path() / "sub" / "keep") << "k";
  EXPECT_FALSE(WriteFileAtomically((dir.Path() / "sub").string(), "x", &err));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
  EXPECT_EQ(ReadAll(dir.Path() / "sub" / "keep"), "k");
}

std::vector<std::string> Entries(const fs::path& Dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(Dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A file the user protected is not replaced, even by a user who could
// replace it (root, or the owner of the folder).
TEST(AtomicFileTest, AWriteProtectedFileIsRefused) {
  zorvik::test::TTestFolder dir("atomic");
  const fs::path file = dir.Path() / "data.xzvk";
  std::ofstream(file) << "kept";
  ::chmod(file.c_str(), 0444);
  int err = 0;
  EXPECT_FALSE(WriteFileAtomically(file.string(), "new", &err));
  EXPECT_EQ(err, EACCES);
  EXPECT_EQ(AtomicWriteErrorText(file.string(), err), "The file is write-protected.");
  EXPECT_EQ(ReadAll(file), "kept");
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"data.xzvk"});
  // Another error keeps the system's text.
  EXPECT_EQ(AtomicWriteErrorText((dir.Path() / "none").string(), ENOENT),
            "No such file or directory");
}

// Another user's file in a folder everyone may write: the folder would
// allow the rename, the file's permissions forbid the save.
TEST(AtomicFileTest, AFileOfAnotherUserIsRefusedInAWritableFolder) {
  zorvik::test::TSharedFolder dir;
  ASSERT_FALSE(dir.Path().empty());
  const fs::path file = dir.Path() / "theirs.xzvk";
  std::ofstream(file) << "theirs";
  ::chmod(file.c_str(), 0644);
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to own a file of another user";
  const int result = zorvik::test::RunUnprivileged([&] {
    int err = 0;
    if (WriteFileAtomically(file.string(), "mine", &err)) return 1;
    return AtomicWriteErrorText(file.string(), err) == "The file is write-protected." ? 0 : 2;
  });
  if (result == zorvik::test::kNotRunUnprivileged) GTEST_SKIP() << "privileges cannot be dropped";
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadAll(file), "theirs");
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"theirs.xzvk"});
}

TEST(AtomicFileTest, ASymbolicLinkIsWrittenThrough) {
  zorvik::test::TTestFolder dir("atomic");
  fs::create_directory(dir.Path() / "data");
  fs::create_directory(dir.Path() / "links");
  const fs::path target = dir.Path() / "data" / "run.xzvk";
  std::ofstream(target) << "old";
  ::chmod(target.c_str(), 0640);
  fs::create_symlink("../data/run.xzvk", dir.Path() / "links" / "run.xzvk");
  fs::create_symlink("run.xzvk", dir.Path() / "links" / "again.xzvk");  // a chain of two

  ASSERT_TRUE(WriteFileAtomically((dir.Path() / "links" / "again.xzvk").string(), "new"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "links" / "run.xzvk"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "links" / "again.xzvk"));
  EXPECT_EQ(ReadAll(target), "new");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Entries(dir.Path() / "data"), std::vector<std::string>{"run.xzvk"});
  EXPECT_EQ(Entries(dir.Path() / "links"), (std::vector<std::string>{"again.xzvk", "run.xzvk"}));

  // A dangling link creates the file it names.
  fs::create_symlink("../data/fresh.xzvk", dir.Path() / "links" / "fresh.xzvk");
  ASSERT_TRUE(WriteFileAtomically((dir.Path() / "links" / "fresh.xzvk").string(), "fresh"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "links" / "fresh.xzvk"));
  EXPECT_EQ(ReadAll(dir.Path() / "data" / "fresh.xzvk"), "fresh");
}

// Saves killed at different moments: the file is always one whole version,
// and what a killed save left is gone after the next save into the folder.
TEST(AtomicFileTest, ASaveKilledAtAnyMomentLeavesTheFileWhole) {
  zorvik::test::TTestFolder dir("atomic");
  const fs::path file = dir.Path() / "data.xzvk";
  const std::string a(64 * 1024, 'a'), b(64 * 1024, 'b');
  ASSERT_TRUE(WriteFileAtomically(file.string(), a));
  int leftBehind = 0;
  for (int kill = 0; kill < 80; ++kill) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      for (int n = 0;; ++n) {
        WriteFileAtomically(file.string(), n % 2 ? a : b);
        const char c = 1;
        if (::write(ready[1], &c, 1) != 1) ::_exit(1);
      }
    }
    ::close(ready[1]);
    // Let the child complete a few saves (0 to 3), then kill it in the next.
    for (int n = 0; n < kill % 4; ++n) {
      char c;
      ASSERT_EQ(::read(ready[0], &c, 1), 1);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(ready[0]);

    const std::string content = ReadAll(file);
    ASSERT_TRUE(content == a || content == b) << "kill " << kill << ": " << content.size();
    // Anything else belongs to the killed save and names its process.
    for (const std::string& name : Entries(dir.Path())) {
      if (name == "data.xzvk") continue;
      ++leftBehind;
      EXPECT_EQ(name.rfind(".zvktmp-" + std::to_string(child) + "-", 0), 0u) << name;
    }
    ASSERT_TRUE(WriteFileAtomically(file.string(), content));
    ASSERT_EQ(Entries(dir.Path()), std::vector<std::string>{"data.xzvk"}) << "kill " << kill;
  }
  // With anonymous temporary files a name exists only between link and rename.
  RecordProperty("TemporariesLeftByKills", leftBehind);
}

// Where no anonymous file can be made, a killed save leaves its named
// temporary file; the next save removes those of ended processes only.
TEST(AtomicFileTest, TheNextSaveRemovesTemporariesOfEndedProcesses) {
  zorvik::test::TTestFolder dir("atomic");
  const pid_t ended = ::fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const std::string stale = ".zvktmp-" + std::to_string(ended) + "-Qx81aB";
  const std::string live = ".zvktmp-" + std::to_string(::getpid()) + "-Rt20cD";
  for (const std::string& name : {stale, live, std::string(".zvktmp-notapid")})
    std::ofstream(dir.Path() / name) << "partial";
  ASSERT_TRUE(WriteFileAtomically((dir.Path() / "data.xzvk").string(), "new"));
  EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{live, ".zvktmp-notapid", "data.xzvk"}));
}

}  // namespace
