/*
 * Each input file is read into one TCrSecData, which every later step reads or changes.
 * CheckDataAngle runs first, because both writers take DataAngle as a laboratory angle in radians.
 * The .out table is made next, while Sigma still holds the CM values. WriteLabR33File comes last,
 * since it scales Sigma in place and changes FileName. The kinematic functions are picked from the
 * masses, so that the lighter outgoing particle is the detected one.
 */
#include "apps/baxtel/Baxtel.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "apps/baxtel/FrameConversion.h"
#include "core/Constants.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/StringUtils.h"
#include "formats/R33IO.h"
#include "platform/AtomicFile.h"

const char BaxtelComment[] =
    "Converted from CM to lab system by Baxtel 1.1 (Zorvik project, Institute of Applied Ion "
    "Physics, Tarnwald)";

const char BaxtelUsage[] =
    "Conversion of cross-section data from CM to lab system\n"
    "Input: R33-file with cross section data in CM system\n"
    "Program usage: Baxtel FILENAME.R33\n";

namespace {

// Energy (keV) at which a fixed CM angle is turned into the laboratory angle.
constexpr double kAngleCheckEnergy = 1000;
// Relative tolerance of the back-conversion of the angle.
constexpr double kAngleCheckTolerance = 0.002;
// Q values (keV) above this make the laboratory angle depend on the energy.
constexpr double kPositiveQ = 1e-6;

using TAngleFunction = double (*)(double, double, double, double, double, double, double);

// The kinematics of the lighter outgoing particle, which is the detected one.
struct TFrameFunctions {
  // All three share one signature, so the compiler would not notice a swap; the brace lists in
  // FrameFunctions must keep this order.
  TAngleFunction LabToCM, CMToLab, SigmaFactor;
};

TFrameFunctions FrameFunctions(const TCrSecData& D) {
  // With MB = 4 and MBB = 28 the particle B is the lighter one and the plain functions apply; with
  // MB = 15 and MBB = 1 the swapped ones do. Equal masses count as unswapped.
  if (D.MBB >= D.MB) return {LabToCMAngle, CMToLabAngle, CMToLabSigmaFactor};
  return {LabToCMAngleSwapped, CMToLabAngleSwapped, CMToLabSigmaFactorSwapped};
}

double Apply(TAngleFunction f, const TCrSecData& D, double E, double Theta) {
  // The masses go in as M1 = MA, M2 = MAA, M3 = MB, M4 = MBB. E and Q are in keV and Theta is in
  // radians.
  return f(E, Theta, D.Q, D.MA, D.MAA, D.MB, D.MBB);
}

// Only the last extension is replaced, and the folder stays: "a/x.r33" with ".out" gives
// "a/x.out".
std::string WithExtension(const std::string& FileName, const std::string& Extension) {
  return std::filesystem::path(FileName).replace_extension(Extension).string();
}

bool WriteReported(const std::string& FileName, std::string_view Content) {
  int error = 0;
  if (zorvik::platform::WriteFileAtomically(FileName, Content, &error)) return true;
  MessageDlgX->ShowWriteFileError(FileName,
                                  zorvik::platform::AtomicWriteErrorText(FileName, error));
  return false;
}

// The whole text of a file; false after a box naming the file.
bool ReadReported(const std::string& FileName, std::string& Text) {
  TFreeFormatReader reader;
  if (!reader.Open(FileName)) {
    MessageDlgX->ShowReadFileError(FileName, "The file could not be opened.");
    return false;
  }
  Text.clear();
  // Each line gets its own line feed, so the text ends with one even if the file did not.
  for (std::string line; reader.ReadLine(line);) Text += line + "\n";
  return true;
}

// The angle line of a converted file: 6.2 degrees.
std::string ThetaLine(double Angle) {
  return "Theta: " + FormatFixedWidth(Angle * kRadToDeg, 6, 2);
}

// Builds energy, energy error, cross-section and cross-section error of point i, counted from 1 as
// in the loops over NumPoints. Without error data both error columns are written as 0, so a row
// has four columns either way.
std::string DataRow(const TCrSecData& D, int i) {
  const bool errors = D.HasErrorData();
  const double dE = errors ? D.PDataPointError->E[i] : 0.0;
  const double dSigma = errors ? D.PDataPointError->Sigma[i] : 0.0;
  return FormatReal23(D.PDataPoint->E[i]) + ", " + FormatReal23(dE) + ", " +
         FormatReal23(D.PDataPoint->Sigma[i]) + ", " + FormatReal23(dSigma);
}

// Converts one file; false when it was skipped, refused or not written.
bool ConvertFile(const std::string& FileName) {
  auto data = std::make_unique<TCrSecData>(2, true);
  data->FileName = FileName;
  Path->CrSecDataPath.clear();
  bool error = false, usable = true;
  ReadR33FileHeader(*data, error, usable);
  if (error) return false;
  ReadR33FileData(*data, error, true);
  if (error || !data->HasData()) return false;
  // A refused angle ends the conversion before anything is written, so neither output file
  // appears.
  if (!CheckDataAngle(*data)) return false;
  // The table must come before the converted file: WriteLabR33File multiplies Sigma by the frame
  // factor, and the table would then apply it a second time. Both results are kept in variables so
  // that a failed table does not stop the converted file from being tried.
  const bool table = WriteOutFile(*data);
  const bool converted = WriteLabR33File(*data);
  return table && converted;
}

}  // namespace

bool CheckDataAngle(TCrSecData& CrSecData) {
  TCrSecData& D = CrSecData;
  // 1 marks a CM angle. The conversion below sets 0, so a second call returns here and leaves the
  // angle alone.
  if (D.AngleSystem != 1) return true;
  if (D.Q > kPositiveQ) {
    MessageDlgX->ShowError(
        "Conversion not possible",
        "Please supply a scattering angle in the laboratory system.\r\n"
        "Conversion from CM to laboratory system for fixed CM angle is not possible.");
    return false;
  }
  const TFrameFunctions f = FrameFunctions(D);
  const double cmAngle = D.DataAngle;
  // For Q = 0 the energy cancels out of the kinematics, so the chosen energy does not affect the
  // angle. At Q = -1000 keV, E + Q is 0 and the result is 0, which the back-conversion then
  // reports.
  D.DataAngle = Apply(f.CMToLab, D, kAngleCheckEnergy, cmAngle);
  D.AngleSystem = 0;
  const double back = Apply(f.LabToCM, D, kAngleCheckEnergy, D.DataAngle);
  // The limit scales with the angle: at 170 degrees a deviation of up to 0.34 degrees passes.
  // LabToCM returns the faster of two possible solutions, so a CM angle that belongs to the slower
  // one does not come back and is caught here.
  if (std::fabs(back - cmAngle) > kAngleCheckTolerance * std::fabs(cmAngle))
    MessageDlgX->ShowWarning("Conversion check failed",
                             ConcatWords("A problem occured with file", D.FileName) +
                                 "\r\nThe data may be incorrect. Please check carefully.");
  return true;
}

// Sigma is expected to hold CM values and DataAngle the laboratory angle; the other frame's
// columns are computed per row and nothing is stored back.
std::string OutFileText(const TCrSecData& CrSecData) {
  const TCrSecData& D = CrSecData;
  const TFrameFunctions f = FrameFunctions(D);
  std::string t;
  t += D.Reaction + "\n";
  t += "Z values of reaction ZAA(ZA,ZB)ZBB: " + std::to_string(D.ZAA) + "(" + std::to_string(D.ZA) +
       "," + std::to_string(D.ZB) + ")" + std::to_string(D.ZBB) + "\n";
  t += "Masses of reaction MAA(MA,MB)MBB [amu]: " + FormatReal23(D.MAA) + "(" + FormatReal23(D.MA) +
       "," + FormatReal23(D.MB) + ")" + FormatReal23(D.MBB) + "\n";
  t += "Q value [keV]: " + FormatReal23(D.Q) + "\n";
  t += "\n";
  t += "        Energy                    Energy                     Angle                      "
       "Angle                  Cross-section              Cross-section\n";
  t += "         Lab                        CM                        Lab                        "
       "CM                         Lab                        CM\n";
  t += "        [keV]                      [keV]                      [°]                        "
       "[°]                      [mb/sr]                    [mb/sr]\n";
  for (int i = 1; i <= D.NumPoints; ++i) {
    const double E = D.PDataPoint->E[i];
    const double sigma = D.PDataPoint->Sigma[i];
    // The order must follow the titles above: energy, angle and cross-section, each as a
    // laboratory and CM pair. For MA = 4 and MAA = 12, a laboratory energy of 1000 keV gives 1000
    // * 12 / 16 = 750 keV in the CM column.
    const double values[6] = {E,
                              ELabToECM(E, D.MA, D.MAA),
                              D.DataAngle * kRadToDeg,
                              Apply(f.LabToCM, D, E, D.DataAngle) * kRadToDeg,
                              sigma * Apply(f.SigmaFactor, D, E, D.DataAngle),
                              sigma};
    for (double v : values) t += FormatReal23(v) + "   ";
    t += "\n";
  }
  return t;
}

bool WriteOutFile(const TCrSecData& CrSecData) {
  return WriteReported(WithExtension(CrSecData.FileName, ".out"), OutFileText(CrSecData));
}

std::string RewrittenR33Text(const TCrSecData& CrSecData, std::string_view Comment,
                             std::string_view Input) {
  const TCrSecData& D = CrSecData;
  TFreeFormatReader reader{std::string(Input)};
  std::string out, line, rest;
  int token = 0;
  // Header lines are copied or replaced until the first line that starts the data; the function
  // returns from there. An input with no such line yields its header alone, without rows.
  while (reader.ReadLine(line)) {
    StrToToken(line, token, rest);
    switch (token) {
      case 13:  // THETA:
      case 21:  // THETA_CM:
        // Either keyword becomes "Theta:", so a file that gave a CM angle now states a laboratory
        // angle.
        out += ThetaLine(D.DataAngle) + "\n";
        break;
      case 15:  // SIGFACTORS: the rows below carry the factors already
        out += "Sigfactors: 1.00, 0.00\n";
        break;
      case 17:  // ENFACTORS:
        // The rows are written from the data set, so keeping the input's factors would make a
        // reader apply them to these values again.
        out += "Enfactors: 1.00, 0.00, 0.00, 0.00\n";
        break;
      case 18:  // NVALUES: and DATA: start the rows; everything after them is replaced
      case 19:
        out += line + "\n";
        for (int i = 1; i <= D.NumPoints; ++i) out += DataRow(D, i) + "\n";
        out += "EndData:\n";
        return out;
      default:
        if (line.empty() && !Comment.empty()) out += std::string(Comment) + "\n";
        out += line + "\n";
    }
  }
  return out;
}

// Writes the points as they stand in the set, without a frame factor. The input is read completely
// before the same path is written.
bool RewriteR33File(const TCrSecData& CrSecData, std::string_view Comment) {
  std::string input;
  if (!ReadReported(CrSecData.FileName, input)) return false;
  return WriteReported(CrSecData.FileName, RewrittenR33Text(CrSecData, Comment, input));
}

// Changes the data set itself: a second call would apply the factor twice.
bool WriteLabR33File(TCrSecData& CrSecData) {
  TCrSecData& D = CrSecData;
  const TFrameFunctions f = FrameFunctions(D);
  for (int i = 1; i <= D.NumPoints; ++i) {
    // For Q other than 0 the factor depends on the energy, so it is computed for each point. The
    // error takes the same factor and its relative size stays: 50 +- 5 with a factor of 1.2
    // becomes 60 +- 6.
    const double factor = Apply(f.SigmaFactor, D, D.PDataPoint->E[i], D.DataAngle);
    D.PDataPoint->Sigma[i] *= factor;
    if (D.HasErrorData()) D.PDataPointError->Sigma[i] *= factor;
  }
  // The converted file is written from the input in one step, so that a
  // failure leaves no copy of the unconverted input under the new name.
  std::string input;
  if (!ReadReported(D.FileName, input)) return false;
  // The name changes only after the input has been read under the old one. "x.r33" first becomes
  // "x.lab", then "x.lab.r33".
  D.FileName = WithExtension(D.FileName, ".lab") + ".r33";
  return WriteReported(D.FileName, RewrittenR33Text(D, BaxtelComment, input));
}

int ConvertFiles(const std::vector<std::string>& FileNames) {
  bool all = true;
  for (const std::string& name : FileNames)
    if (!ConvertFile(name)) all = false;
  return all ? 0 : 1;
}
