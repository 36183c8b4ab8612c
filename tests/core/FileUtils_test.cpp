/*
 * Checks the file helpers: readers of number columns, copying and moving, searches, temporary
 * names and line end conversion. Tests on the fixture class work in a folder of their own, and
 * message boxes go to a recorder instead of the screen. A test calls a helper, then looks at its
 * result, at the files on disk and, where errors matter, at the boxes from Shown. Several tests
 * also count the files left in the folder, so a forgotten temporary file makes them fail.
 */
#include "core/FileUtils.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "core/MessageDlgX.h"
#include "tests/common/TestEnvironment.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string kFixtures = std::string(ZORVIK_FIXTURES_DIR) + "/ascii/";

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The unnamed stream is closed at the end of the statement, so the text is on disk before the
// function under test opens the file.
void WriteText(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Message object whose boxes go to a recording presenter.
class FileUtilsTest : public ::testing::Test {
 protected:
  // The presenter is installed before the message object starts, and TearDown goes in the reverse
  // order. The pointer to Boxes has to be withdrawn there, because Boxes dies with the fixture.
  void SetUp() override {
    zorvik::platform::InstallMessagePresenter(&Boxes);
    MessageDlgXInitialization();
  }
  void TearDown() override {
    MessageDlgXFinalization();
    zorvik::platform::InstallMessagePresenter(nullptr);
  }
  // The boxes shown since the last call, each as title, one blank, text.
  std::vector<std::string> Shown() {
    // Emptying the recorder after each call lets a test check one step at a time without boxes
    // from earlier steps.
    std::vector<std::string> texts;
    for (const auto& b : Boxes.Boxes()) texts.push_back(b.Title + " " + b.Text);
    Boxes.Clear();
    return texts;
  }

  zorvik::platform::RecordingMessagePresenter Boxes;

  zorvik::test::TTestFolder Dir{"files"};
};

// --- ASCII readers -------------------------------------------------------------

TEST_F(FileUtilsTest, HeaderLinesAreSkippedAndTheDataEndAtTheFirstOtherLine) {
  // The -1 tells the elements the reader leaves alone from those it sets to 0; x and y differ in
  // this.
  std::vector<double> x(10, -1), y(10, -1);
  int n = -1;
  EXPECT_TRUE(ReadASCIIFileXY(kFixtures + "header_xy.txt", x, y, n));
  ASSERT_EQ(n, 2);
  EXPECT_EQ(x[0], 1);
  EXPECT_EQ(y[0], 2);
  EXPECT_EQ(x[1], 3);
  EXPECT_EQ(y[1], 4);
  EXPECT_EQ(x[2], -1) << "x keeps its old values past the points";
  EXPECT_EQ(y[2], 0) << "y is cleared past the points";
  EXPECT_TRUE(Shown().empty()) << "the end of data is no error";

  // One column needs no separator.
  std::vector<double> z(10, -1);
  EXPECT_TRUE(ReadASCIIFileY(kFixtures + "header_xy.txt", z, n));
  ASSERT_EQ(n, 2);
  EXPECT_EQ(z[0], 1);
  EXPECT_EQ(z[1], 3);
  // ... so a header of digits only, such as a year, is the first data line.
  EXPECT_TRUE(ReadASCIIFileY(kFixtures + "year_header.txt", z, n));
  ASSERT_EQ(n, 3);
  EXPECT_EQ(z[0], 2026);
  // With two columns the year is a header line.
  EXPECT_TRUE(ReadASCIIFileXY(kFixtures + "year_header.txt", x, y, n));
  ASSERT_EQ(n, 2);
  EXPECT_EQ(x[0], 1);
}

TEST_F(FileUtilsTest, AWordThatIsNoNumberEndsTheData) {
  // The first line that does not convert ends the data for good: in the first case "5 6" would be
  // valid but comes after the bad "2,5", so one point remains. The reader still returns true, even
  // for an empty file; only the count n tells how much was read.
  struct Case {
    std::string text;
    int points;
    double lastX, lastY;
  } cases[] = {
      {"1 2\n1.5e3\t2,5\n5 6\n", 1, 1, 2},        // decimal comma
      {"1.5e3\t2.5\t7\n", 1, 1500, 2.5},          // a further column is ignored
      {"1 2\n3 4\n5\n6 7\n", 2, 3, 4},            // too few columns
      {"1 2\n3 4x\n5 6\n", 1, 1, 2},              // no fixed-syntax number
      {"  -1.0E+02   +2e-1  \n 3 4\n", 2, 3, 4},  // blanks and signs
      {"1 2\r\n3 4\r\n", 2, 3, 4},                // CR LF line ends
      {"header\n", 0, 0, 0},                      // no data at all
      {"", 0, 0, 0},                              // empty file
  };
  for (const auto& c : cases) {
    WriteText(Dir.Path() / "d.txt", c.text);
    std::vector<double> x(5, 0), y(5, 0);
    int n = -1;
    EXPECT_TRUE(ReadASCIIFileXY((Dir.Path() / "d.txt").string(), x, y, n)) << c.text;
    ASSERT_EQ(n, c.points) << c.text;
    if (n > 0) {
      EXPECT_DOUBLE_EQ(x[n - 1], c.lastX) << c.text;
      EXPECT_DOUBLE_EQ(y[n - 1], c.lastY) << c.text;
    }
  }
}

TEST_F(FileUtilsTest, PointsBeyondTheCapacityAreIgnoredWithOneWarning) {
  auto lines = [](int count, const std::string& tail) {
    std::ostringstream s;
    for (int i = 1; i <= count; ++i) s << i << " " << 2 * i << "\n";
    return s.str() + tail;
  };
  // The capacity is 1000, the smaller of the sizes of x and y. Any line after the 1000th point
  // brings the warning, even an empty one. With 999 points the empty line ends the data before the
  // arrays are full, so there is no warning.
  struct Case {
    int lines;
    std::string tail;
    bool warning;
  } cases[] = {{1200, "", true}, {1000, "", false}, {1000, "\n", true}, {999, "\n", false}};
  const std::string file = (Dir.Path() / "many.txt").string();
  for (const auto& c : cases) {
    WriteText(file, lines(c.lines, c.tail));
    std::vector<double> x(1000), y(1200);
    int n = -1;
    EXPECT_TRUE(ReadASCIIFileXY(file, x, y, n));
    EXPECT_EQ(n, std::min(c.lines, 1000)) << c.lines;
    EXPECT_EQ(x[n - 1], n);
    EXPECT_EQ(y[n - 1], 2 * n);
    const auto shown = Shown();
    if (c.warning) {
      // 200 surplus lines still give a single box.
      ASSERT_EQ(shown.size(), 1u) << c.lines;
      EXPECT_EQ(shown[0], "File contains too many data points File " + file +
                              " contains too many data points.\r\nPoints > 1000 are ignored.");
      EXPECT_EQ(Boxes.Boxes().size(), 0u);
    } else {
      EXPECT_TRUE(shown.empty()) << c.lines;
    }
  }
}

TEST_F(FileUtilsTest, FurtherColumnsFillTheRowsOfTheMatrix) {
  WriteText(Dir.Path() / "m.txt", "E S1 S2\n10 1 2\n20 3 4\n30 5\n");
  std::vector<double> x(4);
  TMatrix columns(2, std::vector<double>(3));  // the rows limit the points to 3
  int n = 0;
  // Row i of the matrix takes column i + 1 after x, so the point 20 3 4 puts 3 in columns[0][1]
  // and 4 in columns[1][1]. The line "30 5" has too few words for two rows and ends the data at 2
  // points.
  EXPECT_TRUE(ReadASCIIFileXYArray((Dir.Path() / "m.txt").string(), x, columns, n));
  ASSERT_EQ(n, 2);
  EXPECT_EQ(x[1], 20);
  EXPECT_EQ(columns[0][1], 3);
  EXPECT_EQ(columns[1][1], 4);
}

TEST_F(FileUtilsTest, AMissingFileGivesTheReadErrorAndNoPoints) {
  const std::string file = (Dir.Path() / "missing.txt").string();
  std::vector<double> x(5, 7), y(5, 7);
  // n starts at -1 so that the test sees the reader set it to 0 even when it fails.
  int n = -1;
  EXPECT_FALSE(ReadASCIIFileXY(file, x, y, n));
  EXPECT_EQ(n, 0);
  const auto shown = Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Unable to read file Unable to read file \"" + file +
                          "\".\r\nThe file could not be opened. No such file or directory.");
  EXPECT_FALSE(ReadASCIIFileY(Dir.Str(), x, n)) << "a folder is no readable file";
  EXPECT_EQ(n, 0);
  // The box names the system's reason.
  const auto folder = Shown();
  ASSERT_EQ(folder.size(), 1u);
  EXPECT_TRUE(folder[0].ends_with("The file could not be opened. Is a directory.")) << folder[0];
}

TEST(NumericLineTest, CharactersAndSeparators) {
  struct Case {
    const char* line;
    bool withSeparator, withoutSeparator;
  } cases[] = {
      {"1 2", true, true},       {"1\t2", true, true},  {"12", false, true},
      {"-1.5E+3 e", true, true}, {"   ", false, false}, {"", false, false},
      {"1,5 2", false, false},   {"x 1", false, false}, {"1 2\r", false, false},
  };
  // Only the characters are judged, not the syntax of a number: "-1.5E+3 e" passes although a lone
  // e is no number. Asking for a separator rejects "12", which is a valid line for a single
  // column. A comma, a carriage return or a line of blanks fails either way.
  for (const auto& c : cases) {
    EXPECT_EQ(IsNumericLine(c.line, true), c.withSeparator) << c.line;
    EXPECT_EQ(IsNumericLine(c.line, false), c.withoutSeparator) << c.line;
  }
}

TEST(StringToDoubleArrayTest, WordsConvertInOrderUntilOneFails) {
  double a[3] = {9, 9, 9};
  // The words are counted before any is stored, so a[0] keeps its 9 although "1" would convert.
  EXPECT_FALSE(StringToDoubleArray("1 2", a)) << "fewer words than elements";
  EXPECT_EQ(a[0], 9);
  // A run of blanks and tabs counts as one separator, and words beyond the array size are ignored.
  EXPECT_TRUE(StringToDoubleArray(" 1\t\t2  3 extra", a));
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(a[2], 3);
  a[2] = 9;
  // Here the count is right, so conversion starts: 4 is stored, x fails and 5 is never reached.
  // After a false result the array may thus be partly changed.
  EXPECT_FALSE(StringToDoubleArray("4 x 5", a));
  EXPECT_EQ(a[0], 4);
  EXPECT_EQ(a[2], 9) << "later elements stay untouched";
}

// --- Files and directories -------------------------------------------------------

TEST_F(FileUtilsTest, IncludeFileExtension) {
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"data", "data.xml"},
      {"data.", "data.xml"},
      {"data.XML", "data.XML"},
      {"data.txt", "data.txt.xml"},
      {"data.xml", "data.xml"},
      {"run.v2/data", "run.v2/data.xml"},
      {"/a/b.c/d.Xml", "/a/b.c/d.Xml"},
  };
  // An extension that matches apart from case is kept as written, a different one gets the new one
  // added behind it, and a trailing dot is not doubled. A dot in a folder name, as in run.v2/data,
  // is no extension.
  for (const auto& c : cases) EXPECT_EQ(IncludeFileExtension(c.name, "xml"), c.expected) << c.name;
}

TEST_F(FileUtilsTest, CopyAndMoveReplaceTheDestination) {
  const fs::path src = Dir.Path() / "src.dat", dst = Dir.Path() / "dst.dat";
  WriteText(src, "new");
  // The old text is longer than the new one, so bytes left over from it would show up in the
  // comparison.
  WriteText(dst, "old and longer");
  ::chmod(src.c_str(), 0640);
  EXPECT_TRUE(CopyFile(src.string(), dst.string()));
  EXPECT_EQ(ReadAll(dst), "new");
  EXPECT_EQ(ReadAll(src), "new");
  struct stat st {};
  ::stat(dst.c_str(), &st);
  // The copy takes over the permissions of the source.
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  WriteText(src, "moved");
  EXPECT_TRUE(MoveFile(src.string(), dst.string()));
  EXPECT_EQ(ReadAll(dst), "moved");
  EXPECT_FALSE(fs::exists(src));

  // Failures leave the destination as it was and nothing behind.
  EXPECT_FALSE(CopyFile(src.string(), dst.string()));
  // The source was moved away above, so this fails for want of a source. The two copies below fail
  // at the destination: a folder that does not exist, and a name that is itself a folder.
  EXPECT_FALSE(MoveFile(src.string(), dst.string()));
  EXPECT_FALSE(CopyFile(dst.string(), (Dir.Path() / "no" / "x").string()));
  fs::create_directory(Dir.Path() / "sub");
  EXPECT_FALSE(CopyFile(dst.string(), (Dir.Path() / "sub").string()));
  EXPECT_EQ(ReadAll(dst), "moved");
  // The two entries are dst.dat and sub; a temporary file left by a failed copy would be a third.
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Path()), fs::directory_iterator()), 2);
}

TEST_F(FileUtilsTest, MoveAcrossFileSystemsCopies) {
  // /dev/shm is a tmpfs of its own where it exists.
  std::error_code ec;
  if (!fs::is_directory("/dev/shm", ec)) GTEST_SKIP() << "no second file system";
  struct stat a {
  }, b{};
  ::stat(Dir.Str().c_str(), &a);
  ::stat("/dev/shm", &b);
  // A rename works only within one file system. With equal device numbers the move would not need
  // the copy and delete tested here.
  if (a.st_dev == b.st_dev) GTEST_SKIP() << "same file system";
  // The process number keeps test runs at the same time from sharing this name, as /dev/shm lies
  // outside the test's own folder.
  const fs::path src = "/dev/shm/zorvik-move-" + std::to_string(::getpid());
  WriteText(src, "across");
  EXPECT_TRUE(MoveFile(src.string(), (Dir.Path() / "moved.dat").string()));
  EXPECT_EQ(ReadAll(Dir.Path() / "moved.dat"), "across");
  EXPECT_FALSE(fs::exists(src));
}

TEST_F(FileUtilsTest, WriteTestLeavesNothingAndIgnoresAnExistingCheckFile) {
  // A file of this name that was there before has to keep its content and must not make the folder
  // look read-only.
  WriteText(Dir.Path() / "chk.tmp", "someone else's");
  EXPECT_TRUE(IsDirectoryWriteable(Dir.Str()));
  EXPECT_TRUE(IsDirectoryWriteable(Dir.Dir()));
  EXPECT_EQ(ReadAll(Dir.Path() / "chk.tmp"), "someone else's");
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Path()), fs::directory_iterator()), 1);
  EXPECT_FALSE(IsDirectoryWriteable((Dir.Path() / "missing").string()));
  EXPECT_FALSE(IsDirectoryWriteable((Dir.Path() / "chk.tmp").string())) << "a file";

  // Several at the same moment all get the right answer.
  std::vector<std::thread> threads;
  std::atomic<int> yes{0};
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      for (int k = 0; k < 20; ++k) yes += IsDirectoryWriteable(Dir.Str());
    });
  for (auto& t : threads) t.join();
  // 8 threads with 20 calls each give 160 only if every call returns true, so the checks must not
  // trip over each other's files.
  EXPECT_EQ(yes, 160);
}

TEST_F(FileUtilsTest, TemporaryFolderAndFileNames) {
  zorvik::test::TScopedEnv tmp("TMPDIR", Dir.Str());
  // CreateTempPath returns the path with symbolic links resolved, so the expected folder is
  // resolved too.
  const std::string folder = fs::canonical(Dir.Path()).string() + "/";
  EXPECT_EQ(CreateTempPath(), folder);
  const std::string a = CreateTempFileName(), b = CreateTempFileName();
  EXPECT_NE(a, b);
  // rfind with position 0 can match only at the start, which makes this a test for a prefix.
  EXPECT_EQ(a.rfind(folder + "tmp", 0), 0u) << a;
  // The call creates the empty file as well as the name, so the name is taken from then on and the
  // caller has a file to remove.
  EXPECT_TRUE(fs::exists(a));
  EXPECT_EQ(fs::file_size(a), 0u);

  // This second setting hides the first until the end of the test. The objects are destroyed in
  // reverse order, so the value from before the test comes back last.
  zorvik::test::TScopedEnv none("TMPDIR", Dir.Str() + "/missing");
  EXPECT_EQ(CreateTempPath(), "");
  EXPECT_THROW(CreateTempFileName(), std::system_error);
  EXPECT_EQ(WinSysDir(), "/usr/lib");
}

TEST_F(FileUtilsTest, FileSearchesByPatternDateAndExtension) {
  fs::create_directories(Dir.Path() / "sub" / "deeper");
  // Two seconds of margin, so that a file time slightly behind the clock does not drop a file from
  // the search.
  const auto before = std::chrono::system_clock::now() - 2s;
  for (const char* f : {"b.r33", "a.R33", "notes.txt", "sub/c.r33", "sub/deeper/d.r33", "sub/e.r3"})
    WriteText(Dir.Path() / f, "x");
  // If the search followed this link, the files below sub would be found a second time under loop.
  fs::create_directory_symlink(Dir.Path() / "sub", Dir.Path() / "loop");

  // The result is sorted, includes subfolders and ignores case in the pattern, so a.R33 counts
  // while e.r3 does not. The folder is given with a trailing slash, yet the paths hold no double
  // one.
  const auto found = FilesCreatedAfterDate(Dir.Dir(), "*.r33", before);
  const std::vector<std::string> expected = {Dir.Str() + "/a.R33", Dir.Str() + "/b.r33",
                                             Dir.Str() + "/sub/c.r33",
                                             Dir.Str() + "/sub/deeper/d.r33"};
  EXPECT_EQ(found, expected);
  EXPECT_TRUE(
      FilesCreatedAfterDate(Dir.Str(), "*.r33", std::chrono::system_clock::now() + 60s).empty());
  EXPECT_TRUE(FileInList(Dir.Str() + "/b.r33", found));
  EXPECT_FALSE(FileInList(Dir.Str() + "/B.r33", found)) << "exact match";

  EXPECT_EQ(NumberOfFilesX(Dir.Dir(), "r33"), 4);
  EXPECT_EQ(NumberOfFilesX(Dir.Str(), "txt"), 1);
  EXPECT_EQ(NumberOfFilesX(Dir.Str() + "/missing", "r33"), 0);
}

// A copy (as the backup of a save) or a conversion killed at any moment
// leaves the destination whole, old or new, and nothing beside it.
TEST_F(FileUtilsTest, CopiesKilledAtRandomLeaveNoTemporaryFile) {
  const fs::path src = Dir.Path() / "run12.xzvk", backup = Dir.Path() / "backup.xzvk",
                 dos = Dir.Path() / "run12.dos";
  std::string text;
  // 20000 lines make each copy long enough for the kill to land in the middle of one.
  for (int i = 0; i < 20000; ++i) text += "channel " + std::to_string(i) + " 1234\n";
  WriteText(src, text);
  for (int kill = 0; kill < 80; ++kill) {
    int progress[2];
    ASSERT_EQ(::pipe(progress), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(progress[0]);
      // The child copies and converts without end until it is killed. If a step fails it exits
      // instead, which closes its end of the pipe.
      for (;;) {
        if (!CopyFile(src.string(), backup.string())) ::_exit(1);
        try {
          Unix2DOS(src.string(), dos.string());
        } catch (...) {
          ::_exit(2);
        }
        if (::write(progress[1], "x", 1) != 1) ::_exit(3);
      }
    }
    ::close(progress[1]);
    // Killed in the copy that follows the one reported, wherever it is.
    char done = 0;
    // The byte arrives after one full round, so both destinations exist before the kill. Had the
    // child exited early, read would return 0 and the test would stop here rather than wait,
    // because the parent has closed its own writing end.
    ASSERT_EQ(::read(progress[0], &done, 1), 1);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(progress[0]);
  }
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(Dir.Path())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  // No undisturbed copy follows the last kill, so the folder is seen just as a killed process
  // leaves it.
  EXPECT_EQ(names, (std::vector<std::string>{"backup.xzvk", "run12.dos", "run12.xzvk"}));
  EXPECT_EQ(ReadAll(backup), text);
  EXPECT_EQ(ReadAll(dos).size(), text.size() + 20000) << "every line with its carriage return";
}

TEST_F(FileUtilsTest, Unix2DOSAddsCarriageReturnsOnlyWhereMissing) {
  const fs::path src = Dir.Path() / "unix.txt", dst = Dir.Path() / "dos.txt";
  // Covers a bare line feed, one that already has its carriage return, and a last line without an
  // end, to which nothing is added.
  WriteText(src, "a\nb\r\nc");
  EXPECT_TRUE(Unix2DOS(src.string(), dst.string()));
  EXPECT_EQ(ReadAll(dst), "a\r\nb\r\nc");
  // A line feed at a buffer boundary after a carriage return.
  std::string big(65535, 'x');
  // With 65535 letters the carriage return is byte 65536, the last of a 64 KiB block, and its line
  // feed opens the next. The conversion has to remember the previous byte across blocks or it
  // would add a second carriage return. The last line feed follows another line feed and does get
  // one.
  WriteText(src, big + "\r\n\n");
  EXPECT_TRUE(Unix2DOS(src.string(), dst.string()));
  EXPECT_EQ(ReadAll(dst), big + "\r\n\r\n");

  EXPECT_FALSE(Unix2DOS((Dir.Path() / "missing").string(), dst.string()));
  EXPECT_FALSE(Unix2DOS(src.string(), (Dir.Path() / "no" / "x").string()));
  // Neither a missing source nor a bad destination has changed the earlier result.
  EXPECT_EQ(ReadAll(dst), big + "\r\n\r\n");
}

}  // namespace
