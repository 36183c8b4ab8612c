/*
 * Maps a file name and tag number to a newer file name through lists read from
 * Path->CrSecDataPath. ReadData fills three parallel vectors, InList searches them, and Replace
 * writes the name it finds back to the caller. The two global lists are created and freed
 * together.
 */
#include "physics/nuclear/ReplaceCrSecFiles.h"

#include <string_view>

#include "core/Path.h"
#include "core/StringUtils.h"
#include "physics/nuclear/CrossSec.h"

TReplaceCrSecFiles* ReplaceCrSecFiles = nullptr;
TReplaceCrSecFiles* ReplaceCrSecFiles640 = nullptr;

namespace {

// The value of the leading decimal digits after an optional sign, 0 without
// any; trailing characters are ignored. The low eight bits are kept.
std::uint8_t LeadingTagNumber(std::string_view S) {
  std::size_t i = 0;
  bool negative = false;
  if (i < S.size() && (S[i] == '+' || S[i] == '-')) negative = S[i++] == '-';
  // The value wraps modulo 256 at each digit, so "300" gives 44 and "-1" gives 255.
  std::uint8_t value = 0;
  for (; i < S.size() && S[i] >= '0' && S[i] <= '9'; ++i)
    value = static_cast<std::uint8_t>(value * 10u + static_cast<unsigned>(S[i] - '0'));
  return negative ? static_cast<std::uint8_t>(0u - value) : value;
}

}  // namespace

void TReplaceCrSecFiles::ReadData(const std::string& FileName) {
  NumberOfFiles = 0;
  FileName1.clear();
  FileName2.clear();
  TagNr.clear();
  if (!Path) return;
  TFreeFormatReader reader;
  if (!reader.Open(Path->CrSecDataPath + FileName)) return;
  do {
    std::string line;
    reader.ReadLine(line);
    // Fields end at the last comma and the one before it.
    const std::size_t last = line.rfind(',');
    // The line "a,b.dat,c.dat,3" gives the old name "a,b.dat", the new name "c.dat" and tag 3. A
    // line without a comma is taken as a tag alone; with one comma the old name stays empty.
    const std::string tag = last == std::string::npos ? line : line.substr(last + 1);
    const std::string head = last == std::string::npos ? std::string() : line.substr(0, last);
    const std::size_t second = head.rfind(',');
    FileName1.push_back(second == std::string::npos ? std::string() : Trim(head.substr(0, second)));
    FileName2.push_back(Trim(second == std::string::npos ? head : head.substr(second + 1)));
    TagNr.push_back(LeadingTagNumber(Trim(tag)));
    ++NumberOfFiles;
  } while (!reader.Eof());
}

int TReplaceCrSecFiles::InList(const std::string& FileName, std::uint8_t ATagNr) const {
  if (FileName.empty()) return -1;
  for (int i = NumberOfFiles - 1; i >= 0; --i)
    if (SameCrSecDataFile(FileName, ATagNr, FileName1[i], TagNr[i])) return i;
  return -1;
}

bool TReplaceCrSecFiles::Replace(std::string& FileName, std::uint8_t ATagNr) const {
  const int i = InList(FileName, ATagNr);
  if (i < 0) return false;
  // The new name is not looked up again, so a chain of renamings needs an entry for each old name.
  FileName = FileName2[i];
  return true;
}

void ReplaceCrSecFilesInitialization() {
  if (!ReplaceCrSecFiles) {
    ReplaceCrSecFiles = new TReplaceCrSecFiles();
    ReplaceCrSecFiles->ReadData("Replace.lst");
  }
  if (!ReplaceCrSecFiles640) {
    ReplaceCrSecFiles640 = new TReplaceCrSecFiles();
    ReplaceCrSecFiles640->ReadData("Replace640.lst");
  }
}

void ReplaceCrSecFilesFinalization() {
  delete ReplaceCrSecFiles640;
  // A null pointer lets a later initialization build the list anew.
  ReplaceCrSecFiles640 = nullptr;
  delete ReplaceCrSecFiles;
  ReplaceCrSecFiles = nullptr;
}
