/*
 * Sorts file names into data-file types and completes names accordingly. The lower-cased extension
 * is looked up in ZVKExtensionTypes, and the type found decides whether a name stays, has its
 * ending swapped or gets one appended. The import filters are a separate constant table, read
 * through a getter that checks the index.
 */
#include "formats/ZVKUtils.h"

namespace {

constexpr std::string_view kAllFiles = "All files (*.*)|*.*";
constexpr std::string_view kDataFiles = "Data files (*.dat; *.txt)|*.dat;*.txt|All files (*.*)|*.*";
constexpr std::string_view kRumpFiles = "Rump RBS files (*.rbs)|*.rbs|All files (*.*)|*.*";

// Changes only ASCII letters, so the result is independent of the locale and multi-byte UTF-8
// characters stay intact.
std::string LowerCase(std::string S) {
  for (char& c : S)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return S;
}

// The extension with its ".", or "" when the name has none.
std::string ExtractFileExt(const std::string& FileName) {
  // Whichever of the two characters comes last decides: "a.b.zvk" gives ".zvk", while "run.1/data"
  // stops at the slash and has no extension.
  const std::size_t dot = FileName.find_last_of("./");
  if (dot == std::string::npos || FileName[dot] != '.') return {};
  return FileName.substr(dot);
}

}  // namespace

// The position is the format number, so entries must keep their order.
const std::array<std::string_view, 15> SpectrumDataFilters{{
    // 0: the former in-house format, whose four extensions are written in
    // either letter case.
    "All files (*.*)|*.*|Quom files (*.qsp; *.qsd; *.qch; *.qmd)"
    "|*.qsp;*.QSP;*.qsd;*.QSD;*.qch;*.QCH;*.qmd;*.QMD",
    kDataFiles,                                                           // 1 two-column text
    "Canberra CAM files (*.cnf, *.cam)|*.cnf;*.cam|All files (*.*)|*.*",  // 2
    "Data files (*.dat)|*.dat|All files (*.*)|*.*",                       // 3 ISI
    kRumpFiles,                                                           // 4 RUMP RBS file
    kAllFiles,                                                            // 5 user plug-in
    kAllFiles,                                                            // 6 MCERD
    kAllFiles,                                                            // 7 SWALLOW
    kDataFiles,                                                           // 8 energy/counts
    "xzvk files (*.xzvk)|*.xzvk|idf files (*.idf)|*.idf|xml files (*.xml)|*.xml"
    "|All files (*.*)|*.*",                                  // 9 IDF
    "Canberra AVA files (*.ava)|*.ava|All files (*.*)|*.*",  // 10
    "Fast MPA files (*.mpa)|*.mpa|All files (*.*)|*.*",      // 11
    kDataFiles,                                              // 12 one-column text
    "IAEA SPE files (*.spe)|*.spe|All files (*.*)|*.*",      // 13
    kRumpFiles,                                              // 14 RUMP spectrum
}};

TZVKFileType ZVKFileType(const std::string& FileName) {
  const std::string extension = LowerCase(ExtractFileExt(FileName));
  // Only the name is lower-cased, so a table entry with a capital letter would never match.
  for (const TExtensionType& entry : ZVKExtensionTypes)
    if (entry.FileExtension == extension) return entry.FileType;
  return ZVKFileType_Unknown;
}

std::string ZVKFileExtension(TZVKFileType FileType) {
  if (FileType == ZVKFileType_Legacy) return ".zvk";
  if (FileType == ZVKFileType_IDF) return ".xml";
  return ".xzvk";
}

std::string GetFileNameWithExtension(const std::string& FileName, TZVKFileType FileType) {
  const TZVKFileType current = ZVKFileType(FileName);
  // Also returns a name of unknown type unchanged when FileType is -1.
  if (current == FileType) return FileName;
  // For type 2, "a.tar" becomes "a.xzvk", but "a.xml" falls through to the append and becomes
  // "a.xml.xzvk".
  if (current == ZVKFileType_Legacy && FileType == ZVKFileType_XZVK)
    return FileName.substr(0, FileName.size() - ExtractFileExt(FileName).size()) + ".xzvk";
  return FileName + ZVKFileExtension(FileType);
}

std::string GetSpectrumDataFilter(int Index) {
  // The array's own indexing checks nothing, so the range is tested first.
  if (Index < 0 || Index >= static_cast<int>(SpectrumDataFilters.size()))
    return std::string(kAllFiles);
  return std::string(SpectrumDataFilters[Index]);
}
