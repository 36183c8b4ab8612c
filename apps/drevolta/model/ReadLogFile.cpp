/*
 * Reads a layered text log into columns over depth, then derives stopping powers and depth
 * resolutions from them. ReadLogFile drives the work: TLogLineReader hands out lines,
 * FindLayerHeader and ReadColumnTitles set up the columns of a layer, and ReadDataRows fills them
 * by position. The steps share the reader's place in the file, so each has to consume exactly the
 * lines the next one does not expect, or give them back through Unread. Joining the layers,
 * setting the categories, adding stopping columns and adding resolution columns have to run in
 * that order, since the later steps look up titles and categories the earlier ones leave.
 */
#include "apps/drevolta/model/ReadLogFile.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

#include "core/MessageDlgX.h"
#include "core/StringUtils.h"

namespace {

// Both markers are compared with whole lines, so a line with even one extra blank before or after
// the text does not count as a marker.
constexpr std::string_view kDualStart = "--------- Start dual scattering calculation ---------";
constexpr std::string_view kDualStop = "--------- Stop dual scattering calculation ---------";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The blank-separated items of a line, one after the other.
class TItems {
 public:
  // The items are views into the caller's text, not copies. The text has to outlive them, and once
  // it changes a new TItems is needed, as ReadDataRow makes one for a continued row.
  explicit TItems(std::string_view Line) : FLine(Line) {}
  // The next item; false at the end of the line.
  bool Next(std::string_view& Item) {
    while (FPos < FLine.size() && IsBlank(FLine[FPos])) ++FPos;
    if (FPos >= FLine.size()) return false;
    const std::size_t start = FPos;
    while (FPos < FLine.size() && !IsBlank(FLine[FPos])) ++FPos;
    Item = FLine.substr(start, FPos - start);
    return true;
  }

 private:
  std::string_view FLine;
  std::size_t FPos = 0;
};

// A number as the log writes it: "." as decimal point, an optional exponent,
// and "+Inf", "-Inf", "Nan" for values that are not finite.
bool ToNumber(std::string_view Item, double& Value) {
  // from_chars accepts a minus sign but no plus, so one plus is taken off first: "+1.5E+03" gives
  // 1500, while "++1" is refused.
  if (!Item.empty() && Item.front() == '+') Item.remove_prefix(1);
  if (Item.empty() || Item.front() == '+') return false;
  // The item has to be used up completely: "12a" would parse as 12 but leaves "a" over and is
  // refused, as is a number outside the range of double. from_chars ignores the locale, so the
  // decimal point is "." on every system.
  const auto [end, ec] = std::from_chars(Item.data(), Item.data() + Item.size(), Value);
  return ec == std::errc() && end == Item.data() + Item.size();
}

// Blanks are trimmed by hand because from_chars skips none: " 2 " gives 2. "2.0", "2 of 3" and a
// number too large for int give false.
bool ToInteger(std::string_view Text, int& Value) {
  while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
  if (!Text.empty() && Text.front() == '+') Text.remove_prefix(1);
  if (Text.empty()) return false;
  const auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  return ec == std::errc() && end == Text.data() + Text.size();
}

// After a row's line: a dual-scattering section that follows (after empty
// lines) is skipped; the line after its end continues the row and is
// returned in Continuation. False, with every line looked at given back,
// when no section follows.
bool SkipDualScattering(TLogLineReader& Reader, std::string& Continuation) {
  // The lines looked at in vain, in reading order, so that the look-ahead can be undone
  // completely.
  std::vector<std::string> seen;
  std::string line;
  while (Reader.ReadLine(line)) {
    if (line == kDualStart) {
      while (Reader.ReadLine(line))
        if (line == kDualStop) break;
      // ReadLine leaves the line empty at the end of the file, so this comparison tells a section
      // that was closed from one that was cut off.
      if (line != kDualStop) Reader.Fail("The dual-scattering section has no end.");
      // When the file ends right after the section, the continuation is empty; ReadDataRow then
      // finds no item in it and comes to its end-of-file check.
      if (!Reader.ReadLine(Continuation)) Continuation.clear();
      return true;
    }
    // Tested before the move below, which leaves the content of line unspecified. Empty lines keep
    // the search going; the first other line that is not the start marker ends it.
    const bool empty = line.find_first_not_of(" \t") == std::string::npos;
    seen.push_back(std::move(line));
    if (!empty) break;
  }
  for (auto it = seen.rbegin(); it != seen.rend(); ++it) Reader.Unread(std::move(*it));
  return false;
}

}  // namespace

// --- Errors -----------------------------------------------------------------

namespace {

std::string ErrorText(const std::string& FileName, int LineNumber, const std::string& Reason) {
  std::string where = QuotedFileName(FileName);
  if (LineNumber > 0) where = "line " + std::to_string(LineNumber) + " of " + where;
  return ConcatWords("Unable to read the calculation log:", where + ":", Reason);
}

}  // namespace

ELogFileError::ELogFileError(const std::string& FileName, int LineNumber, const std::string& Reason)
    : std::runtime_error(ErrorText(FileName, LineNumber, Reason)),
      FFileName(FileName),
      FLineNumber(LineNumber),
      FReason(Reason) {}

// --- Lines ------------------------------------------------------------------

TLogLineReader::TLogLineReader(const std::string& FileName) : FFileName(FileName) {
  // Binary mode hands over the bytes as they are, so the CR of a CR LF line end arrives too and is
  // removed in ReadLine.
  FFile = std::fopen(FileName.c_str(), "rb");
  if (!FFile) {
    // Copied at once, since the calls that build the message may change errno.
    const int error = errno;
    throw ELogFileError(FileName, 0,
                        ConcatWords("The file could not be opened",
                                    "(" + std::string(std::strerror(error)) + ")."));
  }
  FBuffer = std::make_unique<char[]>(LogReadBufferSize);
}

TLogLineReader::~TLogLineReader() {
  if (FFile) std::fclose(FFile);
}

// Overwrites the whole buffer, so it may be called only when FPos has reached FEnd. Bytes that
// arrive before a read error are still handed out; the error is reported by the call that gets
// none.
bool TLogLineReader::Fill() {
  FPos = 0;
  FEnd = std::fread(FBuffer.get(), 1, LogReadBufferSize, FFile);
  if (FEnd == 0 && std::ferror(FFile)) Fail("The file could not be read.");
  return FEnd > 0;
}

bool TLogLineReader::ReadLine(std::string& Line) {
  // Lines given back come before anything in the buffer, since they stand earlier in the file.
  if (!FPending.empty()) {
    Line = std::move(FPending.front());
    FPending.pop_front();
    ++FLineNumber;
    return true;
  }
  Line.clear();
  // Tells an empty line from the end of the file: "a", LF, LF gives "a", then an empty line, then
  // false. A last line without LF still counts as a line.
  bool any = false;
  for (;;) {
    if (FPos >= FEnd && !Fill()) break;
    any = true;
    const char* start = FBuffer.get() + FPos;
    const void* lf = std::memchr(start, '\n', FEnd - FPos);
    if (lf) {
      const std::size_t n = static_cast<const char*>(lf) - start;
      Line.append(start, n);
      FPos += n + 1;
      break;
    }
    // No LF in the rest of the buffer: this part is kept and the loop goes on with the next fill,
    // so a line may be longer than the buffer.
    Line.append(start, FEnd - FPos);
    FPos = FEnd;
  }
  if (!any) return false;
  // Done once the line is complete, so that a CR at the end of one fill and its LF at the start of
  // the next are still removed together.
  if (!Line.empty() && Line.back() == '\r') Line.pop_back();
  ++FLineNumber;
  return true;
}

void TLogLineReader::Unread(std::string Line) {
  FPending.push_front(std::move(Line));
  --FLineNumber;
}

bool TLogLineReader::Eof() {
  if (!FPending.empty()) return false;
  if (FPos < FEnd) return false;
  // With the buffer used up only another read can tell whether more follows. Eof may therefore
  // load the next bytes, and it throws when that read fails.
  return !Fill();
}

void TLogLineReader::Fail(const std::string& Reason) const {
  throw ELogFileError(FFileName, FLineNumber, Reason);
}

// --- Header -----------------------------------------------------------------

int FindLayerHeader(TLogLineReader& Reader) {
  std::string line;
  while (Reader.ReadLine(line)) {
    const std::size_t p = line.find("Layer");
    if (p == std::string::npos) continue;
    int n = 0;
    // The word's 5 characters are cut out and the rest of the line has to be a number: "Layer 2"
    // leaves " 2" and gives 2, while "Layer 2 of 3" gives 0. The line is consumed either way, so
    // after a 0 ReadLogFile goes on searching below it.
    std::string rest = line.substr(0, p) + line.substr(p + 5);
    return ToInteger(rest, n) ? n : 0;
  }
  return 0;
}

// The line is consumed even when it is no column line. "Column 4: Detected energy [keV]" gives
// "Detected energy [keV]".
std::string ReadColumnTitle(TLogLineReader& Reader) {
  std::string line;
  if (!Reader.ReadLine(line)) return {};
  if (line.find("Column") == std::string::npos) return {};
  const std::size_t p = line.find(": ");
  return p == std::string::npos ? std::string() : line.substr(p + 2);
}

void ReadColumnTitles(TLogLineReader& Reader, TSimData& Data, const std::string& GroupName,
                      bool Create) {
  for (;;) {
    // The line that ends the list is consumed too. ReadLogFile counts on this: it disposes of the
    // line after each group and, after "Begin data", of the ruler.
    const std::string title = ReadColumnTitle(Reader);
    if (title.empty()) return;
    if (Create) Data.Column[Data.CreateColumn()]->Title = GroupName + TitleSeparator + title;
  }
}

// --- Rows -------------------------------------------------------------------

bool ReadDataRow(TLogLineReader& Reader, TSimData& Data, int NumLead, int FirstColumn) {
  std::string line;
  if (!Reader.ReadLine(line)) return false;
  TItems items(line);
  std::string_view item;
  double depth = 0;
  if (!items.Next(item) || !ToNumber(item, depth)) return false;

  // Columns of the row: the projectile's 0 .. NumLead - 1, then this layer's
  // from FirstColumn on.
  const int n = Data.NumberOfColums();
  // With 3 projectile columns and 4 reaction columns per layer, layer 2 has FirstColumn 7 and n
  // 11, so a row holds 3 + 4 = 7 values. A layer without reactions has FirstColumn equal to n and
  // only the projectile's values.
  const int count = NumLead + (FirstColumn < n ? n - FirstColumn : 0);
  std::string continuation;
  for (int k = 0; k < count;) {
    if (!items.Next(item)) {
      // The line has ended before the row: a dual-scattering section may
      // stand in between; a file that ends here keeps the values read.
      if (!SkipDualScattering(Reader, continuation)) {
        // The values stored so far stay in their columns, so after a file cut off within a row the
        // first columns can hold one point more than the later ones.
        if (Reader.Eof()) return false;
        Reader.Fail("The data row ends after " + std::to_string(k) + " of " +
                    std::to_string(count) + " values.");
      }
      line = std::move(continuation);
      // The old items point into the text just replaced. k is not advanced: if the line ended
      // after 4 values, the first item of the continuation is value 5.
      items = TItems(line);
      continue;
    }
    double value = 0;
    if (!ToNumber(item, value))
      Reader.Fail(ConcatWords("Value", std::to_string(k + 1), "after the depth is not a number:",
                              "\"" + std::string(item) + "\"."));
    // With NumLead 3 and FirstColumn 7, k = 2 goes to column 2 and k = 3 to column 7.
    const int column = k < NumLead ? k : FirstColumn + k - NumLead;
    Data.Column[column]->AddXYFast(depth, value, false);
    ++k;
  }
  // A dual-scattering calculation after the row's last value; the rest of
  // the row's line is not read.
  SkipDualScattering(Reader, continuation);
  return true;
}

void ReadDataRows(TLogLineReader& Reader, TSimData& Data, int NumLead, int FirstColumn) {
  while (ReadDataRow(Reader, Data, NumLead, FirstColumn)) {
  }
}

// --- The whole file ---------------------------------------------------------

void ReadLogFile(const std::string& FileName, TSimData& Data) {
  // Emptied before the file is opened, so a log that cannot be opened leaves Data empty and not
  // with the results of an earlier one.
  Data.Reset();
  TLogLineReader reader(FileName);
  int NumLead = 0;
  try {
    while (!reader.Eof()) {
      const int layer = FindLayerHeader(reader);
      // No layer number was found, either at the end of the file or on a line whose rest is no
      // number; Eof in the loop condition tells the two apart.
      if (layer == 0) continue;
      // A further calculation in the same log (the sub-runs of a rough
      // sample) starts at layer 1 again; its columns would not line up
      // with those read, so the first calculation is what is read.
      if (layer == 1 && NumLead > 0) break;
      std::string group, line;
      reader.ReadLine(group);
      reader.ReadLine(line);  // the depth column's caption: the depth is every column's x
      // Only layer 1 creates the projectile's columns. For later layers the same lines are just
      // passed over, and their values are appended to the existing columns.
      ReadColumnTitles(reader, Data, group, layer == 1);
      if (layer == 1) NumLead = Data.NumberOfColums();
      // The columns of this layer's reactions follow all that exist so far.
      const int firstColumn = Data.NumberOfColums();
      for (;;) {
        if (!reader.ReadLine(line)) break;
        // Noted before ReadColumnTitles runs, which is called for "Begin data" as well: it finds
        // no column line there and thereby consumes the ruler, leaving the reader at the first
        // row.
        const bool begin = line.find("Begin data") != std::string::npos;
        ReadColumnTitles(reader, Data, line, true);
        if (begin) break;
      }
      ReadDataRows(reader, Data, NumLead, firstColumn);
    }
  } catch (...) {
    // Columns kept after a fault are trimmed as well, but they are neither joined nor categorized,
    // and derived columns are missing.
    Data.TrimAll();
    throw;
  }
  Data.TrimAll();
  // Joined before the derivation, so that the slope is taken once over a quantity's whole depth.
  // CategorizeAll comes before the derived columns, which set their own category.
  MergeLayerColumns(Data);
  Data.CategorizeAll();
  AddEffectiveStoppingColumns(Data);
  AddDepthResolutionColumns(Data);
}

// --- Joining the layers -----------------------------------------------------

void MergeLayerColumns(TSimData& Data) {
  if (Data.NumberOfColums() < 2) return;
  for (int i = 0; i < Data.NumberOfColums(); ++i) {
    TDataColumn& target = *Data.Column[i];
    int j = i + 1;
    while (j < Data.NumberOfColums()) {
      const TDataColumn& piece = *Data.Column[j];
      if (piece.Title != target.Title) {
        ++j;
        continue;
      }
      // If the first layer gave 40 points and the second 25, Break[39] is set and the new points
      // become 40 to 64.
      if (target.NumPoints > 0) target.Break[target.NumPoints - 1] = true;
      for (int k = 0; k < piece.NumPoints; ++k) target.AddXYFast(piece.x[k], piece.y[k], false);
      target.Trim();
      // The next column moves into place j, so j is not advanced. piece must not be used after
      // this.
      Data.DeleteColumn(j);
    }
  }
}

// --- Derived columns --------------------------------------------------------

namespace {

// Quantity is searched as a part of the title, so it includes the unit's bracket: "path in [keV
// FWHM]" does not match a title with "path in + out [keV FWHM]".
struct TDerivedRow {
  const char* Quantity;  // the source column's title contains it
  const char* Title;     // quantity of the new column
};

constexpr TDerivedRow kStoppingRows[] = {
    {"Energy at surface, total (all contributions), mean energy [keV]",
     "Effective stopping power at surface [keV/1E15 at./cm2]"},
    {"Energy after foil, mean energy [keV]",
     "Effective stopping power after foil [keV/1E15 at./cm2]"},
    {"Detected energy [keV]", "Effective stopping power [keV/1E15 at./cm2]"},
    {"Energy at surface [keV]", "Effective stopping power at surface [keV/1E15 at./cm2]"},
    {"Energy after foil [keV]", "Effective stopping power after foil [keV/1E15 at./cm2]"},
};

constexpr TDerivedRow kResolutionRows[] = {
    {"Energy-loss straggling at surface [keV FWHM]",
     "Depth resolution at surface, contribution of energy-loss straggling [1E15 at./cm2]"},
    {"Geometrical straggling at surface [keV FWHM]",
     "Depth resolution at surface, contribution of geometrical straggling [1E15 at./cm2]"},
    {"Multiple scattering at surface, energy straggling, path in [keV FWHM]",
     "Depth resolution at surface, contribution of multiple scattering, path in [1E15 at./cm2]"},
    {"Multiple scattering at surface, energy straggling, path out [keV FWHM]",
     "Depth resolution at surface, contribution of multiple scattering, path out [1E15 at./cm2]"},
    {"Multiple scattering at surface, energy straggling, path in + out [keV FWHM]",
     "Depth resolution at surface, contribution of multiple scattering, path in + out [1E15 "
     "at./cm2]"},
    {"Energy straggling at surface, total (all contributions) [keV FWHM]",
     "Total depth resolution at surface [1E15 at./cm2]"},
    {"Energy straggling after foil, total (all contributions) [keV FWHM]",
     "Total depth resolution after foil [1E15 at./cm2]"},
    {"Energy-loss straggling in detector [keV FWHM]",
     "Final depth resolution, contribution of energy-loss straggling in detector [1E15 at./cm2]"},
    {"Detector resolution [keV FWHM]",
     "Final depth resolution, contribution of detector resolution [1E15 at./cm2]"},
    {"Energy resolution (straggling + detector) [keV FWHM]", FinalResolutionTitle},
    {"Straggling due to multiple scattering, path in, at surface [keV FWHM]",
     "Depth resolution at surface, contribution of multiple scattering, path in [1E15 at./cm2]"},
    {"Straggling due to multiple scattering, path out, at surface [keV FWHM]",
     "Depth resolution at surface, contribution of multiple scattering, path out [1E15 at./cm2]"},
    {"Total straggling at surface [keV FWHM]", "Total depth resolution at surface [1E15 at./cm2]"},
    {"Total straggling after foil [keV FWHM]", "Total depth resolution after foil [1E15 at./cm2]"},
};

bool Contains(const std::string& S, std::string_view Part) {
  return S.find(Part) != std::string::npos;
}

}  // namespace

// The energy is copied and differentiated in place, which gives the slope over depth; Abs drops
// the sign, as the energy may fall or rise with depth.
int AddEffectiveStoppingColumn(TSimData& Data, int i, const std::string& StoppingTitle) {
  const int s = Data.CreateColumn();
  const TDataColumn& energy = *Data.Column[i];
  TDataColumn& stopping = *Data.Column[s];
  stopping.SetEqual(energy);
  stopping.Differentiate();
  stopping.Abs();
  stopping.Title = Data.Get_Reaction(i) + TitleSeparator + StoppingTitle;
  Data.Set_Category(s, cat_Stopping);
  // Where the product has no energy left, the slope means nothing.
  for (int k = 0; k < energy.NumPoints; ++k)
    if (energy.y[k] == 0) {
      // The slope at the point before still reaches into the zero, so it goes too: for energies
      // 300, 120, 0, 0 the points 1 to 3 become 0. AddDepthResolutionColumn later leaves such
      // points out.
      stopping.y[k] = 0;
      if (k >= 1) stopping.y[k - 1] = 0;
    }
  return s;
}

void AddEffectiveStoppingColumns(TSimData& Data) {
  // Counted before the loop, so that the columns added here are not searched themselves.
  const int n = Data.NumberOfColums();
  for (int i = 0; i < n; ++i)
    for (const TDerivedRow& row : kStoppingRows)
      if (Contains(Data.Column[i]->Title, row.Quantity))
        AddEffectiveStoppingColumn(Data, i, row.Title);
}

int AddDepthResolutionColumn(TSimData& Data, int i, const std::string& ResolutionTitle) {
  // The titles are split into reaction and quantity because the partner has to belong to the same
  // reaction, while its quantity depends on where the straggling is taken: at the surface, after
  // the foil or as detected.
  const std::string quantity = Data.Get_DataType(i), reaction = Data.Get_Reaction(i);
  std::string stoppingText;
  if (Contains(quantity, "at surface")) stoppingText = "Effective stopping power at surface";
  if (Contains(quantity, "after foil")) stoppingText = "Effective stopping power after foil";
  if (Contains(quantity, "Energy-loss straggling in detector") ||
      Contains(quantity, "Detector resolution") ||
      Contains(quantity, "Energy resolution (straggling + detector)"))
    stoppingText = "Effective stopping power [keV/1E15 at./cm2]";

  // The search runs to the end, so of several matching stopping columns the last one is used.
  int b = -1;
  for (int j = 0; j < Data.NumberOfColums(); ++j)
    if (Data.Get_Category(j) == cat_Stopping && Data.Get_Reaction(j) == reaction &&
        Contains(Data.Get_DataType(j), stoppingText))
      b = j;
  if (b < 0) {
    if (MessageDlgX) MessageDlgX->ShowError(IncompatibilityTitle, IncompatibilityText);
    return -1;
  }

  const int r = Data.CreateColumn();
  const TDataColumn& straggling = *Data.Column[i];
  const TDataColumn& stopping = *Data.Column[b];
  TDataColumn& resolution = *Data.Column[r];
  // Points are paired by index, not by depth, so both columns need the same depths in the same
  // order; surplus points of the longer one are ignored.
  const int n = std::min(straggling.NumPoints, stopping.NumPoints);
  for (int k = 0; k < n; ++k) {
    const double s = stopping.y[k];
    // Energy width over energy per depth gives a depth: 12 keV at 0.03 keV per 1E15 at./cm2 is 400
    // in units of 1E15 at./cm2.
    if (s != 0) resolution.AddXYFast(stopping.x[k], straggling.y[k] / s, stopping.Break[k]);
  }
  resolution.Trim();
  resolution.Title = reaction + TitleSeparator + ResolutionTitle;
  Data.Set_Category(r, cat_DepthResolution);
  return r;
}

void AddDepthResolutionColumns(TSimData& Data) {
  const int n = Data.NumberOfColums();
  for (int i = 0; i < n; ++i)
    for (const TDerivedRow& row : kResolutionRows)
      if (Contains(Data.Column[i]->Title, row.Quantity))
        AddDepthResolutionColumn(Data, i, row.Title);
}
