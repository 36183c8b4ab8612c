#pragma once
// Data-file types by extension, the completion of a file name with the
// extension of a type, and the open-dialog filters of the spectrum import
// formats.

#include <array>
#include <string>
#include <string_view>

using TZVKFileType = int;
inline constexpr TZVKFileType ZVKFileType_Unknown = -1;  // also: decide by the extension
inline constexpr TZVKFileType ZVKFileType_Legacy = 0;    // legacy text file
inline constexpr TZVKFileType ZVKFileType_IDF = 1;       // IDF file of another program
inline constexpr TZVKFileType ZVKFileType_XZVK = 2;      // the program's own XML file

struct TExtensionType {
  std::string_view FileExtension;
  TZVKFileType FileType;
};

// Searched in this order.
inline constexpr std::array<TExtensionType, 13> ZVKExtensionTypes{{
    {".xzvk", ZVKFileType_XZVK},
    {".zvk", ZVKFileType_Legacy},
    {".szvk", ZVKFileType_XZVK},
    {".tar", ZVKFileType_Legacy},
    {".lay", ZVKFileType_Legacy},
    {".xtarget", ZVKFileType_XZVK},
    {".xfoil", ZVKFileType_XZVK},
    {".xwindow", ZVKFileType_XZVK},
    {".xsetup", ZVKFileType_XZVK},
    {".xcalc", ZVKFileType_XZVK},
    {".xlay", ZVKFileType_XZVK},
    {".xml", ZVKFileType_IDF},
    {".idf", ZVKFileType_IDF},
}};

// Open-dialog filters by spectrum import format (0 .. 14): descriptions and
// patterns alternating, separated by "|".
extern const std::array<std::string_view, 15> SpectrumDataFilters;

// Type of the file name's extension (from its last "." after the last "/",
// compared in lower case); -1 when it is not in the table.
TZVKFileType ZVKFileType(const std::string& FileName);
// ".zvk" for 0, ".xml" for 1, ".xzvk" for every other type.
std::string ZVKFileExtension(TZVKFileType FileType);
// FileName with the extension of FileType: unchanged when it has one of
// that type; a legacy extension replaced by ".xzvk" for type 2; otherwise
// the type's extension appended.
std::string GetFileNameWithExtension(const std::string& FileName, TZVKFileType FileType);
// The filter of a spectrum import format; "All files (*.*)|*.*" for other
// indices.
std::string GetSpectrumDataFilter(int Index);
