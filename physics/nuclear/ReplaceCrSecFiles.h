#pragma once
// Replacement lists of cross-section files: old data files name the
// cross-section sets they used by file name and tag number; files renamed or
// superseded since are mapped to their new names by "Replace.lst" and
// "Replace640.lst" in the cross-section directory. Each line holds the old
// name, the new name and the tag number, separated by the last two commas of
// the line (the old name may contain commas).

#include <cstdint>
#include <string>
#include <vector>

class TReplaceCrSecFiles {
 public:
  TReplaceCrSecFiles() = default;
  TReplaceCrSecFiles(const TReplaceCrSecFiles&) = delete;
  TReplaceCrSecFiles& operator=(const TReplaceCrSecFiles&) = delete;

  // Reads the list FileName of the cross-section directory; every line,
  // an empty one included, makes one entry. A file that cannot be read
  // leaves the list empty, silently.
  void ReadData(const std::string& FileName);
  // Index of the last entry whose old name is the same data file
  // (SameCrSecDataFile); -1 for an empty FileName or when none.
  int InList(const std::string& FileName, std::uint8_t ATagNr) const;
  // FileName := the new name of its entry; false, FileName unchanged, when
  // it is not in the list.
  bool Replace(std::string& FileName, std::uint8_t ATagNr) const;

  // Entry i (0 <= i < NumberOfFiles) is (FileName1[i], FileName2[i], TagNr[i]).
  int NumberOfFiles = 0;
  std::vector<std::string> FileName1;  // old names
  std::vector<std::string> FileName2;  // new names
  std::vector<std::uint8_t> TagNr;
};

// "Replace.lst" and "Replace640.lst" (the latter for data files of program
// versions up to 6.395); null outside Initialization .. Finalization.
extern TReplaceCrSecFiles* ReplaceCrSecFiles;
extern TReplaceCrSecFiles* ReplaceCrSecFiles640;

// Creates and reads both lists; Path must exist.
void ReplaceCrSecFilesInitialization();
void ReplaceCrSecFilesFinalization();
