#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/common/TestEnvironment.h"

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

}  // namespace
