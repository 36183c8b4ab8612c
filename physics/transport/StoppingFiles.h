#pragma once
// Shared pieces of the stopping-table generators: the energy grid of the
// tables, the line layout of a table, and the diagnosis of a file that could
// not be written.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Line end of every file the generators write.
inline constexpr std::string_view kCRLF = "\r\n";

// Points of a generated table: First, then First multiplied by 1.013 before
// each further point, 1000 in all; for Z1 <= 2 only the points up to
// 50000 keV (838 of them).
std::vector<double> StoppingEnergyGrid(double First, int Z1);
// First point of the Ziegler-Biersack and KKKNS tables: 0.9871668311944719 keV
// multiplied once by 1.013, i.e. 1 keV within rounding.
double GeneratedTableFirstEnergy();

// Electronic and nuclear stopping at an energy, keV per 1e15 atoms/cm^2.
using TStoppingColumns = std::function<std::pair<double, double>(double E)>;

// One line per energy: E, electronic and nuclear stopping as 23-character
// reals separated by one blank, ended by CR LF.
std::string StoppingTableLine(double E, double Se, double Sn);
std::string StoppingTableText(const std::vector<double>& Energies, const TStoppingColumns& Columns);

// Folder of a file name: everything up to and including the last "/".
std::string FolderOf(const std::string& FileName);

// Why a file could not be written into Folder (a name ending in "/"):
// - the folder does not exist: "Directory <Folder> does not exist.", with
//   PreferencesHint a second line pointing to the directory preferences;
// - the file system of the folder is full (ErrorCode ENOSPC or EDQUOT, or
//   fewer than 1000 bytes free): "Disk is full.";
// - otherwise NotWritable.
std::string WriteFailureReason(const std::string& Folder, int ErrorCode,
                               std::string_view NotWritable, bool PreferencesHint);
// "Unable to write to file <FileName>." and, on the next line, the reason.
std::string WriteFailureText(const std::string& FileName, int ErrorCode,
                             std::string_view NotWritable, bool PreferencesHint);

// Writes Text to FileName through a temporary file in its folder. On failure
// the error box Title with WriteFailureText is shown and the result is false.
bool WriteGeneratedFile(const std::string& FileName, std::string_view Text, std::string_view Title,
                        std::string_view NotWritable, bool PreferencesHint);

// The Ziegler-Biersack and KKKNS tables in the stopping-data folder: their
// boxes say "The file or the directory are not writable." and point to the
// directory preferences. CanCreateModelTable tests, before the table is
// computed, that a file can be created in the folder of FileName.
bool CanCreateModelTable(const std::string& FileName, std::string_view Title);
bool WriteModelTable(const std::string& FileName, std::string_view Text, std::string_view Title);

// Whether FileName is an existing regular file.
bool TableFileExists(const std::string& FileName);
