/*
 * Reads a text format of keyword lines in two passes that each open the file anew. The header pass
 * turns every line into a token, lets small line parsers fill the data set in file order, and then
 * resolves the particle words against the element table. The data pass scales its points with the
 * factors the header pass left in the same data set, so it has to run second. Within the header
 * pass Error and Usable start as good and, once turned bad, stay so.
 */
#include "formats/R33IO.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Constants.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/StringUtils.h"
#include "core/Utf8.h"
#include "physics/nuclear/Element.h"

namespace {

// The values must match the 1-based positions in R33Keywords: "REACTION:" is the seventh entry,
// hence 7. Inserting a keyword in the table shifts the numbers after it.
enum TR33Token {
  r33Source = 3,
  r33Address = 5,
  r33Reaction = 7,
  r33Masses = 8,
  r33Composition = 10,
  r33QValue = 11,
  r33Distribution = 12,
  r33Theta = 13,
  r33SigFactors = 15,
  r33Units = 16,
  r33EnFactors = 17,
  r33NValues = 18,
  r33Data = 19,
  r33EndData = 20,
  r33ThetaCM = 21,
  r33DataWord = 23,
  r33EGamma = 24
};

// Data lines after the first one that the energy scan of the header looks at.
constexpr int MaxScanLines = 2000;
const char* const OpenError = "The file could not be opened.";

// Changes ASCII letters only and keeps the byte count, so a position found in the upper-cased copy
// also holds in the original text; StrToToken and GetElementNatural depend on that.
std::string UpperCase(std::string_view S) {
  std::string u(S);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

bool ContainsText(std::string_view Text, std::string_view Word) {
  return UpperCase(Text).find(UpperCase(Word)) != std::string::npos;
}

std::vector<std::string> SplitAtBlanks(std::string_view S) {
  std::vector<std::string> words;
  std::string rest(S), word;
  for (;;) {
    StrToSubStr(rest, word, rest);
    if (word.empty()) return words;
    words.push_back(word);
  }
}

// The first number of a line.
bool FirstNumber(std::string_view Text, double& Value) {
  double v[5];
  int count = 0;
  StrToVal(Text, v[0], v[1], v[2], v[3], v[4], count);
  // Value is left alone on failure, so what the caller had stored there survives.
  if (count < 1) return false;
  Value = v[0];
  return true;
}

// Mean of the values whose magnitude exceeds 1e-6; 0 when none does.
double MeanOfNonZero(const double* V, int Count) {
  // Places filled with 0 do not pull the mean down: 0, 1000, 3000, 0, 0 gives 4000 / 2 = 2000.
  double sum = 0.0;
  int n = 0;
  for (int k = 0; k < Count; ++k)
    if (std::fabs(V[k]) > 1e-6) {
      sum += V[k];
      ++n;
    }
  return n > 0 ? sum / n : 0.0;
}

// A factor line: its first number when readable and not 0.
int GetFactor(std::string_view Text, double& Factor) {
  double v = 0.0;
  // A factor of 0 would turn all scaled values into 0; it is refused and the former factor stays,
  // 1.0 by default in the header pass.
  if (!FirstNumber(Text, v) || v == 0.0) return -1;
  Factor = v;
  return 1;
}

void ReplaceWord(std::string& Word, std::string_view From, std::string_view To) {
  if (Word == From) Word = To;
}

// Z and M of a particle word from the element table ("g" is the photon; d,
// t and a name hydrogen-2, hydrogen-3 and helium-4). M becomes the table
// mass of the element's isotope with M's mass number when there is one. A
// nucleus of natural composition whose mass was given as ALL (read as 0)
// takes the element's mean mass.
bool GetZandM(const std::string& Word, int& Z, double& M, bool Natural) {
  // Handled before the table lookup because a photon's mass of 0 would fail the final test for a
  // positive mass.
  if (Word == "g") {
    Z = 0;
    M = 0.0;
    return true;
  }
  TElement element;
  element.GetAtomData(Word, true);
  Z = element.Z;
  if (Z < 0) return false;
  if (Natural && M == 0.0) M = element.M;
  // No nuclide is heavier than this; larger or non-finite masses mark a
  // damaged header (and must not reach the integer mass number).
  constexpr double kMaxNuclideMass = 1000.0;
  if (!std::isfinite(M) || M < 0.0 || M > kMaxNuclideMass) return false;
  // A header mass of 26.98 rounds to mass number 27 and is replaced by the table mass of that
  // isotope; without such an isotope the given mass stays.
  if (const TIsotope* iso = element.GetIsotope(static_cast<int>(std::nearbyint(M)))) M = iso->M();
  return M > 0.0;
}

// What the header pass collects besides the data set's own fields.
struct THeader {
  std::string ReactionText;
  std::string SourceText;
  std::string AngleText;
  std::string Target, Projectile, Ejectile, Residual;
};

// Energy range from the data lines that follow an NVALUES or DATA line, up to
// ENDDATA. Only lines that begin with a number count, so a DATA line after
// NVALUES does not pose as a data line of energy 0.
void ScanEnergies(TFreeFormatReader& F, TCrSecData& D) {
  std::string line, rest;
  int following = -1;  // -1 until the first data line
  while (following < MaxScanLines && F.ReadLine(line)) {
    int token = 0;
    StrToToken(line, token, rest);
    if (token == r33EndData) return;
    double e = 0.0;
    const bool isData = token == -1 && FirstNumber(line, e);
    if (following < 0) {
      if (!isData) continue;
      // The first data line sets both ends of the range, even when its energy is 0. EnFactor is
      // applied as read so far, so its line has to come before the data: with 1000, energies 0.5
      // and 2 give a range of 500 to 2000.
      D.EMin = D.EMax = e * D.EnFactor;
      following = 0;
      continue;
    }
    // Lines without a number count as well, so the scan also ends in a file that has no ENDDATA
    // line.
    ++following;
    if (!isData) continue;
    e *= D.EnFactor;
    if (e > 0.0) {
      D.EMin = std::min(D.EMin, e);
      D.EMax = std::max(D.EMax, e);
    }
  }
}

void SplitReaction(TCrSecData& D, THeader& H, bool& Error, bool& Usable) {
  if (GetReactionElements(H.ReactionText, H.Target, H.Projectile, H.Ejectile, H.Residual) < 0)
    Error = true;
  // EGamma starts at -1, meaning none given. A photon ejectile raises it to 0, while an energy
  // already read from an EGAMMA line is kept.
  if (H.Ejectile == "g" && D.EGamma < 0.0) D.EGamma = 0.0;
  if (H.Ejectile == "x") Usable = false;
  bool natural = false;
  // Besides setting the flag this strips "nat" from the word, which leaves the bare element name
  // for the lookup in CompleteHeader.
  GetElementNatural(H.Target, natural);
  if (natural) D.AllIsotopes = true;
  GetElementNatural(H.Residual, natural);
  if (natural) D.AllIsotopes = true;
}

void ApplyTheta(TCrSecData& D, THeader& H, const std::string& Rest, bool& Usable) {
  if (ContainsText(Rest, "TOTAL")) {
    D.CrSecDataTyp = 1;
    D.DataAngle = -1.0;
    H.AngleText = " Total cross section";
    return;
  }
  double theta = 0.0;
  if (GetTheta(Rest, theta) < 0) {
    Usable = false;
    return;
  }
  // An angle line sets the kind back to differential; a units line that follows it can still make
  // it a total or a ratio.
  D.CrSecDataTyp = 0;
  D.DataAngle = theta * kDegToRad;
  H.AngleText = " Theta: " + Rest;
}

void ApplyUnits(TCrSecData& D, THeader& H, const std::string& Rest, bool& Error, bool& Usable) {
  int kind = D.CrSecDataTyp;
  if (GetUnits(Rest, kind) < 0) {
    Error = true;
    return;
  }
  // GetUnits writes through an int reference, so the kind passes through a local; its values 0 to
  // 3 fit the narrow field.
  D.CrSecDataTyp = static_cast<std::int8_t>(kind);
  if (kind == 1) H.AngleText = " Total cross section";
  if (kind == 3) Usable = false;
}

void ReadHeaderLines(TFreeFormatReader& F, TCrSecData& D, THeader& H, bool& Error, bool& Usable) {
  std::string line, rest;
  while (F.ReadLine(line)) {
    int token = 0;
    StrToToken(line, token, rest);
    switch (token) {
      case r33Source:
        H.SourceText = "Source: " + rest;
        break;
      case r33Reaction:
        H.ReactionText = rest;
        SplitReaction(D, H, Error, Usable);
        break;
      case r33Masses: {
        // The locals start from the present masses, so a line with fewer than four numbers leaves
        // the remaining masses unchanged.
        double ma = D.MA, maa = D.MAA, mb = D.MB, mbb = D.MBB;
        if (GetMasses(rest, ma, maa, mb, mbb) == 2) D.AllIsotopes = true;
        D.MA = ma, D.MAA = maa, D.MB = mb, D.MBB = mbb;
        break;
      }
      case r33Composition: {
        bool natural = false;
        GetCompositionNatural(rest, natural);
        if (natural) D.AllIsotopes = true;
        break;
      }
      case r33QValue: {
        double q[5];
        int count = 0;
        if (GetQValues(rest, q[0], q[1], q[2], q[3], q[4], count) < 0)
          Error = true;
        else
          D.Q = MeanOfNonZero(q, count);
        break;
      }
      case r33Distribution: {
        bool total = false;
        GetDistributionTotal(rest, total);
        D.CrSecDataTyp = total ? 1 : 0;
        break;
      }
      case r33Theta:
      case r33ThetaCM:
        // 0 marks an angle from THETA and 1 one from THETA_CM.
        D.AngleSystem = token == r33Theta ? 0 : 1;
        ApplyTheta(D, H, rest, Usable);
        break;
      case r33SigFactors:
        GetSigFactors(rest, D.SigFactor);
        break;
      case r33Units:
        ApplyUnits(D, H, rest, Error, Usable);
        break;
      case r33EnFactors:
        GetEnFactors(rest, D.EnFactor);
        break;
      case r33NValues:
      case r33Data:
        // Consumes the lines up to ENDDATA; after NVALUES this includes the DATA line itself.
        // Header reading then goes on behind them.
        ScanEnergies(F, D);
        break;
      case r33EGamma:
        GetEGamma(rest, D.EGamma);
        // Provisional: CompleteHeader uses it to accept a residual nucleus it cannot resolve, then
        // replaces it with the kind derived from the finished data set.
        D.Typ = TCrSecKind::PIGE;
        break;
      default:
        break;
    }
  }
}

// Particles, kind and texts of the data set from what the lines gave.
void CompleteHeader(TCrSecData& D, const THeader& H, bool& Error, bool Usable) {
  // One missing mass replaces both with those from the reaction text. A target mass given as ALL
  // was read as 0 and therefore takes this path too.
  if (D.MA == 0.0 || D.MAA == 0.0) {
    if (Get2MassesFromReaction(H.ReactionText, D.MAA, D.MA) < 0) Error = true;
  }
  int z = -1;
  if (!Error) {
    Error = !GetZandM(H.Target, z, D.MAA, D.AllIsotopes);
    D.ZAA = z;
  }
  if (!Error) {
    Error = !GetZandM(H.Projectile, z, D.MA, false);
    D.ZA = z;
  }
  if (!Error) {
    Error = !GetZandM(H.Ejectile, z, D.MB, false);
    D.ZB = z;
  }
  // Runs even after an earlier error. A residual that cannot be resolved is an error except for
  // gamma data, where Z and mass are set to 0.
  if (GetZandM(H.Residual, z, D.MBB, D.AllIsotopes)) {
    D.ZBB = z;
  } else if (D.Typ == TCrSecKind::PIGE) {
    D.ZBB = 0;
    D.MBB = 0.0;
  } else {
    D.ZBB = z;
    Error = true;
  }

  // Has to follow the particle lookups, since the kind is derived from the data set they have
  // filled.
  D.Typ = GetReactionTyp(D);
  if (D.Typ == TCrSecKind::PIGE) {
    D.ZB = 0;
    D.MB = 0.0;
  }
  // Clearing the flag before the next test keeps the isotope masses of nuclear reactions from
  // being replaced by element masses.
  if (D.Typ == TCrSecKind::NRA) D.AllIsotopes = false;
  if (D.AllIsotopes && ListOfElements != nullptr) {
    D.MAA = ListOfElements->ElementM(D.ZAA);
    D.MBB = ListOfElements->ElementM(D.ZBB);
  }

  D.Reaction = H.ReactionText + "  " + H.AngleText;
  if (D.AllIsotopes) D.Reaction += "   Natural isotopic ratio";
  // Stored in the cross-section list and compared by text: "." in any locale.
  if (D.Typ == TCrSecKind::PIGE)
    D.Reaction += "   EGamma: " + FloatToStrX(1, D.EGamma, ".") + " keV";
  D.Source = "File: " + D.FileName + "   " + H.SourceText;
  // A data set already marked unusable skips this check, so it is not turned into an error merely
  // for being inconsistent.
  if (Usable && !D.ConsistentData()) Error = true;
}

bool OpenDataFile(const TCrSecData& D, TFreeFormatReader& F) {
  const std::string name = CrSecDataFileName(D.FileName);
  if (F.Open(name)) return true;
  ReaderMessages().ShowReadFileError(name, OpenError);
  return false;
}

}  // namespace

std::string CrSecDataFileName(const std::string& FileName) {
  std::string name = FileName;
  std::replace(name.begin(), name.end(), '\\', '/');
  return (Path != nullptr ? Path->CrSecDataPath : std::string()) + name;
}

void StrToToken(std::string_view Line, int& Token, std::string& Rest) {
  Token = -1;
  Rest.clear();
  const std::string line = Trim(Line);
  const std::string upper = UpperCase(line);
  // ENDDATA: contains DATA: and is tried first.
  static constexpr std::array<int, 24> Order = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                                13, 14, 15, 16, 17, 18, 20, 19, 21, 22, 23, 24};
  for (int token : Order) {
    const std::string_view keyword = R33Keywords[static_cast<std::size_t>(token - 1)];
    const std::size_t p = upper.find(keyword);
    if (p == std::string::npos) continue;
    // The first keyword found decides, even when it is not at the start: "see theta: 165" holds
    // THETA: at position 4, so the line gets -1 and no further keyword is tried.
    if (p != 0) return;
    std::size_t skip = keyword.size();
    // The line number and colon after ADDRESS go too.
    for (int k = 0; token == r33Address && k < 2 && skip < line.size(); ++k) Utf8Next(line, skip);
    Rest = TrimLeft(std::string_view(line).substr(skip));
    // "DATA" and "DATA." become DATA:, while "DATA 5 points" keeps its own token, which neither
    // pass acts on. The subtraction cannot wrap, because the line begins with the keyword.
    if (token == r33DataWord && Utf8Length(line) - keyword.size() <= 1) token = r33Data;
    Token = token;
    return;
  }
}

void ReadR33FileHeader(TCrSecData& CrSecData, bool& Error, bool& Usable) {
  TCrSecData& D = CrSecData;
  // The name is the input of this pass, so it is carried across Reset.
  const std::string fileName = D.FileName;
  D.Reset();
  D.FileName = fileName;
  D.DataTyp = 2;
  D.Typ = TCrSecKind::NRA;
  D.AllIsotopes = false;
  D.CrSecDataTyp = 0;
  D.EnFactor = 1.0;
  D.SigFactor = 1.0;
  D.EGamma = -1.0;
  D.Q = 0.0;
  Error = false;
  Usable = true;

  TFreeFormatReader F;
  if (!OpenDataFile(D, F)) {
    Error = true;
    return;
  }
  THeader header;
  ReadHeaderLines(F, D, header, Error, Usable);
  CompleteHeader(D, header, Error, Usable);
}

void ReadR33FileData(TCrSecData& CrSecData, bool& Error, bool WithErrors) {
  TCrSecData& D = CrSecData;
  Error = false;
  TFreeFormatReader F;
  if (!OpenDataFile(D, F)) {
    Error = true;
    return;
  }
  std::string line, rest;
  int token = 0;
  do {
    if (!F.ReadLine(line)) {
      Error = true;
      return;
    }
    StrToToken(line, token, rest);
  } while (token != r33NValues && token != r33Data);
  // The marker was the last line, so no points can follow.
  if (F.Eof()) {
    Error = true;
    return;
  }

  D.NumPoints = 0;
  bool ended = false;
  // Counts the data lines read, apart from NumPoints, so that the final warning can tell how many
  // the file held when the storage limit is exceeded.
  int points = 0;
  while (F.ReadLine(line)) {
    StrToToken(line, token, rest);
    if (token == r33EndData) {
      ended = true;
      break;
    }
    double v[5];
    int count = 0;
    StrToVal(line, v[0], v[1], v[2], v[3], v[4], count);
    // Skips lines with fewer than four numbers, among them a DATA: line that follows NVALUES.
    if (count < 4) continue;
    ++points;
    // The file's columns are energy, its error, cross-section and its error; the call wants both
    // values first. With EnFactor 1000 and SigFactor 1, "1.5 0.01 20 0.5" is passed as 1500, 20,
    // 10, 0.5.
    D.AddDataPoint(D.EnFactor * v[0], D.SigFactor * v[2], D.EnFactor * v[1], D.SigFactor * v[3],
                   WithErrors);
  }
  D.Sort();
  const std::string fileName = CrSecDataFileName(D.FileName);
  // A missing end line only warns: Error stays false and the points read so far remain in use.
  if (!ended)
    ReaderMessages().ShowWarning(
        "Cross-section data may be incomplete",
        ConcatWords("The data of file", QuotedFileName(fileName),
                    "end without an \"EndData:\" line. The file may be truncated; the",
                    std::to_string(D.NumPoints), "data points read are used."));
  if (points > MaxCrSecPoints)
    ReaderMessages().ShowWarning(
        "Too many cross-section data points",
        ConcatWords("The file", QuotedFileName(fileName), "holds", std::to_string(points),
                    "data points; only the first", std::to_string(MaxCrSecPoints), "are used."));
}

int GetMasses(std::string_view Text, double& MA, double& MAA, double& MB, double& MBB) {
  std::string text(Text);
  const bool all = ContainsText(text, "ALL");
  if (all) {
    // The word ALL reads as the number 0.
    std::erase(text, 'L');
    std::replace(text.begin(), text.end(), 'A', '0');
  }
  double v[5];
  int count = 0;
  StrToVal(text, v[0], v[1], v[2], v[3], v[4], count);
  double* masses[4] = {&MA, &MAA, &MB, &MBB};
  // Writes only as many masses as were read and ignores a fifth number.
  for (int k = 0; k < std::min(count, 4); ++k) *masses[k] = v[k];
  if (count == 0) return -1;
  return all ? 2 : 1;
}

int Get2MassesFromReaction(std::string_view Text, double& MAA, double& MA) {
  std::string text(Text);
  // "27Al(p,p0)27Al" becomes "27Al p p0)27Al", of which the first two words, 27Al and p, are used.
  std::replace(text.begin(), text.end(), ',', ' ');
  std::replace(text.begin(), text.end(), '(', ' ');
  std::vector<std::string> words = SplitAtBlanks(text);
  // Pads a short text with empty words so that words[1] exists.
  words.resize(std::max<std::size_t>(words.size(), 2));
  ReplaceWord(words[1], "p", "1H");
  ReplaceWord(words[1], "d", "2H");
  ReplaceWord(words[1], "a", "4He");
  // Zeroed first, so that without an element table the result is -1.
  MAA = MA = 0.0;
  if (ListOfElements != nullptr) {
    std::string name;
    int z = -1;
    ListOfElements->ParseIsotope(words[0], name, z, MAA);
    ListOfElements->ParseIsotope(words[1], name, z, MA);
  }
  return MAA > 0.0 && MA > 0.0 ? 1 : -1;
}

int GetQValues(std::string_view Text, double& Q1, double& Q2, double& Q3, double& Q4, double& Q5,
               int& Count) {
  StrToVal(Text, Q1, Q2, Q3, Q4, Q5, Count);
  return Count > 0 ? 1 : -1;
}

int GetReactionElements(std::string_view Text, std::string& Target, std::string& Projectile,
                        std::string& Ejectile, std::string& Residual) {
  std::string text;
  for (char c : Text) {
    // Dropping digits removes mass numbers and level numbers alike: "27Al(p,p0)27Al" yields the
    // words Al, p, p, Al.
    if (c >= '0' && c <= '9') continue;
    text += (c == ',' || c == '(' || c == ')' || c == '+') ? ' ' : c;
  }
  const std::vector<std::string> words = SplitAtBlanks(text);
  if (words.size() < 4) return -1;
  Target = words[0];
  Projectile = words[1];
  Ejectile = words[2];
  Residual = words[3];
  for (std::string* word : {&Projectile, &Ejectile, &Residual}) {
    // The match is on the whole word and case-sensitive, so the "H" made from "p" is not turned
    // into "He" by the next rule, and "p-" needs its own.
    ReplaceWord(*word, "p", "H");
    ReplaceWord(*word, "h", "He");
    ReplaceWord(*word, "n", "nn");
  }
  ReplaceWord(Ejectile, "p-", "H");
  for (const char* photon : {"g-", "ag-", "a-", "pg-", "ng-"}) ReplaceWord(Ejectile, photon, "g");
  return 1;
}

int GetElementNatural(std::string& Name, bool& Natural) {
  const std::size_t p = UpperCase(Name).find("NAT");
  Natural = p != std::string::npos;
  // "natSi" becomes "Si"; only the first occurrence is removed.
  if (Natural) Name.erase(p, 3);
  return 1;
}

int GetCompositionNatural(std::string_view Text, bool& Natural) {
  Natural = ContainsText(Text, "NATURAL");
  return 1;
}

int GetDistributionTotal(std::string_view Text, bool& Total) {
  Total = ContainsText(Text, "TOTAL");
  return 1;
}

int GetTheta(std::string_view Text, double& Theta) { return FirstNumber(Text, Theta) ? 1 : -1; }

int GetUnits(std::string_view Text, int& CrSecDataTyp) {
  // "ratio to Rutherford" holds "ru" as well, so the ratios are tested first.
  struct TUnit {
    const char* Word;
    int Typ;
  };
  static constexpr TUnit Units[] = {{"mb", 0}, {"tot", 1},   {"rr", 2}, {"ratio", 2},
                                    {"nu", 3}, {"yield", 3}, {"ru", 3}};
  for (const TUnit& unit : Units)
    if (ContainsText(Text, unit.Word)) {
      CrSecDataTyp = unit.Typ;
      return 1;
    }
  // The kind is left as it was; ApplyUnits turns this result into an error.
  return -1;
}

int GetSigFactors(std::string_view Text, double& Factor) { return GetFactor(Text, Factor); }

int GetEnFactors(std::string_view Text, double& Factor) { return GetFactor(Text, Factor); }

int GetEGamma(std::string_view Text, double& EGamma) {
  std::string text(Text);
  // Signs become blanks so that joined energies are read as separate positive numbers: "1000+3000"
  // gives the mean 2000.
  std::replace(text.begin(), text.end(), '+', ' ');
  std::replace(text.begin(), text.end(), '-', ' ');
  double v[5];
  int count = 0;
  StrToVal(text, v[0], v[1], v[2], v[3], v[4], count);
  if (count == 0) return -1;
  const double e = MeanOfNonZero(v, count);
  if (e < 0.0) return -1;
  EGamma = e;
  return 1;
}
