#pragma once
// What the log viewer decides without a window: its caption, which file is
// a log and which log belongs to a data file, the texts of its error boxes,
// which columns a chart shows now, and which columns the data-selection
// dialog's chosen titles name.

#include <string>
#include <vector>

#include "apps/drevolta/model/SimData.h"

namespace zorvik::pellwyn {

inline constexpr const char* ProgramName = "Pellwyn";
inline constexpr const char* DepthAxisTitle = "Depth (10¹⁵ atoms/cm²)";
inline constexpr const char* UsersGuideName = "PELLWYN-Users-Guide.pdf";
inline constexpr const char* OpenFilter =
    "All ZORVIK data files (*.xzvk; *.zvk)|*.xzvk; *.zvk|ZORVIK data files (*.xzvk)|*.xzvk|"
    "ZORVIK data files version 6 and earlier (*.zvk)|*.zvk|IBA data format files (*.xml; "
    "*.idf)|*.xml; *.idf|Log-files (*.log)|*.log";
inline constexpr const char* SaveFilter =
    "Data files (*.dat)|*.dat|Text files (*.txt)|*.txt|All files (*.*)|*.*";

// "Pellwyn", or "Pellwyn - " and the document's file name.
std::string CaptionText(const std::string& ActiveFileName);
// The extension of FileName is "." and Ext, in any case.
bool FileHasExtension(const std::string& FileName, const std::string& Ext);
// A ".log" file itself; for a data file the log that the main program
// writes beside it ("Zorvik.log" in its folder, or the one name there that
// differs from it in case only).
std::string LogFileName(const std::string& FileName);

// The document named on the command line (argument 0 the program): the
// first argument, whatever it begins with, except the switches EMBEDDING
// and AUTOMATION of a start for automation, which name no file. Empty
// without one.
std::string DocumentArgument(const std::vector<std::string>& Args);

// The box texts of a document that cannot be used.
std::string OpenProblemText(const std::string& FileName);  // OpenAs refused
std::string UseProblemText(const std::string& FileName, const std::string& Reason);  // CheckInput
std::string CalculationProblemText(const std::string& FileName);  // calculation failed

// One flag per column of Data: the first column (in column order) whose
// title contains a series' title is marked, for every series title.
std::vector<bool> MarkSelected(const TSimData& Data, const std::vector<std::string>& SeriesTitles);
// The columns titled exactly as the chosen entries, in their order; an
// entry that names no column is left out.
std::vector<int> ChosenColumns(const TSimData& Data, const std::vector<std::string>& Chosen);

}  // namespace zorvik::pellwyn
