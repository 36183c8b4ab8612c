/*
 * Reads columns of numbers from text files, and copies, moves, converts, names and lists files.
 * Copying and line-end conversion share one streaming routine that differs just in its filter,
 * while listing and counting share one recursive walk with a callback. Column reading first loads
 * the whole file as lines, skips to the first numeric one and stops at the first line that does
 * not parse. Failures come back as false, zero or an empty result in most places, but some
 * functions throw std::system_error.
 */
#include "core/FileUtils.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <system_error>

#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

// --- ASCII reader helpers ----------------------------------------------------

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// The words are views into line, so its text must outlive them. Runs of blanks and tabs act as one
// separator and give no empty words.
std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlankOrTab(line[i])) ++i;
    size_t start = i;
    while (i < line.size() && !IsBlankOrTab(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// --- File helpers -------------------------------------------------------------

struct TempFile {
  std::string Name;
  // -1 until a file is open. There is no destructor, so whoever creates the file must close the
  // descriptor and deal with the file itself.
  int Fd = -1;
};

// A new file with a unique name in Folder, mode 0600 until finished.
bool CreateTempIn(const std::string& folder, const std::string& prefix, TempFile& temp) {
  temp.Name = folder + "/" + prefix + "XXXXXX";
  // mkostemp overwrites the six X characters in place, so Name holds the real path afterwards.
  temp.Fd = ::mkostemp(temp.Name.data(), O_CLOEXEC);
  return temp.Fd >= 0;
}

// Streams Source into Dest, transformed by Filter (bytes in, bytes out),
// replacing Dest in one step as every save does: a copy killed at any
// moment leaves no temporary file (WriteFileAtomically). OpenFailed tells
// whether the failure happened before both files were open.
bool ReplaceThroughTemp(const std::string& source, const std::string& dest,
                        const std::function<void(const char*, size_t, std::string&)>& filter,
                        bool& openFailed) {
  // Set first so that the early returns report an open failure; it is cleared when the writer
  // callback starts.
  openFailed = true;
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  // A directory can be opened for reading without error, so it has to be refused by its type.
  if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(in);
    return false;
  }
  struct stat destSt {};
  // A Dest that does not exist makes stat fail, which is fine here: it will be created.
  if (::stat(dest.c_str(), &destSt) == 0 && S_ISDIR(destSt.st_mode)) {
    ::close(in);
    return false;
  }
  const bool ok = zorvik::platform::ReplaceFileAtomically(dest, st.st_mode & 07777, [&](int out) {
    openFailed = false;
    char buf[65536];
    std::string filtered;
    for (;;) {
      const ssize_t n = ::read(in, buf, sizeof buf);
      // A signal can interrupt the read before any data arrives; the same read is then tried
      // again.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) return true;
      // A filter may append to the buffer, so the previous block must be emptied first. Filters
      // see the file in blocks of up to 65536 bytes and must carry their own state across block
      // borders.
      filtered.clear();
      filter(buf, static_cast<size_t>(n), filtered);
      if (!zorvik::platform::WriteFully(out, filtered)) return false;
    }
  });
  ::close(in);
  return ok;
}

void CopyBytes(const char* p, size_t n, std::string& out) { out.assign(p, n); }

// Walks Dir and its sub-folders: the files of a folder in name order, then
// its sub-folders in name order. Visit gets every regular file. False when a
// folder cannot be read.
bool WalkFiles(const fs::path& dir, const std::function<void(const fs::directory_entry&)>& visit) {
  std::error_code ec;
  std::vector<fs::directory_entry> files, folders;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    // Links are tested first because is_directory follows them; a link back to a parent folder
    // could otherwise make the walk endless.
    if (it->is_symlink(typeEc)) {
      if (it->is_regular_file(typeEc)) files.push_back(*it);  // links to folders are not followed
    } else if (it->is_directory(typeEc)) {
      folders.push_back(*it);
    } else if (it->is_regular_file(typeEc)) {
      files.push_back(*it);
    }
  }
  // A listing that breaks off part way is dropped, so none of this folder's files are visited.
  if (ec) return false;
  auto byName = [](const fs::directory_entry& a, const fs::directory_entry& b) {
    return a.path().filename() < b.path().filename();
  };
  std::sort(files.begin(), files.end(), byName);
  std::sort(folders.begin(), folders.end(), byName);
  for (const auto& f : files) visit(f);
  bool ok = true;
  // The recursive call stands before "&& ok" so that one unreadable folder does not keep its later
  // siblings from being walked.
  for (const auto& d : folders) ok = WalkFiles(d.path(), visit) && ok;
  return ok;
}

bool MatchesPattern(const std::string& pattern, const fs::path& file) {
  // Just the last path component is matched, in any letter case: "*.TXT" finds "a.txt".
  return ::fnmatch(pattern.c_str(), file.filename().c_str(), FNM_CASEFOLD) == 0;
}

// Birth time where the file system records it, else the last modification.
bool CreationTime(const std::string& file, std::chrono::system_clock::time_point& time) {
  struct statx sx {};
  if (::statx(AT_FDCWD, file.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) != 0) return false;
  // The mask tells which times the file system supplied, so the birth time is used just when its
  // bit is set.
  const struct statx_timestamp& ts = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime;
  time = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec)));
  return true;
}

// The size test keeps the root "/" from becoming an empty string.
std::string WithoutTrailingDelimiter(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameTextAscii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

// Extension of the last path component from its last "." ("" without one).
std::string_view ExtensionOf(std::string_view name) {
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  // A dot before the last slash belongs to a folder: "a.b/c" has no extension, while "x.tar.gz"
  // has ".gz".
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return name.substr(dot);
}

}  // namespace

// --- ASCII number columns --------------------------------------------------

bool IsNumericLine(std::string_view Line, bool SeparatorRequired) {
  // Looks at characters, not at number syntax: "1e" passes too. It serves to find where the data
  // starts; converting the words is left to StringToDoubleArray.
  bool hasContent = false, hasSeparator = false;
  for (char c : Line) {
    if (IsBlankOrTab(c)) {
      hasSeparator = true;
    } else if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e') {
      hasContent = true;
    } else {
      return false;
    }
  }
  return hasContent && (!SeparatorRequired || hasSeparator);
}

// Words beyond the size of A are ignored. On false the leading elements of A may already be
// overwritten, so callers should pass a scratch buffer.
bool StringToDoubleArray(std::string_view Line, std::span<double> A) {
  const auto words = SplitWords(Line);
  if (words.size() < A.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    if (!TryStrToNumber(Trim(words[i]), A[i])) return false;
  }
  return true;
}

namespace {

// 0 when FileName is a regular file that opens for reading, else the errno.
int OpenError(const std::string& FileName) {
  const int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  int error = 0;
  if (::fstat(fd, &st) != 0)
    error = errno;
  else if (S_ISDIR(st.st_mode))
    error = EISDIR;
  ::close(fd);
  return error;
}

}  // namespace

std::string FileOpenProblem(const std::string& FileName) {
  // The file is opened anew to learn the reason. If it opens this time, the text keeps its general
  // sentence alone.
  const int error = OpenError(FileName);
  std::string text = "The file could not be opened.";
  if (error != 0) text += " " + std::generic_category().message(error) + ".";
  return text;
}

bool IsReadableFile(const std::string& FileName) { return OpenError(FileName) == 0; }

bool ReadLines(const std::string& fileName, std::vector<std::string>& lines) {
  lines.clear();
  if (!IsReadableFile(fileName)) return false;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode leaves the carriage return of DOS line ends in place, so it is removed here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  // Reaching the end of the file sets failbit as well, so badbit is what marks a real read error.
  // On false, lines may hold the part read so far.
  return !in.bad();
}

bool ReadASCIIFileXYArray(const std::string& FileName, std::span<double> x, TMatrix& columns,
                          int& NumPoints) {
  // The point limit is the shortest of x and the rows of columns, which keeps the writes below in
  // bounds. The return value tells whether the file was read, not whether it held numbers: a text
  // without numeric lines gives true with NumPoints 0.
  NumPoints = 0;
  size_t maxPoints = x.size();
  if (!columns.empty()) maxPoints = std::min(maxPoints, columns.front().size());
  const size_t k = columns.size();
  // Every further row must hold the points too.
  for (const auto& row : columns) maxPoints = std::min(maxPoints, row.size());

  std::vector<std::string> lines;
  bool result = ReadLines(FileName, lines);
  if (!result) {
    lines.clear();
    if (MessageDlgX) MessageDlgX->ShowReadFileError(FileName, FileOpenProblem(FileName));
  }

  size_t i = 0;
  while (i < lines.size() && !IsNumericLine(lines[i], k > 0)) ++i;

  // A line is parsed into this scratch row first, so a half-converted line leaves x and columns
  // unchanged.
  std::vector<double> numbers(1 + k);
  size_t points = 0;
  for (; i < lines.size(); ++i) {
    // Tested before the line is parsed: a file that ends exactly at the limit brings no warning.
    if (points == maxPoints) {
      if (MessageDlgX) MessageDlgX->ShowTooManyPointsWarning(FileName, static_cast<int>(maxPoints));
      break;
    }
    // With one column, the lines "1 10", "2 20", "end", "3 30" give two points; the last line is
    // not reached.
    if (!StringToDoubleArray(lines[i], numbers)) break;
    x[points] = numbers[0];
    for (size_t j = 0; j < k; ++j) columns[j][points] = numbers[j + 1];
    ++points;
  }
  NumPoints = static_cast<int>(points);
  return result;
}

bool ReadASCIIFileY(const std::string& FileName, std::span<double> y, int& NumPoints) {
  // An empty matrix means one number per line, so the search for the first numeric line does not
  // ask for a separator.
  TMatrix none;
  return ReadASCIIFileXYArray(FileName, y, none, NumPoints);
}

bool ReadASCIIFileXY(const std::string& FileName, std::span<double> x, std::span<double> y,
                     int& NumPoints) {
  // Sized like y, so that y limits the number of points too.
  TMatrix columns(1, std::vector<double>(y.size(), 0.0));
  bool result = ReadASCIIFileXYArray(FileName, x, columns, NumPoints);
  // The whole of y is overwritten: elements from NumPoints on become 0, and after a failed read
  // that is the entire span.
  std::copy(columns[0].begin(), columns[0].end(), y.begin());
  return result;
}

// --- Files and directories ---------------------------------------------------

bool CopyFile(const std::string& Source, const std::string& Dest) {
  bool openFailed = false;
  return ReplaceThroughTemp(Source, Dest, CopyBytes, openFailed);
}

bool MoveFile(const std::string& Source, const std::string& Dest) {
  struct stat st {};
  // lstat looks at a link itself, so a link can be moved even if its target is gone.
  if (::lstat(Source.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  if (::rename(Source.c_str(), Dest.c_str()) == 0) return true;
  // Just a move between file systems falls back to copying; other errors, such as missing rights,
  // end here.
  if (errno != EXDEV) return false;
  // Another file system: copy beside Dest, then remove the source.
  if (!CopyFile(Source, Dest)) return false;
  // The source goes after the copy is complete. If it cannot be removed, the result is false
  // although Dest already holds the copy.
  return ::unlink(Source.c_str()) == 0;
}

bool IsDirectoryWriteable(const std::string& Dir) {
  std::string folder = Dir;
  // An empty Dir turns into "/", so the root folder is tested.
  if (folder.empty() || folder.back() != '/') folder += '/';
  TempFile temp;
  // Creating a real file also notices a read-only file system, which permission bits alone would
  // not show.
  if (!CreateTempIn(WithoutTrailingDelimiter(folder), "chk", temp)) return false;
  ::unlink(temp.Name.c_str());
  ::close(temp.Fd);
  return true;
}

std::string CreateTempPath() {
  std::error_code ec;
  fs::path dir = fs::temp_directory_path(ec);
  if (ec) return {};
  // Resolves links, so the returned path is absolute and real; it ends in "/", or is empty on
  // failure.
  dir = fs::canonical(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) return {};
  std::string s = dir.string();
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

std::string CreateTempFileName() {
  const std::string dir = CreateTempPath();
  if (dir.empty()) throw std::system_error(ENOENT, std::generic_category(), "No temporary folder");
  TempFile temp;
  if (!CreateTempIn(WithoutTrailingDelimiter(dir), "tmp", temp))
    throw std::system_error(errno, std::generic_category(), "Unable to create a temporary file");
  ::close(temp.Fd);
  // The empty file stays on disk to reserve its name; the caller has to delete it.
  return temp.Name;
}

std::string WinSysDir() {
  const std::string dir = "/usr/lib";
  std::error_code ec;
  if (!fs::is_directory(dir, ec))
    throw std::system_error(ENOENT, std::generic_category(), "No system library folder " + dir);
  return dir;
}

std::vector<std::string> FilesCreatedAfterDate(const std::string& Dir, const std::string& Pattern,
                                               std::chrono::system_clock::time_point Date) {
  std::vector<std::string> result;
  // The result of the walk is ignored, so unreadable folders simply add nothing to the list.
  WalkFiles(WithoutTrailingDelimiter(Dir), [&](const fs::directory_entry& e) {
    if (!MatchesPattern(Pattern, e.path())) return;
    std::chrono::system_clock::time_point created;
    // A file created exactly at Date is included; one whose time cannot be read is left out.
    if (CreationTime(e.path().string(), created) && created >= Date)
      result.push_back(e.path().string());
  });
  return result;
}

bool FileInList(const std::string& FileName, const std::vector<std::string>& List) {
  // Compares the exact text: letter case matters, and two spellings of the same path count as
  // different.
  return std::find(List.begin(), List.end(), FileName) != List.end();
}

bool Unix2DOS(const std::string& Source, const std::string& Dest) {
  // Kept outside the filter because a "\r\n" pair can be split between two blocks. "a\nb\r\n"
  // becomes "a\r\nb\r\n", with no second carriage return added.
  bool afterCR = false;
  auto addCR = [&afterCR](const char* p, size_t n, std::string& out) {
    for (size_t i = 0; i < n; ++i) {
      if (p[i] == '\n' && !afterCR) out += '\r';
      out += p[i];
      afterCR = p[i] == '\r';
    }
  };
  bool openFailed = false;
  if (ReplaceThroughTemp(Source, Dest, addCR, openFailed)) return true;
  // False means that writing did not begin; a failure after that throws instead.
  if (openFailed) return false;
  throw std::system_error(EIO, std::generic_category(), "Unable to convert " + Source);
}

std::string IncludeFileExtension(const std::string& FileName, const std::string& Ext) {
  std::string name = FileName;
  const std::string dotExt = "." + Ext;
  // The three steps build on one another. With Ext "txt", "run." and "run" become "run.txt",
  // "run.dat" becomes "run.dat.txt", and "run.TXT" stays as it is.
  if (ExtensionOf(name) == ".") name += Ext;
  if (ExtensionOf(name).empty()) name += dotExt;
  if (!SameTextAscii(ExtensionOf(name), dotExt)) name += dotExt;
  return name;
}

int NumberOfFilesX(const std::string& Dir, const std::string& Ext) {
  const std::string pattern = "*." + Ext;
  int count = 0;
  std::error_code ec;
  const std::string dir = WithoutTrailingDelimiter(Dir);
  if (!fs::is_directory(dir, ec)) return 0;
  bool ok = WalkFiles(dir, [&](const fs::directory_entry& e) {
    if (MatchesPattern(pattern, e.path())) ++count;
  });
  // Sub-folders are counted too, and one unreadable folder makes the whole result 0 instead of a
  // partial count.
  return ok ? count : 0;
}
