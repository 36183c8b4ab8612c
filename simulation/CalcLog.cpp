/*
 * Formats numbers at fixed widths and writes the calculation log as text whose line ends and
 * column order a reader can rely on. A slab calculation opens the file with Append, writes the run
 * header and the captions of a layer, then builds each data row piecewise: the ion writer first,
 * then the reaction writers stage by stage for one slot after another, then the row end. Each row
 * writer collects its values in a TRow and hands the text to TLogFile without a line end, so the
 * order of the calls alone decides which caption a value belongs to. Two caption tables describe
 * the same order and must change together with the writers. Write errors surface as exceptions,
 * while opening errors come back as false.
 */
#include "simulation/CalcLog.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ios>
#include <string>

#include "core/Calc.h"
#include "core/Constants.h"
#include "core/IonState.h"
#include "core/StringUtils.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/MS.h"
#include "physics/transport/Target.h"
#include "platform/AtomicFile.h"
#include "simulation/ReactionSlots.h"
#include "simulation/Setup.h"

namespace {

// Pads on the left only; a text already at or beyond Width comes back whole, so a long number
// widens its field rather than losing digits.
std::string RightAligned(std::string s, int Width) {
  if (static_cast<int>(s.size()) < Width)
    s.insert(0, static_cast<std::size_t>(Width) - s.size(), ' ');
  return s;
}

// "+Inf", "-Inf" or "Nan" for a value that is not finite, else empty.
std::string NonFinite(double Value, int Width) {
  // The sign of an undefined value is dropped. The texts returned here are never empty, so the
  // callers can take an empty result as the mark of a finite number.
  if (std::isnan(Value)) return RightAligned("Nan", Width);
  if (std::isinf(Value)) return RightAligned(Value < 0 ? "-Inf" : "+Inf", Width);
  return {};
}

// Gives the difference of the upper and lower widths as a percentage of their sum: slow = 4 and
// sup = 6 give 100 * 2 / 10 = 20, equal widths give 0. A sum of practically zero, as for a spread
// without width, also gives 0 instead of a division by zero.
double AsymmetryPercent(double slow, double sup) {
  return std::fabs(slow + sup) <= 1e-20 ? 0 : 100 * (sup - slow) / (slow + sup);
}

// Entry k - 1 is the caption of column k, in the exact order in which WriteLogIon appends its
// values: 5 single values, 6 + 6 for the two straggling parts, 5 for multiple scattering, 6 + 6
// for two shapes and 1 count make 35. A missing entry would compile and leave a null pointer at
// the end of the table.
const char* const kIonCaptions[LogIonColumns] = {
    ": Depth of projectiles [1e15 atoms/cm^2]",
    ": Energy-loss of projectiles, mean energy [keV]",
    ": Energy-loss of projectiles, mean energy error estimate [keV]",
    ": Stopping power at mean energy due to energy loss [keV/1E15 at/cm^2]",
    ": Energy-loss straggling factor for projectiles [1E15 keV^2*cm^2]",
    ": Energy-loss straggling of projectiles [keV FWHM]",
    ": Energy-loss straggling of projectiles, error estimate [keV FWHM]",
    ": Energy-loss straggling of projectiles, asymmetry parameter [% Asymmetry]",
    ": Energy-loss straggling of projectiles, center energy [keV]",
    ": Energy-loss straggling of projectiles, HWHM_low [keV HWHM]",
    ": Energy-loss straggling of projectiles, HWHM_up [keV HWHM]",
    ": Straggling by porosity of projectiles [keV FWHM]",
    ": Straggling by porosity of projectiles, error estimate [keV FWHM]",
    ": Straggling by porosity of projectiles, asymmetry parameter [% Asymmetry]",
    ": Straggling by porosity of projectiles, center energy [keV]",
    ": Straggling by porosity of projectiles, HWHM_low [keV HWHM]",
    ": Straggling by porosity of projectiles, HWHM_up [keV HWHM]",
    ": Multiple scattering of projectiles, reduced depth tau [reduced units]",
    ": Multiple scattering of projectiles, shape parameter m [No units]",
    ": Multiple scattering of projectiles, exponent nu [No units]",
    ": Multiple scattering of projectiles, angular spread [deg FWHM]",
    ": Multiple scattering of projectiles, chord angle [deg FWHM]",
    ": Multiple scattering of projectiles, mean energy correction [keV]",
    ": Multiple scattering of projectiles, energy straggling [keV FWHM]",
    ": Multiple scattering of projectiles, asymmetry parameter [% Asymmetry]",
    ": Multiple scattering of projectiles, center energy [keV]",
    ": Multiple scattering of projectiles, HWHM_low [keV HWHM]",
    ": Multiple scattering of projectiles, HWHM_up [keV HWHM]",
    ": Energy of projectiles, all contributions, mean energy [keV]",
    ": Energy of projectiles, all contributions, energy straggling [keV FWHM]",
    ": Energy of projectiles, all contributions, asymmetry parameter [% Asymmetry]",
    ": Energy of projectiles, all contributions, center energy [keV]",
    ": Energy of projectiles, all contributions, HWHM_low [keV HWHM]",
    ": Energy of projectiles, all contributions, HWHM_up [keV HWHM]",
    ": Number of projectiles*solid angle [particles*sr]",
};

// Captions in the order of the seven reaction writers, which supply 14 + 32 + 12 + 7 + 9 + 2 + 2 =
// 78 values per slot. Some captions are split into two adjacent literals that the compiler joins
// into one entry, so a comma between the halves would shift all later captions, and a comma lost
// between two entries would merge them.
const char* const kReactionCaptions[LogReactionColumns] = {
    ": Cross section of reaction [mb/sr]",
    ": Energy after reaction, mean energy [keV]",
    ": Energy-loss straggling after reaction [keV FWHM]",
    ": Energy-loss straggling after reaction, error estimate [keV FWHM]",
    ": Energy-loss straggling after reaction, asymmetry parameter [% Asymmetry]",
    ": Energy after reaction, center energy [keV]",
    ": Energy-loss straggling after reaction, HWHM_low [keV HWHM]",
    ": Energy-loss straggling after reaction, HWHM_up [keV HWHM]",
    ": Straggling by porosity after reaction [keV FWHM]",
    ": Straggling by porosity after reaction, error estimate [keV FWHM]",
    ": Straggling by porosity after reaction, asymmetry parameter [% Asymmetry]",
    ": Straggling by porosity after reaction, center energy [keV]",
    ": Straggling by porosity after reaction, HWHM_low [keV HWHM]",
    ": Straggling by porosity after reaction, HWHM_up [keV HWHM]",
    ": Energy at surface, mean energy [keV]",
    ": Energy at surface, mean energy error estimate [keV]",
    ": Energy-loss straggling at surface [keV FWHM]",
    ": Energy-loss straggling at surface, error estimate [keV FWHM]",
    ": Energy-loss straggling at surface, asymmetry parameter [% Asymmetry]",
    ": Energy at surface, center energy [keV]",
    ": Energy-loss straggling at surface, HWHM_low [keV HWHM]",
    ": Energy-loss straggling at surface, HWHM_up [keV HWHM]",
    ": Straggling by porosity at surface [keV FWHM]",
    ": Straggling by porosity at surface, error estimate [keV FWHM]",
    ": Straggling by porosity at surface, asymmetry parameter [% Asymmetry]",
    ": Straggling by porosity at surface, center energy [keV]",
    ": Straggling by porosity at surface, HWHM_low [keV HWHM]",
    ": Straggling by porosity at surface, HWHM_up [keV HWHM]",
    ": Geometrical straggling at surface, mean energy correction [keV]",
    ": Geometrical straggling at surface [keV FWHM]",
    ": Geometrical straggling at surface, asymmetry parameter [% Asymmetry]",
    ": Geometrical straggling at surface, HWHM_low [keV HWHM]",
    ": Geometrical straggling at surface, HWHM_up [keV HWHM]",
    ": Multiple scattering at surface, angular spread [deg FWHM]",
    ": Multiple scattering at surface, energy straggling, path in, mean energy correction [keV]",
    ": Multiple scattering at surface, energy straggling, path in [keV FWHM]",
    ": Multiple scattering at surface, energy straggling, path in, asymmetry parameter [% "
    "Asymmetry]",
    ": Multiple scattering at surface, energy straggling, path in, center energy [keV]",
    ": Multiple scattering at surface, energy straggling, path in, HWHM_low [keV HWHM]",
    ": Multiple scattering at surface, energy straggling, path in, HWHM_up [keV HWHM]",
    ": Multiple scattering at surface, energy straggling, path out, mean energy correction [keV]",
    ": Multiple scattering at surface, energy straggling, path out [keV FWHM]",
    ": Multiple scattering at surface, energy straggling, path out, asymmetry parameter [% "
    "Asymmetry]",
    ": Multiple scattering at surface, energy straggling, path out, center energy [keV]",
    ": Multiple scattering at surface, energy straggling, path out, HWHM_low [keV HWHM]",
    ": Multiple scattering at surface, energy straggling, path out, HWHM_up [keV HWHM]",
    ": Multiple scattering at surface, energy straggling, path in + out, mean energy correction "
    "[keV]",
    ": Multiple scattering at surface, energy straggling, path in + out [keV FWHM]",
    ": Multiple scattering at surface, energy straggling, path in + out, asymmetry parameter [% "
    "Asymmetry]",
    ": Multiple scattering at surface, energy straggling, path in + out, center energy [keV]",
    ": Multiple scattering at surface, energy straggling, path in + out, HWHM_low [keV HWHM]",
    ": Multiple scattering at surface, energy straggling, path in + out, HWHM_up [keV HWHM]",
    ": Energy at surface, total (all contributions), mean energy [keV]",
    ": Energy straggling at surface, total (all contributions) [keV FWHM]",
    ": Energy straggling at surface, total (all contributions), asymmetry parameter [% "
    "Asymmetry]",
    ": Energy at surface, total (all contributions), center energy [keV]",
    ": Energy straggling at surface, total (all contributions), HWHM_low [keV HWHM]",
    ": Energy straggling at surface, total (all contributions), HWHM_up [keV HWHM]",
    ": Straggling by porosity after foil, mean energy correction [keV]",
    ": Straggling by porosity after foil [keV FWHM]",
    ": Straggling by porosity after foil, error estimate [keV FWHM]",
    ": Straggling by porosity after foil, asymmetry parameter [% Asymmetry]",
    ": Straggling by porosity after foil, center energy [keV]",
    ": Straggling by porosity after foil, HWHM_low [keV HWHM]",
    ": Straggling by porosity after foil, HWHM_up [keV HWHM]",
    ": Energy after foil, mean energy [keV]",
    ": Energy after foil, mean energy error estimate [keV]",
    ": Energy straggling after foil, total (all contributions) [keV FWHM]",
    ": Energy straggling after foil, total (all contributions), asymmetry parameter [% Asymmetry]",
    ": Energy after foil, total (all contributions), center energy [keV]",
    ": Energy straggling after foil, total (all contributions), HWHM_low [keV HWHM]",
    ": Energy straggling after foil, total (all contributions), HWHM_up [keV HWHM]",
    ": Multiple scattering in foil, angular spread [deg FWHM]",
    ": Multiple scattering in foil, energy straggling [keV FWHM]",
    ": Detected energy [keV]",
    ": Detected energy, error estimate [keV]",
    ": Detector resolution [keV FWHM]",
    ": Energy resolution (straggling + detector) [keV FWHM]",
};

// Values of a data row, each followed by one blank.
class TRow {
 public:
  // F12 and F10 keep three decimals, while E23 keeps fifteen significant digits for values such as
  // error estimates and stopping powers that three decimals could round away.
  TRow& F12(double v) { return Add(LogFixed(v, 12)); }
  TRow& F10(double v) { return Add(LogFixed(v, 10)); }
  TRow& E23(double v) { return Add(LogExp(v, 23)); }
  TRow& E10(double v) { return Add(LogExp(v, 10)); }
  // FWHM, error estimate, asymmetry, E0, HWHM_low, HWHM_up of a straggling part.
  TRow& Part(const TStraggling& s) {
    // Writes six values without the mean, so callers that need the mean put it in front
    // themselves.
    return F12(s.FWHM())
        .E23(s.StraggErr())
        .E23(Asymmetry(s))
        .F12(s.E0)
        .F12(s.HWHMlow())
        .F12(s.HWHMup());
  }
  // Mean, FWHM, asymmetry (percent), E0, HWHM_low, HWHM_up.
  TRow& Shape(double Mean, double FWHM, double Asymmetry, double E0, double HWHMlow,
              double HWHMup) {
    // Also six values, but with the mean and without an error estimate. Asymmetry must already be
    // a percentage; it is printed as passed.
    return F12(Mean).F12(FWHM).E23(Asymmetry).F12(E0).F12(HWHMlow).F12(HWHMup);
  }
  TRow& Shape(const TaGauss& g) {
    // Takes all six values from one distribution; the static Asymmetry supplies the percentage, so
    // no factor of 100 is needed here.
    return Shape(g.Mean(), g.FWHM(), Asymmetry(g), g.E0, g.HWHMlow(), g.HWHMup());
  }
  static double Asymmetry(const TaGauss& g) { return AsymmetryPercent(g.slow, g.sup); }
  const std::string& Text() const { return FText; }

 private:
  // Appends in call order and returns the row itself, which lets the calls be chained. The blank
  // after each value keeps neighbours apart even when a number outgrows its width.
  TRow& Add(const std::string& s) {
    FText += s;
    FText += ' ';
    return *this;
  }
  std::string FText;
};

}  // namespace

// --- Number formats ---------------------------------------------------------

std::string LogExp(double Value, int Width) {
  if (std::string s = NonFinite(Value, Width); !s.empty()) return s;
  if (Value == 0) Value = 0;  // no sign for a negative zero
  // Sign place, leading digit, point, "E", exponent sign and four exponent digits take 9
  // characters, and the rest are decimals: Width 23 gives 14, Width 10 gives 1. A smaller Width
  // still gets one decimal and so a text of 10 characters.
  const int digits = Width > 10 ? Width - 9 : 1;
  char buf[64];
  // std::to_chars writes a point as decimal separator whatever the locale, which printf formatting
  // of a double would not guarantee. The absolute value is converted because the sign gets its own
  // place below.
  const auto end =
      std::to_chars(buf, buf + sizeof buf, std::fabs(Value), std::chars_format::scientific, digits)
          .ptr;
  // The copy is needed because buf is reused for the final text while the mantissa is still being
  // read.
  const std::string sci(buf, end);
  const std::size_t e = sci.find('e');
  // std::to_chars writes at least two exponent digits with a sign, such as "e+03", and atoi
  // accepts the plus sign. The value is finite here, so the "e" is always present.
  const int exponent = std::atoi(sci.c_str() + e + 1);
  // Rebuilds the number with a four-digit exponent: 1234.5 at Width 10 becomes "1.2e+03" first and
  // then " 1.2E+0003", exactly ten characters.
  std::snprintf(buf, sizeof buf, "%c%sE%c%04d", Value < 0 ? '-' : ' ', sci.substr(0, e).c_str(),
                exponent < 0 ? '-' : '+', std::abs(exponent));
  return RightAligned(buf, Width);
}

std::string LogFixed(double Value, int Width) {
  if (std::string s = NonFinite(Value, Width); !s.empty()) return s;
  // Zero has to be caught before the range test, where it would count as smaller than 1e-35 and
  // end up in the E format. Passing a literal 0 also drops the sign of a negative zero.
  if (Value == 0) return FormatFixedWidth(0, Width, 3);
  const double a = std::fabs(Value);
  // Fixed point would need more than 36 digits above this range and show nothing but zeros below
  // it. For example 5e-36 at Width 12 becomes " 5.000E-0036", while 1e-10 is still inside the
  // range and stays in fixed point.
  if (a >= 1e36 || a < 1e-35) return LogExp(Value, Width);
  return FormatFixedWidth(Value, Width, 3);
}

// --- The file ---------------------------------------------------------------

TLogFile::~TLogFile() { Close(); }

// Closing first flushes text still buffered for an open file before that file can be replaced.
// Afterwards no file is open, so Append must follow before anything can be written.
bool TLogFile::Create(const std::string& FileName, std::string_view Text) {
  Close();
  return zorvik::platform::WriteFileAtomically(FileName, Text);
}

bool TLogFile::Append(const std::string& FileName) {
  Close();
  // Binary mode keeps the C library from translating line ends; on Windows text mode would turn
  // the CR LF of WriteLn into CR CR LF. Append mode creates a missing file.
  std::FILE* f = std::fopen(FileName.c_str(), "ab");
  if (!f) return false;
  FBuffer = std::make_unique<char[]>(LogFileBufferSize);
  // setvbuf has to come before any other operation on the stream, and the stream goes on using
  // this memory until it is closed, which is why the buffer is a member.
  std::setvbuf(f, FBuffer.get(), _IOFBF, LogFileBufferSize);
  FFile = f;
  return true;
}

// Can be called repeatedly, since without an open file it returns at once; the destructor, Create,
// Append and TLogFileCloser all depend on that.
void TLogFile::Close() {
  if (!FFile) return;
  std::fclose(FFile);  // a failed last flush is ignored
  FFile = nullptr;
  // The buffer may go only after fclose, because the last flush still reads from it.
  FBuffer.reset();
}

void TLogFile::Write(std::string_view Text) {
  // Checked before the test for empty text, so even an empty Write needs an open file.
  if (!FFile) throw std::ios_base::failure("The calculation log is not open");
  if (Text.empty()) return;
  // Text usually lands in the buffer first, so a full disk may show only at a later call that
  // flushes. The error flag of the stream stays set, which makes further writes fail as well once
  // one has failed.
  if (std::fwrite(Text.data(), 1, Text.size(), FFile) != Text.size() || std::ferror(FFile))
    throw std::ios_base::failure("Problem writing the calculation log");
}

// The line end is spelled out, so it is the same on every platform. An empty Text yields just the
// line end, which serves both for blank lines and for ending an unfinished row.
void TLogFile::WriteLn(std::string_view Text) {
  Write(Text);
  Write("\r\n");
}

// --- Layout -----------------------------------------------------------------

const char* LogIonCaption(int k) { return k >= 1 && k <= LogIonColumns ? kIonCaptions[k - 1] : ""; }

// Column numbers start at 1 and the table at 0: j = 15 returns entry 14, the mean energy at the
// surface. Numbers outside the table give an empty text rather than a null pointer.
const char* LogReactionCaption(int j) {
  return j >= 1 && j <= LogReactionColumns ? kReactionCaptions[j - 1] : "";
}

void WriteLogRunHeader(TLogFile& Log, int Generation, const TSetup& Setup, double StartingDepth,
                       const TaGauss& StartingStraggling, double InitialStep) {
  // The timer adds its time when the scope is left, also by an exception. The layout writers do
  // not call each other, so no time is counted twice.
  TLogTimer timer(Log.WriteTime);
  const TaGauss& s = StartingStraggling;
  Log.WriteLn();
  Log.WriteLn("Generation: " + std::to_string(Generation));
  Log.WriteLn("Number of projectiles *solid angle [particles*sr]: " + LogFixed(Setup.NdO, 18));
  Log.WriteLn("Initial depth [1e15 atoms/cm^2]: " + LogFixed(StartingDepth, 12));
  Log.WriteLn("Initial projectile energy, center [keV]: " + LogFixed(Setup.E0, 12));
  // The mean of the starting distribution is treated as a shift from the nominal energy: E0 = 2000
  // with a mean of -0.5 prints 1999.500.
  Log.WriteLn("Initial projectile energy, mean [keV]: " + LogFixed(Setup.E0 + s.Mean(), 12));
  Log.WriteLn("Initial straggling [keV FWHM]: " + LogFixed(s.FWHM(), 12));
  Log.WriteLn("Initial straggling, HWHM_low [keV HWHM]: " + LogFixed(s.HWHMlow(), 12));
  Log.WriteLn("Initial straggling, HWHM_up [keV HWHM]: " + LogFixed(s.HWHMup(), 12));
  // The setup holds its angles in radians; the log shows degrees, in the order named by the label.
  Log.WriteLn(
      "Alpha, Beta, Theta, Phi, PhiAlphaBeta [deg]: " + LogFixed(Setup.Alpha() * kRadToDeg, 10) +
      ' ' + LogFixed(Setup.Beta() * kRadToDeg, 10) + ' ' + LogFixed(Setup.Theta() * kRadToDeg, 10) +
      ' ' + LogFixed(Setup.Phi() * kRadToDeg, 10) + ' ' +
      LogFixed(Setup.PhiAlphaBeta() * kRadToDeg, 10));
  static const char* const kGeometry[] = {"IBM1 geometry detected",    "Cornell geometry detected",
                                          "General geometry detected", "IBM2 geometry detected",
                                          "IBM3 geometry detected",    "IBM4 geometry detected"};
  const int geometry = Setup.Geometry();
  // The geometry code is the index into the table, so its order must follow the codes. A code
  // outside 0 to 5 writes no line, and the header is then one line shorter.
  if (geometry >= 0 && geometry <= 5) Log.WriteLn(kGeometry[geometry]);
  Log.WriteLn("Spread (width, height) due to geometrical straggling [deg FWHM]: " +
              LogFixed(Setup.DeltaBetaWidth() * kRadToDeg, 10) + ' ' +
              LogFixed(Setup.DeltaBetaHeight() * kRadToDeg, 10));
  // Written in the E format so that small derivatives keep their significant digits.
  Log.WriteLn(
      "Derivatives dBeta/dBeta_Width, dTheta/dBeta_Width, dBeta/dBeta_Height, "
      "dTheta/dBeta_Height: " +
      LogExp(Setup.BetaDerivBetaWidth(), 23) + ' ' + LogExp(Setup.ThetaDerivBetaWidth(), 23) + ' ' +
      LogExp(Setup.BetaDerivBetaHeight(), 23) + ' ' + LogExp(Setup.ThetaDerivBetaHeight(), 23));
  Log.WriteLn("Initial stepwidth for projectile [keV]: " + LogFixed(InitialStep, 12));
}

void WriteLayerHeader(TLogFile& Log, int lay, const TTarget& Target) {
  TLogTimer timer(Log.WriteTime);
  // Ends the data block of the previous layer; the first layer has none before it.
  if (lay > 1) Log.WriteLn("End data");
  Log.WriteLn();
  Log.WriteLn("Layer " + std::to_string(lay));
  Log.WriteLn("Projectile data");
  // One counter runs through the whole row: the ion takes columns 1 to 35, the first reaction slot
  // 36 to 113, the second 114 to 191.
  int k = 0;
  for (const char* caption : kIonCaptions) Log.WriteLn("Column " + std::to_string(++k) + caption);
  const TLayer& layer = *Target.Layer[lay];
  // The captions rely on this slot order being the one in which the reaction values are written
  // later; another order would label the values wrongly without any error.
  ForEachReactionSlot(Target, lay, [&](int el, int iso, int CrsecNr) {
    const TCrSecData* data = layer.Element[el]->Isotope[iso]->CrSecData[CrsecNr];
    Log.WriteLn();
    // A slot without cross-section data gets an empty line in place of the reaction name, but
    // still its 78 captions, so the numbering of later slots does not move.
    Log.WriteLn(data ? data->Reaction : std::string());
    for (const char* caption : kReactionCaptions)
      Log.WriteLn("Column " + std::to_string(++k) + caption);
  });
  Log.WriteLn();
  Log.WriteLn("Begin data");
  std::string numbers;
  // Each number stands in a field of 11 characters, 5 + 1 + 5 for one digit and 4 + 2 + 5 for two;
  // from column 100 on the field grows to 12. When the loop starts, k is the total number of
  // columns.
  for (int i = 1; i <= k; ++i) numbers += (i < 10 ? "     " : "    ") + std::to_string(i) + "     ";
  Log.WriteLn(numbers);
}

void WriteLogIon(TLogFile& Log, const TIonState& Ion, const TLayer& Layer, const TCalc& Calc,
                 double NdO) {
  TLogTimer timer(Log.WriteTime);
  const TStraggling& el = Ion.ElStraggling;
  const double mean = el.Mean();
  const TMSStraggling& ms = Ion.MSStraggling;
  // Only these two models supply an exponent; with any other model the column is filled with 0 so
  // that the row keeps its 35 values.
  const double nu = Calc.MSModel == TMSModel::Szilagyi ? TMSData::Nu_Szilagyi(ms.Tau_eff)
                    : Calc.MSModel == TMSModel::Amsel  ? TMSData::Nu_Amsel(ms.Tau_eff)
                                                       : 0;
  TRow row;
  // Stopping and straggling factor are evaluated at the mean energy, not at the centre E0.
  // ELossErr2 is a square, hence the root. Multiple scattering and the ion total return their
  // asymmetry as a fraction, hence the factor of 100 that Part applies internally.
  row.F12(Ion.x)
      .F12(mean)
      .E23(std::sqrt(Ion.ELossErr2))
      .E23(Layer.Stopping(Ion.Z, Ion.M, mean, Calc))
      .E23(Layer.ElStraggling(Ion.Z, Ion.M, mean, Calc.ElectronicStragglingModel))
      .Part(el)
      .Part(Ion.PorosityStraggling)
      .F10(ms.Tau_eff)
      .F10(TMSData::m(ms.Tau_eff))
      .F10(nu)
      .F10(ms.AngleMS * kRadToDeg)
      .F10(TMSData::DeltaEpsilon(Calc.MSModel, ms.AngleMS, ms.Tau_eff) * kRadToDeg)
      .Shape(ms.Mean(), ms.FWHM(), 100 * ms.Asymmetry(), ms.E0(), ms.HWHMlow(), ms.HWHMup())
      .Shape(Ion.EMean(), Ion.FWHM(), 100 * Ion.Asymmetry(), Ion.E0(), Ion.HWHMlow(), Ion.HWHMup())
      .E10(NdO);
  // No line end here: the reaction groups continue this line until WriteLogEndRow.
  Log.Write(row.Text());
}

void WriteLogAfterReaction(TLogFile& Log, double CrSec, const TIonState& IonOut) {
  TLogTimer timer(Log.WriteTime);
  TRow row;
  // Cross-section, mean and two parts of six values give the 14 columns of this stage.
  row.F10(CrSec)
      .F12(IonOut.ElStraggling.Mean())
      .Part(IonOut.ElStraggling)
      .Part(IonOut.PorosityStraggling);
  Log.Write(row.Text());
}

void WriteLogAtSurface(TLogFile& Log, const TIonState& IonOut, const TaGauss& GeoStraggling,
                       const TaGauss& MSInStraggling, const TaGauss& MSOutStraggling) {
  TLogTimer timer(Log.WriteTime);
  const TaGauss& geo = GeoStraggling;
  TRow row;
  // The groups add up to 2 + 6 + 6 + 5 + 1 + 6 + 6 = 32 columns. The geometrical spread has only
  // five because it is listed without a centre energy, so Shape cannot be used for it.
  row.F12(IonOut.ElStraggling.Mean())
      .E23(std::sqrt(IonOut.ELossErr2))
      .Part(IonOut.ElStraggling)
      .Part(IonOut.PorosityStraggling)
      .F12(geo.Mean())
      .F12(geo.FWHM())
      .E23(TRow::Asymmetry(geo))
      .F12(geo.HWHMlow())
      .F12(geo.HWHMup())
      .F10(IonOut.MSStraggling.AngleMS * kRadToDeg)
      .Shape(MSInStraggling)
      .Shape(MSOutStraggling);
  Log.Write(row.Text());
}

void WriteLogSurfaceTotal(TLogFile& Log, const TaGauss& MSInStraggling,
                          const TaGauss& MSOutStraggling, const TIonState& IonOut) {
  TLogTimer timer(Log.WriteTime);
  // Add changes its object, so the sum is formed in a copy and the caller's inward spread stays as
  // it was.
  TaGauss ms(MSInStraggling);
  ms.Add(MSOutStraggling);
  TRow row;
  // The second half of the group is read from ElStraggling, which must hold the fitted total by
  // now; called before the fit, this would print the electronic part under the captions of the
  // total.
  row.Shape(ms).Shape(IonOut.ElStraggling);
  Log.Write(row.Text());
}

void WriteLogPorosityAfterFoil(TLogFile& Log, const TIonState& IonOut) {
  TLogTimer timer(Log.WriteTime);
  const TStraggling& po = IonOut.PorosityStraggling;
  TRow row;
  // Part leaves out the mean, so it is written first; 1 + 6 values fill the seven columns.
  row.F12(po.Mean()).Part(po);
  Log.Write(row.Text());
}

void WriteLogAfterFoil(TLogFile& Log, const TIonState& IonOut) {
  TLogTimer timer(Log.WriteTime);
  const TStraggling& el = IonOut.ElStraggling;
  TRow row;
  // The values are listed singly because this stage has no error estimate for the width, which
  // Part would insert. In the last value fmax keeps a slightly negative variance from giving
  // "Nan"; a variance of 100 keV^2 means a sigma of 10 keV and about 23.548 keV FWHM.
  row.F12(el.Mean())
      .E23(std::sqrt(IonOut.ELossErr2))
      .F12(el.FWHM())
      .E23(TRow::Asymmetry(el))
      .F12(el.E0)
      .F12(el.HWHMlow())
      .F12(el.HWHMup())
      .F10(IonOut.MSStraggling.AngleMS * kRadToDeg)
      .F12(kSigmaToFWHM * std::sqrt(std::fmax(IonOut.MSStraggling.Variance(), 0)));
  Log.Write(row.Text());
}

void WriteLogDetected(TLogFile& Log, const TIonState& IonOut) {
  TLogTimer timer(Log.WriteTime);
  TRow row;
  row.F12(IonOut.ElStraggling.Mean()).E23(std::sqrt(IonOut.ELossErr2));
  Log.Write(row.Text());
}

void WriteLogResolution(TLogFile& Log, const TIonState& IonOut, const TSetup& Setup) {
  TLogTimer timer(Log.WriteTime);
  const double mean = IonOut.ElStraggling.Mean();
  TRow row;
  // DetectorResolution2 is a variance that depends on the mean energy and the particle, so it is
  // limited to zero or more and converted to FWHM. The second value is the width as it stands in
  // IonOut: the detector's share must have been folded in before this call.
  row.F12(kSigmaToFWHM *
          std::sqrt(std::fmax(Setup.DetectorResolution2(mean, IonOut.Z, IonOut.M), 0)))
      .F12(IonOut.ElStraggling.FWHM());
  Log.Write(row.Text());
}

void WriteLogEndRow(TLogFile& Log) {
  TLogTimer timer(Log.WriteTime);
  Log.WriteLn();
}

void WriteLogDualScatteringStart(TLogFile& Log) {
  TLogTimer timer(Log.WriteTime);
  // The first line end finishes the data row that is still open, the second makes a blank line.
  // Whatever follows the marker starts on a line of its own.
  Log.WriteLn();
  Log.WriteLn();
  Log.WriteLn("--------- Start dual scattering calculation ---------");
}

void WriteLogDualScatteringStop(TLogFile& Log) {
  TLogTimer timer(Log.WriteTime);
  // Same pattern as at the start: one line end for an open row, one for the blank line.
  Log.WriteLn();
  Log.WriteLn();
  Log.WriteLn("--------- Stop dual scattering calculation ---------");
}

void WriteLogTimes(TLogFile& Log, long long CalculationTime, long long LogTime,
                   long long ProgressTime) {
  // Runs without a TLogTimer: the log time is already fixed as an argument, so the time for these
  // three lines is not part of it.
  Log.WriteLn("Time needed for calculation (Sim): " + std::to_string(CalculationTime) + " ms");
  Log.WriteLn("Time needed for writing log file: " + std::to_string(LogTime) + " ms");
  Log.WriteLn("Time needed for progress window: " + std::to_string(ProgressTime) + " ms");
}
