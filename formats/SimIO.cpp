/*
 * Reads the program's data files line by line into setup, calculation, projectile, target, foil,
 * reaction and spectrum objects. ReadZVKFile sets the chart defaults and hands references to the
 * caller's objects to TZVKReader, which finds the file version first and lets it decide which
 * lines and values follow. TLines supplies lines and TRow the numbers on them; either throws
 * TCorruptFile on bad content, which the public functions turn into a false result. The readers of
 * a single part parse the whole file into a TZVKScratch and copy out what they need after success.
 * Layer files in the old layout have a parser of their own.
 */
#include "formats/SimIO.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>

#include "core/CmdLineUtils.h"
#include "core/Constants.h"
#include "core/FileUtils.h"
#include "core/MessageDlgX.h"
#include "core/Modes.h"
#include "core/ProgVer.h"
#include "core/StringUtils.h"
#include "core/Utf8.h"
#include "formats/CrSecIO.h"
#include "physics/nuclear/ReplaceCrSecFiles.h"
#include "platform/ProgramIdentity.h"

namespace {

constexpr const char* kCannotOpen = "The file could not be opened.";
constexpr const char* kCorrupt = "This is not a valid ZORVIK data file or the file is corrupt.";
constexpr const char* kCorruptLayer =
    "The file does not contain a valid layer description or is corrupt.";

// A file is refused when it is at least this much newer than the program;
// the tolerance keeps 6.85 - 6.84, which is just below 0.01 in doubles, out.
constexpr double kVersionStep = 0.01 - 1e-9;
constexpr double kPicosecond = 1e-12;
// Tags end up in a std::uint8_t, so this limit keeps the narrowing cast in ReadReactions from
// changing the value.
constexpr int kMaxTagNr = 255;
// Counts without a limit of their own (lines that follow, channels).
constexpr int kMaxCount = std::numeric_limits<int>::max();

// The whole name has to match, in upper or lower case: "crsda.dat" counts, a name with a directory
// in front does not.
bool IsCRSDA(const std::string& FileName) { return strcasecmp(FileName.c_str(), "CRSDA.DAT") == 0; }

// Malformed content: ends reading; the reader turns it into its message.
struct TCorruptFile {};

// The values of one line, read from its start.
class TRow {
 public:
  // The row owns its line, and each read moves on within it. Values left over when the row is
  // destroyed are dropped, so a longer line does not disturb the line after it.
  explicit TRow(std::string Line) : F(std::move(Line)) {}

  double Real() {
    double value = 0;
    // Text such as "nan" or "inf" must not reach the physics objects even if the reader accepts it
    // as a number.
    if (!F.ReadReal(value) || !std::isfinite(value)) throw TCorruptFile{};
    return value;
  }
  int Integer() {
    int value = 0;
    if (!F.ReadInteger(value)) throw TCorruptFile{};
    return value;
  }
  // Integer switch: 1 is on, anything else off.
  bool Switch() { return Integer() == 1; }
  // A count 0..Max.
  int Count(int Max) {
    const int n = Integer();
    // Counts drive loops and some element numbers index arrays, so both ends are checked here,
    // before any use. With Max = 100, the values 0 and 100 pass while -1 and 101 end the reading.
    if (n < 0 || n > Max) throw TCorruptFile{};
    return n;
  }
  // The mode of a stored number; a number that names none is corrupt.
  template <typename TMode>
  TMode Mode() {
    const std::optional<TMode> m = ModeFromNumber<TMode>(Integer());
    if (!m) throw TCorruptFile{};
    return *m;
  }
  // An element number 0..100.
  int ElementNumber() { return Count(MaxElementZ); }

 private:
  TFreeFormatReader F;
};

// The lines of a file; the end of the file where a line is due is corrupt.
class TLines {
 public:
  explicit TLines(TFreeFormatReader& AReader) : R(AReader) {}

  std::string Text() {
    std::string line;
    if (!R.ReadLine(line)) throw TCorruptFile{};
    return line;
  }
  // The text is thrown away, but the line still has to exist; a file that ends at a caption is
  // corrupt.
  void Caption() { Text(); }
  TRow Row() { return TRow(Text()); }

 private:
  TFreeFormatReader& R;
};

// The objects and chart values a data file fills.
struct TZVKTargets {
  // The members are references, so values reach the caller's variables as they are parsed. Nothing
  // is rolled back when a later line turns out to be corrupt.
  TSetup& Setup;
  TCalc& Calc;
  TElement& Projectile;
  TTarget& Target;
  TTarget& Foil;
  TListOfCrSecs& ListOfCrSecs;
  double &XMin, &XMax, &YMin, &YMax;
  TListOfSpectra& ListOfSpectra;
  bool& ReactionsChoosen;
  int& ExpColor;
  int& ExpSymbol;
  bool& ExpSymbolVisible;
  int& SimColor;
  int& SimSymbol;
  bool& SimSymbolVisible;
  bool& PlotAutoscaling;
};

class TZVKReader {
 public:
  // The target bundle is kept by reference and has to outlive the reader.
  TZVKReader(TFreeFormatReader& R, const TZVKTargets& T) : L(R), O(T) {}

  // False for a file newer than the program (after its message); throws
  // TCorruptFile for malformed content.
  bool Read(const std::string& FileName) {
    // Has to come first: it sets v, on which the layout of the later blocks depends. The order of
    // the calls below is the order of the blocks in the file, so a block that reads one line too
    // many or too few shifts everything after it.
    if (!ReadVersion(FileName)) return false;
    ReadSetup();
    ReadCalc();
    L.Caption();
    ReadProjectile();
    L.Caption();
    ReadStack(O.Target, true);
    L.Caption();
    ReadStack(O.Foil, false);
    if (v > 1.3) ReadReactions();
    if (v > 2.4) {
      TRow r = L.Row();
      O.XMin = r.Real();
      O.XMax = r.Real();
      O.YMin = r.Real();
      O.YMax = r.Real();
    }
    ReadSpectra();
    if (v > 3.79) ReadElementResolutions();
    if (v > 4.39) ReadElementCalibrations();
    if (v > 4.59) ReadChartStyles();
    // Thresholds of this kind lie between two version numbers, so that rounding of the parsed
    // number cannot matter: 6.29 fails the test and 6.30 passes it.
    if (v > 6.295) O.PlotAutoscaling = L.Row().Switch();
    return true;
  }

 private:
  // Line 1: "Version" and the number, then the caption; without it the
  // file is of version 1.0 and the first line is the caption.
  bool ReadVersion(const std::string& FileName) {
    const std::string first = L.Text();
    // Positions count from 1, and 0 means the word is absent. In that case the line just read was
    // already the caption, so no further caption is skipped.
    const int p = PosX("Version", first, 1);
    if (p == 0) {
      v = 1.0;
      return true;
    }
    // "Version" has seven characters, so the number starts at p + 7: with the word at position 1,
    // the copy begins at character 8. The text is kept because the message below quotes it.
    const std::string text =
        Trim(Utf8Copy(first, p + 7, static_cast<std::ptrdiff_t>(Utf8Length(first))));
    v = TRow(text).Real();
    // With a program version of 6.84, a file of 6.845 is still read (difference 0.005), while one
    // of 6.85 is refused.
    if (v - ZVKProgramVersion() >= kVersionStep) {
      MessageDlgX->ShowReadFileError(
          FileName, ConcatWords("This file requires ZORVIK version", text, "or higher."));
      return false;
    }
    L.Caption();
    return true;
  }

  // Lines 3 to 12.
  void ReadSetup() {
    TSetup& S = O.Setup;
    {
      TRow r = L.Row();
      // The values go into named variables because each call advances the row: as arguments of a
      // single call they could be read in any order. It also means that a short line throws before
      // any of the three angles is changed.
      const double alpha = r.Real(), beta = r.Real(), theta = r.Real();
      S.SetAlpha(alpha);
      S.SetBeta(beta);
      S.SetTheta(theta);
    }
    {
      TRow r = L.Row();
      S.E0 = r.Real();
      S.NdO = r.Real();
    }
    {
      TRow r = L.Row();
      const double a = r.Real(), b = r.Real();
      // Without a third coefficient in the file, c is set to 0 explicitly, so that no value from
      // an earlier calibration survives.
      const double c = v > 2.4 ? r.Real() : 0.0;
      S.Calibration.Seta(a);
      S.Calibration.Setb(b);
      S.Calibration.Setc(c);
    }
    {
      TRow r = L.Row();
      S.SSDEnergyResolution.SetFWHM(r.Real());
      // The read is needed even though the value is dropped, since the beam spread values come
      // after it on the same line.
      r.Real();  // a second number, ignored
      if (v <= 2.4) {
        S.BeamSpread.Reset();
      } else if (v < 6.265) {
        // These versions store one full width for both sides. Half of it times the factor gives
        // the value used for slow and sup alike; later versions store the two values separately
        // and they are taken unchanged.
        const double width = r.Real() * 0.5 * kHWHMToSigma;
        S.BeamSpread.slow = width;
        S.BeamSpread.sup = width;
      } else {
        const double slow = r.Real(), sup = r.Real();
        S.BeamSpread.slow = slow;
        S.BeamSpread.sup = sup;
      }
    }
    // Times that the file's version does not contain keep the value they had before the call,
    // unlike the three switches below, which are cleared first.
    if (v > 5.59) {
      TRow r = L.Row();
      S.TReal = r.Real();
      S.TLive = r.Real();
      S.PulseRiseTime = r.Real();
      if (v > 5.615) S.PURTime = r.Real();
      if (v > 5.625) S.FastTime = r.Real();
    }
    S.CalculateLiveTimeCorrection = false;
    S.CalculatePileup = false;
    S.PUROn = false;
    if (v > 5.615) {
      TRow r = L.Row();
      S.CalculateLiveTimeCorrection = r.Switch();
      S.CalculatePileup = r.Switch();
      S.PUROn = r.Switch();
    }
    if (v > 5.715) {
      // Each L.Row() takes a new line: the detector type and the layer thickness have lines of
      // their own, while the flight length and the time resolution share the third.
      S.DetectorType = L.Row().Integer();
      S.DetectorLayer.D = L.Row().Real();
      TRow r = L.Row();
      S.TOFLength = r.Real();
      // The file holds picoseconds and the object gets seconds: 250 becomes 2.5e-10.
      S.TOFTimeResolution.SetFWHM(r.Real() * kPicosecond);
    }
    if (v > 5.785) S.ESDRatio = L.Row().Real();
  }

  // Lines 13 to 23.
  void ReadCalc() {
    TCalc& C = O.Calc;
    TSetup& S = O.Setup;
    L.Caption();
    // Up to version 3 both stay off. Above that the line holds the switch for the way in, and from
    // above 3.59 also the one for the way out.
    bool autoIn = false, autoOut = false;
    if (v > 3) {
      TRow r = L.Row();
      autoIn = r.Switch();
      if (v > 3.59) autoOut = r.Switch();
    }
    C.SetAutoStepWidth(IonMove_In, autoIn);
    C.SetAutoStepWidth(IonMove_Out, autoOut);
    {
      TRow r = L.Row();
      const double in = r.Real(), out = r.Real();
      C.SetStepWidth(IonMove_In, in);
      C.SetStepWidth(IonMove_Out, out);
      C.EMin = r.Real();
    }
    // Must run before the detector geometry below, because for older files the straggling switch
    // read here tells whether a geometry line exists at all.
    ReadCalcSwitches();
    // The first two of these settings are not stored in the file and get fixed values. The other
    // three are defaults that the next line of the file replaces in versions above 5.609.
    C.MSModel = TMSModel::Szilagyi;
    C.AccuracyCrSecStragg = 1;
    C.ElectronicStragglingModel = TElectronicStragglingModel::Chu;
    C.StragglingShape = TStragglingShape::AsymmetricGaussian;
    C.ScreeningModel = TScreeningModel::Andersen;
    if (v > 5.609) {
      TRow r = L.Row();
      C.ElectronicStragglingModel = r.Mode<TElectronicStragglingModel>();
      // The shape was inserted between the two older fields, so its read has to stay between
      // theirs.
      if (v > 6.205) C.StragglingShape = r.Mode<TStragglingShape>();
      C.ScreeningModel = r.Mode<TScreeningModel>();
    }
    C.ElementSpectrum = false;
    C.IsotopeSpectrum = false;
    C.LogFile = false;
    if (v > 4.79) {
      TRow r = L.Row();
      C.ElementSpectrum = r.Switch();
      C.IsotopeSpectrum = r.Switch();
      C.LogFile = r.Switch();
    }
    // Stored in the setup although its line stands among the calculation parameters.
    if (v > 6.285) S.ForcedGeometry = L.Row().Integer();
    TDetectorGeometry& G = S.DetectorGeometry;
    // Clears the geometry first, so that a file without a geometry line does not inherit the
    // previous one.
    G.Reset();
    if (v > 6.19) {
      TRow r = L.Row();
      G.BeamWidth = r.Real();
      G.BeamHeight = r.Real();
      G.BeamShape = r.Integer();
      G.ApertureWidth = r.Real();
      G.ApertureHeight = r.Real();
      G.ApertureShape = r.Integer();
      G.Distance = r.Real();
    } else if (v > 5.635 || C.GeometricalStraggling) {
      // A version 3.5 file has this line only if geometrical straggling is on, whereas a version
      // 6.0 file has it in either case. Reading it unconditionally would swallow the next block's
      // line in the older files.
      TRow r = L.Row();
      G.BeamWidth = r.Real();
      G.BeamShape = r.Integer();
      G.ApertureWidth = r.Real();
      G.ApertureShape = r.Integer();
      G.Distance = r.Real();
      // This layout has one dimension each for beam and aperture, so the height is set equal to
      // the width.
      G.BeamHeight = G.BeamWidth;
      G.ApertureHeight = G.ApertureWidth;
    }
    if (v > 4.69) {
      TRow r = L.Row();
      C.NumDVariation = r.Integer();
      if (v > 4.74) C.NumAlphaVariation = r.Integer();
      if (v > 5.39) C.SubstrateRoughnessDim = r.Mode<TSubstrateRoughnessDim>();
    }
    if (v > 5.615) C.PUModel = L.Row().Mode<TPileupModel>();
    if (v > 6.295) C.DualScatteringRoughness = L.Row().Mode<TDualScatteringRoughness>();
  }

  // Line 16: the fields grew from two to eight. Where the version table
  // leaves a boundary value open, the shorter line of the lower range is
  // read; further values on the line are ignored anyway.
  void ReadCalcSwitches() {
    TCalc& C = O.Calc;
    TRow r = L.Row();
    C.Straggling = r.Switch();
    C.Isotopes = r.Switch();
    // The version test stands before && so that a value is consumed only if the file has it;
    // swapping the operands would shift the fields behind it. A version 3.0 file yields four
    // values here: straggling, isotopes, high-energy stopping and dual scattering.
    C.HighEStopping = v > 2 && r.Switch();
    C.DualScattering = v > 2.9 && r.Switch();
    C.GeometricalStraggling = v > 3.29 && r.Switch();
    C.ElectronicStoppingModel =
        v > 3.39 ? r.Mode<TElectronicStoppingModel>() : TElectronicStoppingModel::AndersenZiegler;
    C.NuclearStoppingModel =
        v > 6.405 ? r.Mode<TNuclearStoppingModel>() : TNuclearStoppingModel::Universal;
    C.MultipleScattering = v > 4.09 && r.Switch();
  }

  // Line 25.
  void ReadProjectile() {
    TRow r = L.Row();
    const int Z = r.Integer();
    const double M = r.Real();
    TElement& P = O.Projectile;
    P.Reset(false);
    P.Z = Z;
    if (ListOfElements) {
      // The mass is limited before the cast, as converting a double outside the range of int is
      // undefined. A helium mass of 4.003 gives mass number 4, and the exact mass then comes from
      // the element table instead of the file.
      const int massNumber = static_cast<int>(std::nearbyint(std::clamp(M, 0.0, 1000.0)));
      P.M = ListOfElements->IsotopeM(Z, massNumber);
      P.Name = ListOfElements->ElementName(Z);
    }
  }

  // Lines 27 and 28, or line 30: the number of layers and the layer blocks.
  void ReadStack(TTarget& T, bool WithRoughness) {
    T.Reset();
    const int n = L.Row().Count(MaxLayers);
    TLayer layer;
    for (int i = 1; i <= n; ++i) {
      ReadLayer(layer);
      T.AddLayer(&layer);
    }
    T.SetLayerBoundary();
    // Only the target block carries a roughness line; looking for one after the foil would consume
    // the first line of the reactions.
    if (WithRoughness && v > 4.74) {
      TRow r = L.Row();
      T.RoughnessFWHM = r.Real();
      T.SubstrateRoughness = r.Mode<TSubstrateRoughness>();
    }
  }

  // Expects the header line, then the element blocks, then for versions above 4.29 a count of
  // stopping factors with one line each. The layer is reset first because ReadStack reuses one
  // object for the whole stack.
  void ReadLayer(TLayer& Layer) {
    Layer.Reset();
    int numElements = 0;
    {
      TRow r = L.Row();
      numElements = r.Count(MaxLayerElements);
      Layer.D = r.Real();
      if (v > 4.69) {
        Layer.s2 = r.Real();
        Layer.LayerRoughness.RoughnessType = r.Switch() ? RoughnessGamma : RoughnessNone;
      }
    }
    TElement element;
    for (int el = 1; el <= numElements; ++el) {
      ReadElement(element);
      Layer.AddElement(&element);
    }
    if (v > 4.29) {
      const int n = L.Row().Count(kMaxCount);
      for (int k = 1; k <= n; ++k) {
        TRow r = L.Row();
        const int Z = r.ElementNumber();
        Layer.StopFactor.SetFactor(Z, r.Real());
      }
    }
  }

  // The name in the first three characters, then Z, mass, concentration and
  // the number of isotopes; one line of Z, mass and abundance per isotope.
  void ReadElement(TElement& E) {
    // The name is cut off by position, not by blanks, so the number reader sees only what follows
    // it. "Si 14 28.086 0.5 3" gives the name "Si " and the values 14, 28.086 and 0.5, and
    // announces three isotope lines.
    const std::string line = L.Text();
    TRow r(Utf8Copy(line, 4, static_cast<std::ptrdiff_t>(Utf8Length(line))));
    E.Reset(false);
    E.Name = NormalizeElementName(Utf8Copy(line, 1, 3));
    E.Z = r.Integer();
    E.M = r.Real();
    E.c = r.Real();
    const int n = r.Count(MaxElementIsotopes);
    // The density is not part of the file. It is looked up by Z, so this has to follow the reading
    // of Z, and it is 0 when there is no element table.
    E.Rho = ListOfElements ? ListOfElements->ElementRho(E.Z) : 0.0;
    for (int k = 1; k <= n; ++k) {
      TRow ri = L.Row();
      const int Z = ri.Integer();
      const double M = ri.Real();
      TIsotope isotope(Z, M);
      isotope.c = ri.Real();
      E.AddIsotope(&isotope);
    }
    // Uses the isotope switch from the calculation block, which is why ReadCalc has to run before
    // the stacks are read.
    E.UpdateAtomData(O.Calc.Isotopes);
  }

  // Line 31.
  void ReadReactions() {
    TListOfCrSecs& List = O.ListOfCrSecs;
    // The candidates are built from the projectile, target, setup and calculation data, so those
    // blocks must be complete by now. The file only selects among these candidates: the loop below
    // clears the choices, and an entry that matches no candidate is skipped without a message.
    MakeListOfCrSecs(O.Projectile, O.Target, O.Setup, O.Calc, TSimulationMode::Particles, List);
    for (int k = 1; k <= List.NumberOfCrSecs; ++k) List.Choose[k] = false;
    const std::string header = L.Text();
    // The number of reactions follows the last colon, so the caption itself may contain colons.
    const std::size_t colon = header.rfind(':');
    if (colon == std::string::npos) throw TCorruptFile{};
    const int n = TRow(header.substr(colon + 1)).Count(kMaxCount);
    for (int i = 1; i <= n; ++i) {
      const std::string reaction = OldName2NewName(L.Text());
      const std::string fileLine = TrimRight(L.Text());
      // The last blank separates file name and tag, so names may contain blanks: "my data.r33 2"
      // gives "my data.r33" and 2. Trailing blanks were removed before, otherwise the split would
      // fall behind the tag.
      const std::size_t blank = fileLine.find_last_of(" \t");
      if (blank == std::string::npos) throw TCorruptFile{};
      std::string fileName = fileLine.substr(0, blank);
      const int tag = TRow(fileLine.substr(blank + 1)).Count(kMaxTagNr);
      TRow r = L.Row();
      const double eMin = r.Real(), eMax = r.Real();
      const auto tagNr = static_cast<std::uint8_t>(tag);
      // Older files name the built-in Rutherford cross-sections CRSDA.DAT;
      // the built-in sets carry no file name and are found by their
      // reaction text.
      const bool builtIn = IsCRSDA(fileName);
      // The test for the built-in name is made before this point because a replacement may change
      // the name. For files up to 6.395 the table for older files goes first, and the general one
      // then works on its result.
      if (v <= 6.395 && ReplaceCrSecFiles640) ReplaceCrSecFiles640->Replace(fileName, tagNr);
      if (ReplaceCrSecFiles) ReplaceCrSecFiles->Replace(fileName, tagNr);
      int k = List.FindCrSec(fileName, reaction);
      if (k < 1 && builtIn) k = List.FindCrSec("", reaction);
      if (k < 1) continue;
      // A matching name is not enough for an ordinary data file: the tag must agree as well, or
      // the candidate stays unselected. Rutherford entries are exempt from the tag comparison.
      if (builtIn || IsCRSDA(fileName) || tagNr == List.CrSecData[k]->TagNr) {
        List.Choose[k] = true;
        List.CrSecData[k]->EMin = eMin;
        List.CrSecData[k]->EMax = eMax;
      }
    }
    List.SetUserSelected(true);
    O.ReactionsChoosen = true;
  }

  // Line 33. Every declared channel line is read, so that a spectrum longer
  // than the model's channels leaves nothing behind for the next block.
  void ReadSpectrum(std::unique_ptr<TSpectrum>& Spectrum, const std::string& Name) {
    // Replaces any spectrum the pointer held, so old channels cannot mix with the new ones.
    Spectrum = std::make_unique<TSpectrum>(Name);
    const int n = L.Row().Count(kMaxCount);
    Spectrum->Set_HighChannel(n);
    for (int i = 1; i <= n; ++i) {
      TRow r = L.Row();
      const int channel = r.Integer();
      const double counts = r.Real();
      // Channels outside the model's range are dropped one by one; the reading goes on with the
      // next line.
      if (channel >= 0 && channel <= MaxSpectrumChannel) Spectrum->Set_Data(channel, counts);
    }
  }

  void ReadSpectra() {
    TListOfSpectra& S = O.ListOfSpectra;
    // Older files hold exactly two spectra, each behind a caption, with both names in front only
    // above version 3.101. Newer ones start with a count and put a name before each spectrum: the
    // first is the experimental one, the second the simulated one, and later ones are appended to
    // the list.
    if (v < 5.795) {
      std::string expName = "Experimental", simName = "Simulated";
      if (v > 3.101) {
        expName = L.Text();
        simName = L.Text();
      }
      L.Caption();
      ReadSpectrum(S.ExpSpectrum, expName);
      L.Caption();
      ReadSpectrum(S.SimSpectrum, simName);
    } else {
      const int n = L.Row().Count(kMaxCount);
      for (int i = 1; i <= n; ++i) {
        const std::string name = L.Text();
        if (i == 1) {
          ReadSpectrum(S.ExpSpectrum, name);
        } else if (i == 2) {
          ReadSpectrum(S.SimSpectrum, name);
        } else {
          std::unique_ptr<TSpectrum> further;
          ReadSpectrum(further, name);
          S.Spectrum.push_back(std::move(further));
        }
      }
    }
    // A count of 0 or 1 does not supply both spectra. Empty ones fill the gaps, so both pointers
    // are set after a successful read.
    if (!S.ExpSpectrum) S.ExpSpectrum = std::make_unique<TSpectrum>();
    if (!S.SimSpectrum) S.SimSpectrum = std::make_unique<TSpectrum>();
  }

  // Line 34.
  void ReadElementResolutions() {
    TDetectorResolution& R = O.Setup.SSDEnergyResolution;
    L.Caption();
    const int n = L.Row().Count(kMaxCount);
    for (int i = 1; i <= n; ++i) {
      TRow r = L.Row();
      const int Z = r.ElementNumber();
      const double fwhm = r.Real();
      // Z was checked to be 0..100 when read and can serve as an index. If an element occurs
      // twice, the later line wins.
      R.UseElementResolution[Z] = true;
      R.ElementResolution[Z].SetFWHM(fwhm);
    }
  }

  // Line 35.
  void ReadElementCalibrations() {
    TCalibration& C = O.Setup.Calibration;
    L.Caption();
    const int n = L.Row().Count(kMaxCount);
    for (int i = 1; i <= n; ++i) {
      TRow r = L.Row();
      const int Z = r.ElementNumber();
      const double a = r.Real(), b = r.Real(), c = r.Real();
      C.UseElementCalibration[Z] = true;
      TCalibrationData& E = C.ElementCalibration[Z];
      E.a = a;
      E.b = b;
      E.c = c;
      // a_1 holds the reciprocal of a and has to be updated along with it: a = 2 gives 0.5. For a
      // = 0 it keeps its former value, which avoids a division by zero.
      if (a != 0) E.a_1 = 1 / a;
    }
  }

  // Line 36.
  void ReadChartStyles() {
    L.Caption();
    {
      // On each of the three lines the experimental value comes before the simulated one.
      TRow r = L.Row();
      O.ExpColor = r.Integer();
      O.SimColor = r.Integer();
    }
    {
      TRow r = L.Row();
      O.ExpSymbol = r.Integer();
      O.SimSymbol = r.Integer();
    }
    TRow r = L.Row();
    O.ExpSymbolVisible = r.Switch();
    O.SimSymbolVisible = r.Switch();
  }

  TLines L;
  const TZVKTargets& O;
  // Set by ReadVersion and only read afterwards.
  double v = 1.0;  // file version
};

// Every object a data file fills, for the readers of its parts.
struct TZVKScratch {
  explicit TZVKScratch(TTargetType TargetType = ttTarget) : Target(TargetType) {}

  // On failure only the scratch objects have been touched, so a caller that copies after success
  // keeps its own data intact.
  bool Read(const std::string& FileName) {
    return ReadZVKFile(FileName, Setup, Calc, Projectile, Target, Foil, ListOfCrSecs, XMin, XMax,
                       YMin, YMax, Spectra, ReactionsChoosen, ExpColor, ExpSymbol, ExpSymbolVisible,
                       SimColor, SimSymbol, SimSymbolVisible, PlotAutoscaling, LegendOutsideChart);
  }

  TSetup Setup;
  TCalc Calc;
  TElement Projectile;
  TTarget Target;
  TTarget Foil{ttFoil};
  TListOfCrSecs ListOfCrSecs;
  TListOfSpectra Spectra;
  double XMin = 0, XMax = 0, YMin = 0, YMax = 0;
  bool ReactionsChoosen = false;
  int ExpColor = 0, ExpSymbol = 0, SimColor = 0, SimSymbol = 0;
  bool ExpSymbolVisible = false, SimSymbolVisible = false, PlotAutoscaling = false;
  bool LegendOutsideChart = false;
};

// Removes a temporary file when it goes out of scope.
class TTempFile {
 public:
  explicit TTempFile(std::string AName) : FName(std::move(AName)) {}
  ~TTempFile() { std::remove(FName.c_str()); }
  // Copying is disabled because the destructor of one copy would delete the file while the other
  // still names it.
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;
  const std::string& Name() const { return FName; }

 private:
  std::string FName;
};

}  // namespace

double ZVKProgramVersion() {
  // Falls back to the version of the last known layout when the running executable is another
  // program or its version text is not a number, so that ReadVersion has a number to compare with
  // in either case.
  if (!IsZORVIK()) return ZVKLastLayoutVersion;
  double version = 0;
  if (!TryStrToNumber(ProgramVersion(zorvik::platform::ExecutablePath()), version))
    return ZVKLastLayoutVersion;
  return version;
}

bool ReadZVKFile(const std::string& FileName, TSetup& Setup, TCalc& Calc, TElement& Projectile,
                 TTarget& Target, TTarget& Foil, TListOfCrSecs& ListOfCrSecs, double& XMin,
                 double& XMax, double& YMin, double& YMax, TListOfSpectra& ListOfSpectra,
                 bool& ReactionsChoosen, int& ExpColor, int& ExpSymbol, bool& ExpSymbolVisible,
                 int& SimColor, int& SimSymbol, bool& SimSymbolVisible, bool& PlotAutoscaling,
                 bool& LegendOutsideChart) {
  TFreeFormatReader R;
  if (!R.Open(FileName)) {
    MessageDlgX->ShowReadFileError(FileName, kCannotOpen);
    return false;
  }
  // These defaults remain in force for files too old to contain the values. They are set after the
  // file was opened, so a missing file leaves the caller's chart settings alone.
  ReactionsChoosen = false;
  ExpColor = 1;
  SimColor = 2;
  ExpSymbol = 1;
  SimSymbol = 1;
  ExpSymbolVisible = true;
  SimSymbolVisible = false;
  PlotAutoscaling = true;
  const TZVKTargets targets{Setup,          Calc,          Projectile,
                            Target,         Foil,          ListOfCrSecs,
                            XMin,           XMax,          YMin,
                            YMax,           ListOfSpectra, ReactionsChoosen,
                            ExpColor,       ExpSymbol,     ExpSymbolVisible,
                            SimColor,       SimSymbol,     SimSymbolVisible,
                            PlotAutoscaling};
  bool ok = false;
  try {
    // The caller's objects are filled directly, so a false result can leave them partly
    // overwritten. Callers that need all or nothing should read into objects of their own, as the
    // single-part readers do.
    ok = TZVKReader(R, targets).Read(FileName);
  } catch (const TCorruptFile&) {
    ok = false;
  }
  if (!ok) {
    MessageDlgX->ShowReadFileError(FileName, kCorrupt);
    return false;
  }
  // Keeps the upper axis limits at 1 or more: a stored 0 becomes 1, while 500 is unchanged.
  XMax = std::max(XMax, 1.0);
  YMax = std::max(YMax, 1.0);
  LegendOutsideChart = true;
  return true;
}

bool ReadZVKFromMemory(const std::string& Text, TSetup& Setup, TCalc& Calc, TElement& Projectile,
                       TTarget& Target, TTarget& Foil, TListOfCrSecs& ListOfCrSecs, double& XMin,
                       double& XMax, double& YMin, double& YMax, TListOfSpectra& ListOfSpectra,
                       bool& ReactionsChoosen, int& ExpColor, int& ExpSymbol,
                       bool& ExpSymbolVisible, int& SimColor, int& SimSymbol,
                       bool& SimSymbolVisible, bool& PlotAutoscaling, bool& LegendOutsideChart) {
  // The parser works on a named file, so the text takes a detour through a temporary one. Its
  // owner lives until the function returns, which removes the file after the read as well as on
  // the early exits.
  std::unique_ptr<TTempFile> temp;
  try {
    temp = std::make_unique<TTempFile>(CreateTempFileName());
  } catch (const std::system_error&) {
    return false;
  }
  {
    std::ofstream out(temp->Name(), std::ios::binary | std::ios::trunc);
    out << Text;
    // Closing before the test flushes the buffer, so a write that fails only then is noticed too,
    // and the reader below finds the complete text.
    out.close();
    if (!out) return false;
  }
  return ReadZVKFile(temp->Name(), Setup, Calc, Projectile, Target, Foil, ListOfCrSecs, XMin, XMax,
                     YMin, YMax, ListOfSpectra, ReactionsChoosen, ExpColor, ExpSymbol,
                     ExpSymbolVisible, SimColor, SimSymbol, SimSymbolVisible, PlotAutoscaling,
                     LegendOutsideChart);
}

bool ReadSetupFile(const std::string& FileName, TSetup& Setup, TElement& Projectile) {
  TZVKScratch S;
  if (!S.Read(FileName)) return false;
  Setup.SetEqual(&S.Setup);
  Projectile.SetEqual(&S.Projectile, false);
  return true;
}

bool ReadCalcFile(const std::string& FileName, TCalc& Calc) {
  TZVKScratch S;
  if (!S.Read(FileName)) return false;
  Calc.SetEqual(S.Calc);
  return true;
}

bool ReadTargetFile(const std::string& FileName, TTarget& Target, bool UseIsotopes) {
  // The scratch target is created with the caller's target type, but it is filled from the target
  // block of the file even if that type is the foil.
  TZVKScratch S(Target.TargetType());
  if (!S.Read(FileName)) return false;
  Target.SetEqual(&S.Target);
  // Reading has already prepared the atomic data for the file's isotope switch, so they are
  // fetched again only if the caller wants the other setting.
  if (UseIsotopes != S.Calc.Isotopes) Target.GetAtomData(UseIsotopes);
  return true;
}

bool ReadLayerFile(const std::string& FileName, TLayer& Layer, bool UseIsotopes) {
  TFreeFormatReader R;
  std::string first;
  // A first line containing "Layer" marks the old layout. A file that is empty or cannot be opened
  // goes to the other reader, which then reports the failure.
  if (R.Open(FileName) && R.ReadLine(first) && PosX("Layer", first, 1) > 0)
    return ReadLayerFileOld(FileName, Layer);
  return ReadLayerFileNew(FileName, Layer, UseIsotopes);
}

bool ReadLayerFileNew(const std::string& FileName, TLayer& Layer, bool UseIsotopes) {
  TZVKScratch S;
  if (!S.Read(FileName)) return false;
  // Only the first layer of the target is used. A valid file without layers yields an empty layer
  // and still counts as success.
  if (S.Target.NumLayers >= 1)
    Layer.SetEqual(S.Target.Layer[1].get());
  else
    Layer.Reset();
  if (UseIsotopes != S.Calc.Isotopes) Layer.GetAtomData(UseIsotopes);
  return true;
}

bool ReadLayerFileOld(const std::string& FileName, TLayer& Target) {
  // Read into a layer of its own: a refused file leaves the caller's as it was.
  TLayer Layer;
  TFreeFormatReader R;
  bool ok = R.Open(FileName);
  try {
    TLines L(R);
    // Testing ok first keeps L.Text() from reading when the file was not opened.
    if (ok && PosX("Layer", L.Text(), 1) > 0) {
      Layer.D = L.Row().Real();
      const int numElements = L.Row().Count(MaxLayerElements);
      TElement element;
      for (int el = 1; el <= numElements; ++el) {
        element.GetAtomData(Trim(L.Text()), true);
        element.c = L.Row().Real();
        // Looking the element up by name may bring the table's isotopes along. They are removed so
        // that the element ends up with just those listed in the file.
        element.DeleteAllIsotopes();
        const int n = L.Row().Count(MaxElementIsotopes);
        for (int k = 1; k <= n; ++k) {
          TRow r = L.Row();
          TIsotope isotope(element.Z, r.Real());
          isotope.c = r.Real();
          element.AddIsotope(&isotope);
        }
        Layer.AddElement(&element);
      }
    } else {
      ok = false;
    }
  } catch (const TCorruptFile&) {
    ok = false;
  }
  // Reached with ok still true only after the last line was parsed, so the caller's layer changes
  // as a whole or not at all.
  if (ok) Target.SetEqual(&Layer);
  if (!ok && MessageDlgX) MessageDlgX->ShowReadFileError(FileName, kCorruptLayer);
  return ok;
}
