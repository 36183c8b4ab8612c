/*
 * Answers the log viewer's questions from strings and column titles alone, keeping no state
 * between calls. A file name passes through the extension test to decide whether it is itself the
 * log or needs the one beside it. Column titles are looked up in two ways: by substring for what a
 * chart shows, and through the data's own index for what the user chose.
 */
#include "apps/pellwyn/LogViewLogic.h"

#include <filesystem>

#include "apps/drevolta/model/ZorvikConnection.h"
#include "core/StringUtils.h"

namespace zorvik::pellwyn {

std::string CaptionText(const std::string& ActiveFileName) {
  if (ActiveFileName.empty()) return ProgramName;
  return ConcatWords(ProgramName, "-", ActiveFileName);
}

bool FileHasExtension(const std::string& FileName, const std::string& Ext) {
  const std::string ext = std::filesystem::path(FileName).extension().string();
  // The extension from the path includes its dot, so ".LOG" has size 4 against 3 for "log". Equal
  // sizes also keep ext[i + 1] in range below.
  if (ext.size() != Ext.size() + 1 || ext[0] != '.') return false;
  for (std::size_t i = 0; i < Ext.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(ext[i + 1]) != lower(Ext[i])) return false;
  }
  return true;
}

std::string LogFileName(const std::string& FileName) {
  if (FileHasExtension(FileName, "log")) return FileName;
  return TZorvikConnection::LogFileBeside(FileName);
}

std::string DocumentArgument(const std::vector<std::string>& Args) {
  for (std::size_t i = 1; i < Args.size(); ++i) {
    const std::string& a = Args[i];
    // A slash may also begin an absolute path. Such an argument is only compared in upper case
    // without its first character, and "/tmp/a.log" is returned unchanged.
    const bool marked = !a.empty() && (a[0] == '-' || a[0] == '/');
    std::string word = marked ? a.substr(1) : std::string();
    for (char& c : word)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (word != "EMBEDDING" && word != "AUTOMATION") return a;
  }
  return {};
}

std::string OpenProblemText(const std::string& FileName) {
  return ConcatWords("A problem occured while opening file", FileName, ".") + "\r\n" +
         "The file could not be opened.";
}

std::string UseProblemText(const std::string& FileName, const std::string& Reason) {
  return ConcatWords("A problem occured using file", FileName, ".") + "\r\n" + Reason;
}

std::string CalculationProblemText(const std::string& FileName) {
  return ConcatWords("A problem occured calculating data from file", FileName, ".");
}

std::vector<bool> MarkSelected(const TSimData& Data, const std::vector<std::string>& SeriesTitles) {
  std::vector<bool> selected(static_cast<std::size_t>(Data.NumberOfColums()), false);
  // A title found in no column marks nothing, and two titles that match the same column leave one
  // mark.
  for (const std::string& title : SeriesTitles)
    for (int i = 0; i < Data.NumberOfColums(); ++i)
      if (Data.GetTitle(i).find(title) != std::string::npos) {
        selected[static_cast<std::size_t>(i)] = true;
        break;
      }
  return selected;
}

std::vector<int> ChosenColumns(const TSimData& Data, const std::vector<std::string>& Chosen) {
  std::vector<int> columns;
  for (const std::string& title : Chosen) {
    const int i = Data.Index(title);
    // A negative index means no such column; a title chosen twice gives its column twice.
    if (i >= 0) columns.push_back(i);
  }
  return columns;
}

}  // namespace zorvik::pellwyn
