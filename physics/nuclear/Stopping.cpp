/*
 * Supplies the stopping and straggling data of projectile-target pairs from the files in
 * Path->StopDataPath. TStopData::ReadData picks a reader by the electronic stopping model, and the
 * reader ends in either fitted coefficients or an energy table. For a table, Create_dSdE adds the
 * slopes and the search aids that IntervalXY uses to find an energy's interval. A missing ZB,
 * KKKNS, SRIM or DPASS table is made on demand by the functions installed through
 * SetStoppingFileCreators. The two lists own their entries and keep one for each distinct request.
 * StoppingInitialization needs Path and must run before the global objects are used.
 */
#include "physics/nuclear/Stopping.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>

#include "core/Calc.h"
#include "core/Constants.h"
#include "core/FileUtils.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/SimMath.h"
#include "core/StringUtils.h"
#include "physics/nuclear/Isotope.h"

TLambdaCorr* LambdaCorr = nullptr;
TStraggDataYang* StraggDataYang = nullptr;
TListOfStops* ListOfStops = nullptr;
TListOfStraggs* ListOfStraggs = nullptr;

namespace {

constexpr std::string_view kLineBreak = "\r\n";
// End slopes above 9.9e29 make a natural spline.
constexpr double kNaturalEnd = 1e50;

int MassNumber(double M) { return static_cast<int>(std::nearbyint(M)); }

// The mass enters as its mass number, so masses that round alike share one file: "ZB_", 2, 4.0026,
// 14 and ".dat" give "ZB_2_4_14.dat".
std::string TableFileName(std::string_view Prefix, int Z1, double M1, int Z2,
                          std::string_view Extension) {
  std::string name(Prefix);
  name += std::to_string(Z1) + "_" + std::to_string(MassNumber(M1)) + "_" + std::to_string(Z2);
  name += Extension;
  return name;
}

TStoppingFileCreators& Creators() {
  // The static is built on the first call, so creators can be installed at any stage of start-up.
  static TStoppingFileCreators creators;
  return creators;
}

// Numbers of one record whose first line has already been taken: the rest of
// that line first, then the following lines of the file.
class TRecordReader {
 public:
  TRecordReader(TFreeFormatReader& F, std::string FirstLine)
      : FFile(F), FLine(std::move(FirstLine)) {}

  bool ReadReal(double& Value) {
    // Once the first line is used up it stays at its end, so all later numbers come from the file.
    // A record may therefore run over several lines.
    return FLine.SeekEof() ? FFile.ReadReal(Value) : FLine.ReadReal(Value);
  }
  bool ReadInteger(int& Value) {
    return FLine.SeekEof() ? FFile.ReadInteger(Value) : FLine.ReadInteger(Value);
  }

 private:
  TFreeFormatReader& FFile;
  TFreeFormatReader FLine;
};

// Opens a data file of the stopping-data folder.
bool OpenStopDataFile(TFreeFormatReader& F, const std::string& Name) {
  return F.Open(Path->StopDataPath + Name);
}

// The coefficient table of SCOEF.95A and SCOEF.95B: row r holds element
// Z = r, row 93 the abscissae; columns 1..16 from SCOEF.95A, 17..54 from
// SCOEF.95B.
struct TZBCoefficients {
  static constexpr int kRows = 93;
  static constexpr int kColsA = 16;
  static constexpr int kColsB = 38;
  // Column 0 and row 0 stay unused, so that the indices equal the column numbers and atomic
  // numbers.
  std::vector<std::array<double, kColsA + kColsB + 1>> Rows;
};

// Modification time and size of a file; equal stamps mean the file is unchanged.
struct TFileStamp {
  std::filesystem::file_time_type Time{};
  std::uintmax_t Size = 0;
  bool operator==(const TFileStamp&) const = default;
};

// The error_code overloads report a missing file without throwing; such a file gets no stamp and
// can match no cached one.
std::optional<TFileStamp> StampOf(const std::string& Name) {
  std::error_code error;
  TFileStamp stamp;
  stamp.Time = std::filesystem::last_write_time(Name, error);
  if (error) return std::nullopt;
  stamp.Size = std::filesystem::file_size(Name, error);
  if (error) return std::nullopt;
  return stamp;
}

// Builds each row from one line of both files in step: the first 16 numbers from fa, the next 38
// from fb. Two heading lines are skipped in each file first. The table may be used only when ok
// comes back true.
TZBCoefficients ReadZBCoefficients(TFreeFormatReader& fa, TFreeFormatReader& fb, bool& ok) {
  for (int i = 0; i < 2; ++i) {
    fa.ReadLn();
    fb.ReadLn();
  }
  constexpr int kRows = TZBCoefficients::kRows;
  constexpr int kColsA = TZBCoefficients::kColsA;
  constexpr int kColsB = TZBCoefficients::kColsB;
  TZBCoefficients table;
  table.Rows.resize(kRows + 1);
  int rows = 0;
  ok = true;
  while (ok && rows < kRows && !fa.SeekEof() && !fb.SeekEof()) {
    auto& row = table.Rows[static_cast<std::size_t>(++rows)];
    for (int c = 1; ok && c <= kColsA; ++c) ok = fa.ReadReal(row[static_cast<std::size_t>(c)]);
    for (int c = kColsA + 1; ok && c <= kColsA + kColsB; ++c)
      ok = fb.ReadReal(row[static_cast<std::size_t>(c)]);
    // Anything behind the expected columns is dropped, which keeps both files on the same row.
    fa.ReadLn();
    fb.ReadLn();
  }
  // A short table lacks rows of elements or the abscissae.
  ok = ok && rows == kRows;
  return table;
}

// The coefficient table, read once per folder and kept while both files are
// unchanged; null after a box that says why it could not be read.
std::shared_ptr<const TZBCoefficients> ZBCoefficients() {
  // The mutex guards the four cache variables below, which all callers share.
  static std::mutex mutex;
  static std::string cachedFolder;
  static std::optional<TFileStamp> cachedA, cachedB;
  static std::shared_ptr<const TZBCoefficients> cached;

  const std::string files = ConcatWords("Unable to read file", "SCOEF.95A", "or", "SCOEF.95B", ".");
  const std::string nameA = Path->StopDataPath + "SCOEF.95A";
  const std::string nameB = Path->StopDataPath + "SCOEF.95B";
  const std::lock_guard lock(mutex);
  // The stamps are taken before the files are read. If a file changes during the reading, the
  // stored stamp is the older one, and the next call reads again.
  const std::optional<TFileStamp> stampA = StampOf(nameA), stampB = StampOf(nameB);
  if (cached && stampA && stampB && cachedFolder == Path->StopDataPath && cachedA == stampA &&
      cachedB == stampB)
    return cached;

  // Dropping the old table first means a failed read can't leave it in the cache. Callers that
  // still hold it keep it alive through their own shared_ptr.
  cached.reset();
  TFreeFormatReader fa, fb;
  if (!OpenStopDataFile(fa, "SCOEF.95A") || !OpenStopDataFile(fb, "SCOEF.95B")) {
    ReaderMessages().ShowError("Unable to read file",
                               files + std::string(kLineBreak) + "The file could not be found.");
    return nullptr;
  }
  bool ok = false;
  auto table = std::make_shared<TZBCoefficients>(ReadZBCoefficients(fa, fb, ok));
  if (!ok) {
    ReaderMessages().ShowError("Unable to read file",
                               files + std::string(kLineBreak) + "The file is corrupt.");
    return nullptr;
  }
  // Without both stamps a later change could not be noticed, so the table is returned but not
  // cached.
  if (stampA && stampB) {
    cachedFolder = Path->StopDataPath;
    cachedA = stampA;
    cachedB = stampB;
    cached = table;
  }
  return table;
}

}  // namespace

// ---------------------------------------------------------------------------
// Splines

void TIonLambda::Init() { SplinePreset(x, y, kNaturalEnd, kNaturalEnd, SplineCoeff); }

double TIonLambda::Interpolate(double Q) const {
  double value = 0;
  SplineInterpolate(x, y, SplineCoeff, Q, value);
  return value;
}

// Turns the abscissae into decimal logarithms in place before presetting the spline. It must run
// once for each filling of x, since a second call would take the logarithm of logarithms. Values
// of 0 or below stay as they are.
void TvFermiCorr::Init() {
  for (double& e : x)
    if (e > 0) e = std::log10(e);
  SplinePreset(x, y, kNaturalEnd, kNaturalEnd, SplineCoeff);
}

double TvFermiCorr::Interpolate(double E) const {
  // The logarithm does not exist here; the factor 1 leaves the result uncorrected.
  if (E <= 0) return 1;
  double value = 0;
  SplineInterpolate(x, y, SplineCoeff, std::log10(E), value);
  return value;
}

// ---------------------------------------------------------------------------
// Table files and their creators

std::string ZBStoppingFileName(int Z1, double M1, int Z2) {
  return TableFileName("ZB_", Z1, M1, Z2, ".dat");
}

std::string KKKNSStoppingFileName(int Z1, double M1, int Z2) {
  return TableFileName("KKKNS_", Z1, M1, Z2, ".dat");
}

std::string SRIM2003StoppingFileName(int Z1, double M1, int Z2) {
  return TableFileName("SRIM2003_", Z1, M1, Z2, ".dat");
}

std::string DPASSStoppingFileName(int Z1, double M1, int Z2) {
  return TableFileName("DPASS_", Z1, M1, Z2, ".dat");
}

TStoppingFileCreators SetStoppingFileCreators(TStoppingFileCreators NewCreators) {
  // The previous creators go back to the caller, who can restore them later with a second call.
  return std::exchange(Creators(), std::move(NewCreators));
}

const TStoppingFileCreators& StoppingFileCreators() { return Creators(); }

// ---------------------------------------------------------------------------
// TStopData

bool TStopData::ReadData(const TCalc& Calc) {
  if (Z1 < 0 || Z2 <= 0) return false;
  if (Z1 == 0) return true;  // neutrons and photons lose no energy
  const TNuclearStoppingModel nuclear = Calc.NuclearStoppingModel;
  switch (Calc.ElectronicStoppingModel) {
    case TElectronicStoppingModel::AndersenZiegler:
      return ReadData_AZ();
    case TElectronicStoppingModel::ZieglerBiersack:
      return ReadData_ZB(nuclear);
    case TElectronicStoppingModel::KKKNS:
      return ReadData_KKKNS_or_ZB(nuclear);
    case TElectronicStoppingModel::XY:
      return ReadData_XY();
    case TElectronicStoppingModel::SRIM:
      return ReadData_SRIM2003(nuclear);
    case TElectronicStoppingModel::DPASS:
      return ReadData_DPASS(nuclear);
    default:
      return false;
  }
}

// Searches the file record by record for the target element and stops at the first match, so
// records behind it are not checked. A_AZ is written only on a match; a failed read leaves its old
// contents.
bool TStopData::ReadData_AZ() {
  if (Z1 == 0) {
    FileName = "None";
    return true;
  }
  // Helium has its own table; hydrogen and heavy ions use the hydrogen one.
  const bool helium = Z1 == 2;
  // For helium only A_AZ[1] to A_AZ[5] are set; the higher elements keep what they held.
  const int count = helium ? 5 : 12;
  FileName = helium ? "STOPHE.DAT" : "STOPH.DAT";
  const std::string fullName = Path->StopDataPath + FileName;

  TFreeFormatReader f;
  if (!f.Open(fullName)) {
    ReaderMessages().ShowReadFileError(fullName, "The file could not be opened.");
    return false;
  }
  // Records: a two-character symbol field, Z, then the coefficients.
  while (!f.Eof()) {
    std::string line = f.ReadString();
    if (Trim(line).empty()) {
      f.ReadLn();
      continue;
    }
    // The symbol field may hold letters, on which reading Z as an integer would fail, so it is cut
    // off. A line of two characters or fewer leaves nothing, and Z is then read from the next
    // line.
    TRecordReader record(f, line.size() > 2 ? line.substr(2) : std::string());
    int z = 0;
    std::array<double, 12> a{};
    bool ok = record.ReadInteger(z);
    for (int k = 0; ok && k < count; ++k) ok = record.ReadReal(a[static_cast<std::size_t>(k)]);
    if (!ok) {
      ReaderMessages().ShowReadFileError(fullName, "The file is corrupt.");
      return false;
    }
    // Ends the line on which the last coefficient stood, whether that was the record's first line
    // or a later one.
    f.ReadLn();
    if (z == Z2) {
      for (int k = 1; k <= count; ++k) A_AZ[k] = a[static_cast<std::size_t>(k - 1)];
      return true;
    }
  }
  // Without a record the element would silently get another element's stopping.
  ReaderMessages().ShowReadFileError(
      fullName, ConcatWords("The file holds no coefficients for the element with atomic number",
                            std::to_string(Z2), "."));
  return false;
}

bool TStopData::ReadCoeff_ZB() {
  if (Z1 == 0) {
    FileName = "None";
    return true;
  }
  // Row 93 holds abscissae, so 92 is the highest index that stands for an element. Without this
  // limit Z = 93 would pick up abscissae as if they were coefficients.
  constexpr int kElements = TZBCoefficients::kRows - 1;
  if (Z1 < 1 || Z1 > kElements || Z2 < 1 || Z2 > kElements) {
    ReaderMessages().ShowError(
        "No stopping power data",
        ConcatWords("The Ziegler-Biersack coefficients of", "SCOEF.95A", "and", "SCOEF.95B",
                    "cover the elements with atomic numbers 1 to 92 only.") +
            std::string(kLineBreak) +
            ConcatWords("Projectile Z =", std::to_string(Z1), ", target Z =", std::to_string(Z2),
                        "."));
    return false;
  }

  FileName = "SCOEF.95A,SCOEF.95B";
  const std::shared_ptr<const TZBCoefficients> table = ZBCoefficients();
  if (!table) return false;
  const auto& C = table->Rows;
  // The target supplies the Fermi velocity, the coefficients and the Fermi correction; the
  // projectile supplies only the ordinates of IonLambda.
  const auto& target = C[static_cast<std::size_t>(Z2)];
  const auto& projectile = C[static_cast<std::size_t>(Z1)];
  const auto& abscissae = C[TZBCoefficients::kRows];
  vFermi = target[7];
  // A_ZB[k] is column 8 + k, which crosses from one file to the other: k = 8 is column 16, the
  // last of SCOEF.95A, and k = 9 is column 17, the first of SCOEF.95B.
  for (int k = 1; k <= 12; ++k) A_ZB[k] = target[static_cast<std::size_t>(8 + k)];
  for (std::size_t k = 0; k < IonLambda.x.size(); ++k) {
    IonLambda.x[k] = abscissae[22 + k];
    IonLambda.y[k] = projectile[22 + k];
  }
  // The spline coefficients depend on the x and y just filled, so Init must follow the loop.
  IonLambda.Init();
  for (std::size_t k = 0; k < vFermiCorr.x.size(); ++k) {
    vFermiCorr.x[k] = abscissae[41 + k];
    vFermiCorr.y[k] = target[41 + k];
  }
  vFermiCorr.Init();
  return true;
}

// Picks the parameter set by the two atomic numbers alone, so all isotopes of a projectile share
// one. A pair without a set leaves KKKNS_Data unchanged; ReadData_KKKNS_or_ZB therefore asks
// ExistData_KKKNS first.
void TStopData::ReadCoeff_KKKNS() {
  static constexpr struct {
    int Z1, Z2;
    TKKKNS_Data Data;
  } kSets[] = {
      {1, 6, {0.55, 0.013, -0.0185, 0.081, 0.72, 36.5}},
      {2, 6, {0.46, 0.00988, -0.00901, 0.0382, 0.16, 36.5}},
      {1, 14, {0.68, 0.00364, -0.0097, 0.059, 0.312, 15.7}},
      {2, 14, {0.63, 0.00273, -0.00495, 0.0232, 0.0703, 15.7}},
  };
  for (const auto& set : kSets)
    if (set.Z1 == Z1 && set.Z2 == Z2) KKKNS_Data = set.Data;
}

// Accepts exactly the four pairs listed in ReadCoeff_KKKNS. The two must be changed together, or a
// pair would pass here and find no parameters.
bool TStopData::ExistData_KKKNS(int AZ1, int AZ2) {
  return (AZ1 == 1 || AZ1 == 2) && (AZ2 == 6 || AZ2 == 14);
}

// Gives both columns their full length at once, so the readers can store by index without growing
// them. Only the first NumXY entries count; the zeros behind them are no data.
void TStopData::AllocateTable() {
  NumXY = 0;
  StoppingXY_E.assign(MaxXY, 0);
  StoppingXY_S.assign(MaxXY, 0);
}

// Reads a table supplied by the user, such as "STOP_1_1_14.DAT" for mass number 1 on Z 14. Unlike
// the other tables it has no creator, so a missing file is a failure.
bool TStopData::ReadData_XY() {
  AllocateTable();
  FileName = TableFileName("STOP_", Z1, M1, Z2, ".DAT");
  const std::string fullName = Path->StopDataPath + FileName;
  int points = 0;
  const bool read = ReadASCIIFileXY(fullName, StoppingXY_E, StoppingXY_S, points);
  NumXY = points;
  if (!read) return false;

  // The slopes divide by energy differences: the table must ascend strictly.
  const std::span<double> e(StoppingXY_E.data(), static_cast<std::size_t>(NumXY));
  const std::span<double> s(StoppingXY_S.data(), static_cast<std::size_t>(NumXY));
  // Sorting moves each stopping power along with its energy. It also brings equal energies next to
  // each other, which the adjacent_find below relies on.
  Sort2(e, s, true);
  const char* problem = nullptr;
  if (NumXY < 2)
    problem = "The file holds fewer than two data points.";
  else if (std::adjacent_find(e.begin(), e.end()) != e.end())
    problem = "The file holds two stopping powers at the same energy.";
  if (problem) {
    ReaderMessages().ShowReadFileError(fullName, problem);
    return false;
  }
  Create_dSdE();
  return true;
}

struct TStopData::TTableKind {
  std::string (*Name)(int, double, int);
  int HeaderLines;
  double Factor;  // to keV per 1e15 atoms/cm^2
  // A pointer to the member, not to the function: ReadTable looks the creator up at each call, so
  // a replacement made by SetStoppingFileCreators takes effect although the kinds are static.
  TStoppingFileCreator TStoppingFileCreators::*Creator;
  const char* FailureLine;
  const char* Consult;
};

namespace {

constexpr const char* kConsult = "Consult the ZORVIK User's Guide for trouble shooting.";

}  // namespace

bool TStopData::ReadData_ZB(TNuclearStoppingModel NuclearStoppingModel) {
  static const TTableKind kind{&ZBStoppingFileName,
                               0,
                               1,
                               &TStoppingFileCreators::ZB,
                               "Unable to create Ziegler-Biersack stopping power data file.",
                               kConsult};
  return ReadTable(kind, NuclearStoppingModel);
}

bool TStopData::ReadData_KKKNS(TNuclearStoppingModel NuclearStoppingModel) {
  static const TTableKind kind{&KKKNSStoppingFileName,
                               0,
                               1,
                               &TStoppingFileCreators::KKKNS,
                               "Unable to create KKKNS stopping power data file.",
                               kConsult};
  return ReadTable(kind, NuclearStoppingModel);
}

bool TStopData::ReadData_SRIM2003(TNuclearStoppingModel NuclearStoppingModel) {
  // SRIM writes eV per 1e15 atoms/cm^2.
  static const TTableKind kind{
      &SRIM2003StoppingFileName,
      4,
      0.001,
      &TStoppingFileCreators::SRIM2003,
      "Unable to create SRIM stopping power data file.",
      "Consult the ZORVIK User's Guide (\"Using SRIM stopping powers\") for trouble shooting."};
  return ReadTable(kind, NuclearStoppingModel);
}

bool TStopData::ReadData_DPASS(TNuclearStoppingModel NuclearStoppingModel) {
  static const TTableKind kind{&DPASSStoppingFileName,
                               10,
                               1,
                               &TStoppingFileCreators::DPASS,
                               "Unable to create DPASS stopping power data file.",
                               kConsult};
  return ReadTable(kind, NuclearStoppingModel);
}

// A pair without KKKNS parameters falls back to Ziegler-Biersack without a message.
bool TStopData::ReadData_KKKNS_or_ZB(TNuclearStoppingModel NuclearStoppingModel) {
  if (!ExistData_KKKNS(Z1, Z2)) return ReadData_ZB(NuclearStoppingModel);
  ReadCoeff_KKKNS();
  return ReadData_KKKNS(NuclearStoppingModel);
}

// Reads a three-column table of energy, electronic and nuclear stopping, creating the file first
// when it can't be opened. The energies are kept in file order, and the searches in IntervalXY
// need them ascending. FileName holds the full path here, while the AZ and XY readers store only
// the name.
bool TStopData::ReadTable(const TTableKind& Kind, TNuclearStoppingModel NuclearStoppingModel) {
  AllocateTable();
  FileName = Path->StopDataPath + Kind.Name(Z1, M1, Z2);

  TFreeFormatReader f;
  if (!f.Open(FileName)) {
    const TStoppingFileCreator& create = Creators().*Kind.Creator;
    // An empty creator counts as a failed one. A creator reports success by its result, but the
    // file is still opened again below to make sure it is there.
    if (!create || !create(Z1, M1, Z2)) {
      ReaderMessages().ShowError(
          "Unable to create stopping power data file",
          std::string(Kind.FailureLine) + std::string(kLineBreak) + Kind.Consult);
      return false;
    }
    if (!f.Open(FileName)) {
      ReaderMessages().ShowReadFileError(FileName, "The file could not be opened.");
      return false;
    }
  }
  for (int i = 0; i < Kind.HeaderLines; ++i) f.ReadLn();
  // Points beyond MaxXY are ignored without a message.
  while (NumXY < MaxXY && !f.SeekEof()) {
    double e = 0, se = 0, sn = 0;
    if (!f.ReadReal(e) || !f.ReadReal(se) || !f.ReadReal(sn)) {
      ReaderMessages().ShowReadFileError(FileName, "The file is corrupt.");
      return false;
    }
    f.ReadLn();
    // The nuclear column is read in any case, because it stands in the file; the model only
    // decides whether it counts.
    if (NuclearStoppingModel == TNuclearStoppingModel::None) sn = 0;
    StoppingXY_E[static_cast<std::size_t>(NumXY)] = e;
    // An SRIM line with 250 and 5 gives 0.001 * 255 = 0.255.
    StoppingXY_S[static_cast<std::size_t>(NumXY)] = Kind.Factor * (se + sn);
    ++NumXY;
  }
  // The interpolation needs at least one interval.
  if (NumXY < 2) {
    ReaderMessages().ShowReadFileError(FileName, "The file is corrupt.");
    return false;
  }
  Create_dSdE();
  return true;
}

// Derives everything the look-ups need from the first NumXY points, so it must run again after any
// change to the table. Slope i belongs to the interval from point i to i + 1: energies 10 and 20
// with stopping powers 5 and 7 give 0.2.
void TStopData::Create_dSdE() {
  StoppingXY_dSdE.assign(MaxXY, 0);
  const auto& E = StoppingXY_E;
  const auto& S = StoppingXY_S;
  for (std::size_t i = 0; i + 1 < static_cast<std::size_t>(NumXY); ++i) {
    const double dE = E[i + 1] - E[i];
    StoppingXY_dSdE[i] = dE != 0 ? (S[i + 1] - S[i]) / dE : 0;
  }
  // The last point starts no interval and repeats the slope before it, so an index to it still
  // finds a usable value.
  if (NumXY >= 2)
    StoppingXY_dSdE[static_cast<std::size_t>(NumXY - 1)] =
        StoppingXY_dSdE[static_cast<std::size_t>(NumXY - 2)];

  // Buckets of the energies by their leading bits: the interval of a bucket's
  // lower end, a step or so below that of any energy in the bucket.
  XYBucket.clear();
  XYBucketFirst = 0;
  // For positive doubles the bit patterns, read as integers, rise with the values, so the leading
  // bits number the buckets in ascending order. Zero or negative first energies and an infinite
  // last one get no buckets.
  if (NumXY >= 2 && E[0] > 0 && std::isfinite(E[static_cast<std::size_t>(NumXY - 1)])) {
    // The shift keeps the exponent and the top kXYBucketBits bits of the mantissa, which splits
    // each power of two into 2^kXYBucketBits buckets of equal width.
    constexpr int shift = 52 - kXYBucketBits;
    const auto key = [](double x) { return std::bit_cast<std::uint64_t>(x) >> shift; };
    XYBucketFirst = key(E[0]);
    const std::uint64_t last = key(E[static_cast<std::size_t>(NumXY - 1)]);
    XYBucket.resize(static_cast<std::size_t>(last - XYBucketFirst + 1));
    // The lower ends rise with b, so i never has to go back and one pass over the table fills all
    // buckets. It stops at NumXY - 2, the last index that has a point above it.
    std::int32_t i = 0;
    for (std::size_t b = 0; b < XYBucket.size(); ++b) {
      const double lower = std::bit_cast<double>((XYBucketFirst + b) << shift);
      while (i < NumXY - 2 && E[static_cast<std::size_t>(i + 1)] <= lower) ++i;
      XYBucket[b] = i;
    }
  }

  // A geometric grid is searched by its logarithm.
  XYLogE0 = XYInvLogStep = 0;
  // Two points have just one ratio and would pass as geometric without proof, hence at least
  // three.
  if (NumXY >= 3 && E[0] > 0 && E[1] > E[0]) {
    const double r = E[1] / E[0];
    bool geometric = true;
    for (std::size_t i = 2; geometric && i < static_cast<std::size_t>(NumXY); ++i)
      geometric = std::fabs(E[i] / E[i - 1] / r - 1) < 1e-9;
    if (geometric) {
      // Energies 10, 20 and 40 have the ratio 2, so XYInvLogStep is 1 / ln 2 = 1.443. For 30 the
      // position is ln 3 * 1.443 = 1.58, which means interval 1, from 20 to 40. A step of 0 marks
      // a table that is not geometric.
      XYLogE0 = std::log(E[0]);
      XYInvLogStep = 1 / std::log(r);
    }
  }
}

namespace {

// ln x for a positive normal x to about 1e-5: the guess of a table interval.
double RoughLog(double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const int e = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
  const double m = std::bit_cast<double>((bits & 0xfffffffffffffULL) | 0x3ff0000000000000ULL);
  const double t = (m - 1) / (m + 1), t2 = t * t;  // m in [1, 2), t below 1/3
  return e * kLn2 + 2 * t * (1 + t2 * (1.0 / 3 + t2 * (0.2 + t2 / 7)));
}

}  // namespace

// Gives the index i of the interval that holds E0, counted from 0, or -1 when E0 lies outside the
// table or there is none. An energy on an inner point belongs to the interval above it; the last
// energy belongs to the last interval. The buckets are tried first, then the logarithmic guess,
// then a plain search.
int TStopData::IntervalXY(double E0) const {
  // The count is limited by the storage, so a NumXY larger than the vector can't lead to reads
  // beyond its end.
  const int n = std::min(NumXY, static_cast<std::int32_t>(StoppingXY_E.size()));
  if (n < 1) return -1;
  const double* E = StoppingXY_E.data();
  // The negated comparisons also turn away NaN, for which every comparison is false.
  if (!(E0 >= E[0]) || !(E0 <= E[n - 1])) return -1;
  if (n == 1) return 0;
  int i = 0;
  if (!XYBucket.empty() && n == NumXY) return BucketIntervalXY(E0);
  if (XYInvLogStep > 0) {
    const double guess = (RoughLog(E0) - XYLogE0) * XYInvLogStep;
    // The guess may fall slightly below 0 or beyond the last interval through rounding; the clamp
    // keeps E[i] and E[i + 1] inside the table.
    i = std::clamp(static_cast<int>(guess), 0, n - 2);
    // The rounding of the guess and of the table's energies: a step or two.
    while (i > 0 && E[i] > E0) --i;
    while (i < n - 2 && E[i + 1] <= E0) ++i;
    return i;
  }
  const int k = Index(E0, std::span(E, static_cast<std::size_t>(n))) - 1;
  // At the last energy the search may name the last point, which starts no interval; the clamp
  // moves it back to n - 2.
  return std::clamp(k, 0, n - 2);
}

// The atomic counter gives different numbers to threads that call at the same time. Numbering
// starts at 1.
std::uint64_t TStopData::NextSerial() {
  static std::atomic<std::uint64_t> next{0};
  return ++next;
}

bool TStopData::IsDataForProjectile(int Z0, int M0) const {
  // M0 is already a mass number here, so 4 matches an M1 of 4.0026.
  return Z0 == Z1 && SameIsotopeMass(M0, M1);
}

bool TStopData::IsDataForProjectile(int Z0, double M0) const {
  return Z0 == Z1 && SameIsotopeMass(M0, M1);
}

// Without a table the limits are 0 and infinity, which puts no restriction on the limits of the
// whole list.
double TStopData::EMin() const { return NumXY > 0 ? StoppingXY_E.front() : 0; }

double TStopData::EMax() const {
  return NumXY > 0 ? StoppingXY_E[static_cast<std::size_t>(NumXY - 1)]
                   : std::numeric_limits<double>::infinity();
}

// ---------------------------------------------------------------------------
// TListOfStops

bool TListOfStops::AddData(int Z1, double M1, int Z2, const TCalc& Calc) {
  for (int i = 1; i <= NumberOfStops(); ++i) {
    const TStopData& d = *StopData(i);
    if (d.Z1 == Z1 && SameIsotopeMass(d.M1, M1) && d.Z2 == Z2) {
      FList.MarkUsed(i);
      return true;
    }
  }
  if (NumberOfStops() >= MaxStops) return false;
  const bool read = FList.Append(std::make_unique<TStopData>(Z1, M1, Z2))->ReadData(Calc);
  // The new entry was appended last, so this removes just that one and no half-read data stay in
  // the list.
  if (!read) DeleteData(NumberOfStops());
  return read;
}

// The list keeps ownership; the pointer is good only while the entry exists. Looking up does not
// mark the entry as used.
TStopData* TListOfStops::GetStopData(int Z1, int M1, int Z2) const {
  for (int i = 1; i <= NumberOfStops(); ++i) {
    TStopData* d = StopData(i);
    if (d->Z1 == Z1 && SameIsotopeMass(M1, d->M1) && d->Z2 == Z2) return d;
  }
  return nullptr;
}

// The largest lower limit, because below it at least one used table has no data. Tables from 1 to
// 1000 and from 5 to 800 give 5 here and 800 in EMax. An empty list gives 0.
double TListOfStops::EMin() const {
  double e = 0;
  for (int i = 1; i <= NumberOfStops(); ++i)
    if (Used(i)) e = std::max(e, StopData(i)->EMin());
  return e;
}

double TListOfStops::EMax() const {
  double e = std::numeric_limits<double>::infinity();
  for (int i = 1; i <= NumberOfStops(); ++i)
    if (Used(i)) e = std::min(e, StopData(i)->EMax());
  return e;
}

// ---------------------------------------------------------------------------
// TLambdaCorr

bool TLambdaCorr::ReadData() {
  TFreeFormatReader f;
  if (!OpenStopDataFile(f, "LCORRHI.DAT")) return false;
  TArray1<double, 100> data;
  // Elements the file doesn't name keep the neutral factor 1.
  data.Items.fill(1);
  while (!f.SeekEof()) {
    int z = 0;
    double factor = 0;
    if (!f.ReadInteger(z) || !f.ReadReal(factor)) {
      ReaderMessages().ShowReadFileError(Path->StopDataPath + "LCORRHI.DAT",
                                         "The file is corrupt.");
      FData.Items.fill(1);
      return false;
    }
    f.ReadLn();
    if (z >= 1 && z <= 100) data[z] = factor;
  }
  // The factors are taken over only after the whole file was read, so a partly read set is never
  // in use.
  FData = data;
  return true;
}

double TLambdaCorr::Factor(int Z1) const { return Z1 >= 1 && Z1 <= 100 ? FData[Z1] : 1; }

// ---------------------------------------------------------------------------
// TStraggData

bool TStraggData::ReadData() {
  if (Z2 <= 0) return true;
  constexpr const char* kFile = "CHU_CORR.DAT";
  TFreeFormatReader f;
  if (!OpenStopDataFile(f, kFile)) {
    ReaderMessages().ShowReadFileError(kFile, "The file could not be opened.");
    return false;
  }
  bool ok = true;
  for (int k = 1; ok && k <= 14; ++k) ok = f.ReadReal(EValue[k]);
  f.ReadLn();
  bool found = false;
  while (ok && !found && !f.SeekEof()) {
    int z = 0;
    ok = f.ReadInteger(z);
    // Each record overwrites the one before, so after a search without a match ChuFactor holds the
    // last element's values. That is why they are replaced by 1 below.
    for (int k = 1; ok && k <= 14; ++k) ok = f.ReadReal(ChuFactor[k]);
    f.ReadLn();
    found = ok && z == Z2;
  }
  if (!ok) {
    ReaderMessages().ShowReadFileError(kFile, "The file is corrupt.");
    return false;
  }
  // An element without a record: Chu straggling equals Bohr straggling.
  if (!found) ChuFactor.Items.fill(1);
  return true;
}

// ---------------------------------------------------------------------------
// TListOfStraggs

bool TListOfStraggs::AddData(int Z2) {
  for (int i = 1; i <= NumberOfStraggs(); ++i)
    if (StraggData(i)->Z2 == Z2) {
      FList.MarkUsed(i);
      return true;
    }
  if (NumberOfStraggs() >= MaxStraggs) return false;
  auto data = std::make_unique<TStraggData>();
  data->Z2 = Z2;
  const bool read = FList.Append(std::move(data))->ReadData();
  if (!read) DeleteDataByIndex(NumberOfStraggs());
  return read;
}

void TListOfStraggs::DeleteData(int Z2) {
  for (int i = 1; i <= NumberOfStraggs(); ++i)
    if (StraggData(i)->Z2 == Z2) {
      DeleteDataByIndex(i);
      // Deleting changes the list the loop runs over, so the loop ends here. AddData keeps one
      // entry for each element, and no second match is left behind.
      return;
    }
}

// ---------------------------------------------------------------------------
// TStraggDataYang

bool TStraggDataYang::ReadData() {
  TFreeFormatReader f;
  if (!OpenStopDataFile(f, "YANG_COEFF.DAT")) return false;
  for (int i = 0; i < 3; ++i) f.ReadLn();
  // Filling a separate object keeps a partly read table out of use until the end of the file is
  // reached.
  TStraggDataYang read;
  while (!f.SeekEof()) {
    int z = 0;
    double c[4] = {};
    bool ok = f.ReadInteger(z);
    for (int k = 0; ok && k < 4; ++k) ok = f.ReadReal(c[k]);
    if (!ok) {
      ReaderMessages().ShowReadFileError(Path->StopDataPath + "YANG_COEFF.DAT",
                                         "The file is corrupt.");
      *this = TStraggDataYang();
      return false;
    }
    f.ReadLn();
    if (z < 1 || z > 100) continue;  // the table holds elements 1..100 only
    read.a1[z] = c[0];
    read.a2[z] = c[1];
    read.a3[z] = c[2];
    read.A4[z] = c[3];
  }
  *this = read;
  return true;
}

// Evaluates 1 / (1 + a1 e^a2 + a3 e^A4) with e = E / 1000. With a1 = 0.5, a2 = -1, a3 = 0 and E =
// 500, e is 0.5, the denominator is 2 and the result 0.5.
double TStraggDataYang::Straggling_Chu(int Z2, double E) const {
  // With a negative exponent the power grows without limit towards E = 0, so the smallest energies
  // are cut off here.
  if (E < 1e-6) return 0;
  // Elements outside the table get the neutral factor 1.
  if (Z2 < 1 || Z2 > 100) return 1;
  const double e = 0.001 * E;
  const double d = 1 + a1[Z2] * std::pow(e, a2[Z2]) + a3[Z2] * std::pow(e, A4[Z2]);
  return d != 0 ? 1 / d : 0;
}

// ---------------------------------------------------------------------------
// Start-up and shut-down

void StoppingInitialization() {
  LambdaCorr = new TLambdaCorr();
  LambdaCorr->ReadData();
  StraggDataYang = new TStraggDataYang();
  StraggDataYang->ReadData();
  ListOfStops = new TListOfStops();
  ListOfStraggs = new TListOfStraggs();
}

void StoppingFinalization() {
  delete LambdaCorr;
  LambdaCorr = nullptr;
  delete StraggDataYang;
  StraggDataYang = nullptr;
  // The lists own their entries, so pointers obtained from GetStopData end with them.
  delete ListOfStops;
  ListOfStops = nullptr;
  delete ListOfStraggs;
  ListOfStraggs = nullptr;
}
