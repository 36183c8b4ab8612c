#pragma once
// Reader of the calculation log "Zorvik.log" into a TSimData: one column per
// logged quantity of every reaction over depth, the layers of a quantity
// joined into one column with a break flag on the last point of every layer
// but the last; then effective stopping powers (the derivative of a
// reaction's energy with respect to depth) and depth resolutions (energy
// straggling divided by the effective stopping power of the same reaction
// at the same place).
//
// Layout read: a block per layer, "Layer n", the group "Projectile data"
// with its column lines (the first, the depth, is the x of every column),
// one group per reaction (its title line, then "Column k: quantity" lines),
// "Begin data", the ruler of column numbers and the data rows: the depth and
// one value per column, each followed by a blank. The first line whose first
// item is no number ends a layer's rows ("End data", the time lines). A
// dual-scattering section inside a row is skipped and the row read on after
// it; of a log with several calculations (the sub-runs of a rough sample)
// the first is read. Numbers are read with "."; lines end with CR LF or LF.

#include <cstdio>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>

#include "apps/drevolta/model/SimData.h"

inline constexpr int LogReadBufferSize = 120000;

// A log that cannot be opened or holds a row that cannot be read: the file,
// the 1-based line (0 when the file could not be opened) and the reason.
class ELogFileError : public std::runtime_error {
 public:
  ELogFileError(const std::string& FileName, int LineNumber, const std::string& Reason);
  const std::string& FileName() const { return FFileName; }
  int LineNumber() const { return FLineNumber; }
  const std::string& Reason() const { return FReason; }

 private:
  std::string FFileName;
  int FLineNumber;
  std::string FReason;
};

// Reads the whole log into Data (reset first). Throws ELogFileError; Data
// then keeps what was read up to the fault.
void ReadLogFile(const std::string& FileName, TSimData& Data);

// --- The steps of the reader ------------------------------------------------

// Lines of a text file through a buffer of LogReadBufferSize bytes, the line
// end (LF or CR LF) removed; lines can be given back for a look ahead.
class TLogLineReader {
 public:
  // Throws ELogFileError when the file cannot be opened.
  explicit TLogLineReader(const std::string& FileName);
  ~TLogLineReader();
  TLogLineReader(const TLogLineReader&) = delete;
  TLogLineReader& operator=(const TLogLineReader&) = delete;

  // The next line; false at the end of the file.
  bool ReadLine(std::string& Line);
  // Line becomes the next line to read again (the last given back first).
  void Unread(std::string Line);
  // Nothing is left to read.
  bool Eof();
  // 1-based number of the line read last.
  int LineNumber() const { return FLineNumber; }
  const std::string& FileName() const { return FFileName; }
  [[noreturn]] void Fail(const std::string& Reason) const;

 private:
  bool Fill();

  std::string FFileName;
  std::FILE* FFile = nullptr;
  std::unique_ptr<char[]> FBuffer;
  std::size_t FPos = 0, FEnd = 0;
  std::deque<std::string> FPending;
  int FLineNumber = 0;
};

// The number of the next layer block ("Layer n"); 0 at the end of the file
// or when the text after "Layer" is no number.
int FindLayerHeader(TLogLineReader& Reader);
// The quantity of a "Column k: quantity" line (the text after the first
// ": "); empty for any other line and at the end of the file.
std::string ReadColumnTitle(TLogLineReader& Reader);
// Column lines up to the first other line; with Create each becomes a column
// titled GroupName, " : " and the quantity.
void ReadColumnTitles(TLogLineReader& Reader, TSimData& Data, const std::string& GroupName,
                      bool Create);
// One row: the depth, NumLead values for columns 0 .. NumLead - 1 and one
// value for each column from FirstColumn on. False (the line consumed) when
// the first item is no number or the file has ended.
bool ReadDataRow(TLogLineReader& Reader, TSimData& Data, int NumLead, int FirstColumn);
void ReadDataRows(TLogLineReader& Reader, TSimData& Data, int NumLead, int FirstColumn);
// Joins the columns of equal title in column order, flagging the last point
// of each piece but the last.
void MergeLayerColumns(TSimData& Data);
// A column of category cat_Stopping: |d(column i)/d depth|, 0 at a point
// where the energy is exactly 0 and at the point before it; its index.
int AddEffectiveStoppingColumn(TSimData& Data, int i, const std::string& StoppingTitle);
void AddEffectiveStoppingColumns(TSimData& Data);
// A column of category cat_DepthResolution: column i divided by the matching
// effective stopping power of its reaction, points of stopping 0 left out;
// -1, with the incompatibility message, when the reaction has none.
int AddDepthResolutionColumn(TSimData& Data, int i, const std::string& ResolutionTitle);
void AddDepthResolutionColumns(TSimData& Data);

// The message of a straggling column without an effective-stopping partner.
inline constexpr const char* IncompatibilityTitle = "Incompatible calculation log";
inline constexpr const char* IncompatibilityText =
    "Incompatibility with used version of ZORVIK detected.\r\nResults for effective stopping "
    "powers and depth resolutions may be incorrect.";
