/*
 * Holds the cross-section data sets and the list that owns them. A set describes a reaction by
 * charges and masses of projectile (ZA, MA), target (ZAA, MAA), detected particle (ZB, MB) and
 * residual nucleus (ZBB, MBB), with an energy window and, for tabulated data, blocks of points.
 * The list stores deep copies in three parallel arrays, numbered from 1: the set, its choice flag
 * and its user flag. Adding checks for duplicates, deleting closes the gap, and the queries for an
 * energy consult only chosen sets whose window contains it. Indices therefore become stale after a
 * deletion.
 */
#include "physics/nuclear/CrossSec.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "core/SimMath.h"
#include "core/StringUtils.h"
#include "core/Utf8.h"
#include "core/Warning.h"

namespace {

// Applied to Q values and also to gamma energies.
constexpr double QTolerance = 1.0;                             // keV
constexpr double MorvantisAngleTolerance = 0.001745329251994;  // 0.1 degree in rad
constexpr double RutherfordEMin = 0.001;                       // keV
constexpr double RutherfordEMax = 1e6;                         // keV

// Folds only the letters a to z, independent of the locale. Bytes of multi-byte UTF-8 characters
// must match exactly, so accented letters that differ in case make two names different.
bool SameTextAscii(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i) {
    char a = A[i], b = B[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
    if (a != b) return false;
  }
  return true;
}

// Same element and same mass number.
bool SameNuclide(int Z1, double M1, int Z2, double M2) {
  return SameElement(Z1, Z2) && SameIsotopeMass(M1, M2);
}

std::u32string Decode(std::string_view S) {
  std::u32string out;
  std::size_t offset = 0;
  while (offset < S.size()) out.push_back(Utf8Next(S, offset));
  return out;
}

std::string Encode(const std::u32string& S) {
  std::string out;
  for (char32_t c : S) out += Utf8Encode(c);
  return out;
}

// Cuts S at the first occurrence of Word and trims the rest.
std::string CutAt(const std::string& S, std::string_view Word) {
  const std::size_t p = S.find(Word);
  return Trim(p == std::string::npos ? std::string_view(S) : std::string_view(S).substr(0, p));
}

// Fixed notation with 2 decimals right-aligned in 8 characters, always ".".
std::string Fixed8_2(double Value) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::fixed, 2);
  std::string s(buf, res.ptr);
  // Longer numbers are not cut: 1e6 becomes 1000000.00 with 10 characters, and the column shifts.
  if (s.size() < 8) s.insert(0, 8 - s.size(), ' ');
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// TCrSecData

TCrSecData::TCrSecData(int ADataTyp, bool CreateErrorPoints) {
  // Must come first, as Reset sets defaults but leaves DataTyp and the point blocks alone.
  Reset();
  DataTyp = static_cast<std::int8_t>(ADataTyp);
  // Only data types 2 and 4 get a point block. All other sets, such as the Rutherford ones with
  // type 0, work without one, so point access has to check HasData first.
  CreateData(ADataTyp == 2 || ADataTyp == 4, CreateErrorPoints);
}

TCrSecData::~TCrSecData() { DestroyData(); }

void TCrSecData::CreateData(bool CreateDataPoints, bool CreateErrorPoints) {
  // Value-initialised: the blocks start as zeros.
  PDataPoint = CreateDataPoints ? std::make_unique<TDataPoints>() : nullptr;
  PDataPointError = CreateErrorPoints ? std::make_unique<TDataPoints>() : nullptr;
}

void TCrSecData::DestroyData() {
  PDataPoint.reset();
  PDataPointError.reset();
}

// The blocks stay allocated; NumPoints = 0 alone makes old points invisible.
void TCrSecData::Reset() {
  FileName.clear();
  Reaction.clear();
  Source.clear();
  TagNr = 0;
  DataAngle = 0.0;
  AngleSystem = 0;
  MAA = MA = MB = MBB = 0.0;
  Q = 0.0;
  n = 0;
  EMin = EMax = 0.0;
  Typ = TCrSecKind::RBS;
  NumPoints = 0;
  CrSecDataTyp = 0;
  AllIsotopes = false;
  // -1 marks a charge as not set, since 0 is a valid value for a neutral particle.
  ZAA = ZA = ZB = ZBB = -1;
  // Negative means no gamma line; GetReactionTyp and ConsistentData test the sign.
  EGamma = -1.0;
  EnFactor = SigFactor = 1.0;
}

void TCrSecData::SetEqual(const TCrSecData* CrSecData) {
  // Copying a set onto itself has to stop here, because DestroyData below would delete the points
  // before they are read.
  if (CrSecData == nullptr || CrSecData == this) return;
  const TCrSecData& S = *CrSecData;
  FileName = S.FileName;
  TagNr = S.TagNr;
  Reaction = S.Reaction;
  Source = S.Source;
  DataAngle = S.DataAngle;
  AngleSystem = S.AngleSystem;
  MAA = S.MAA;
  MA = S.MA;
  MB = S.MB;
  MBB = S.MBB;
  ZAA = S.ZAA;
  ZA = S.ZA;
  ZB = S.ZB;
  ZBB = S.ZBB;
  Q = S.Q;
  EGamma = S.EGamma;
  n = S.n;
  EMin = S.EMin;
  EMax = S.EMax;
  Typ = S.Typ;
  DataTyp = S.DataTyp;
  CrSecDataTyp = S.CrSecDataTyp;
  AllIsotopes = S.AllIsotopes;
  NumPoints = S.NumPoints;
  DestroyData();
  // The blocks follow the source and not DataTyp, so the copy has an error block exactly when the
  // source has one.
  CreateData(S.HasData(), S.HasErrorData());
  if (!S.HasData()) return;
  // Points are stored from index 1 to NumPoints; entries beyond that stay zero in the copy.
  for (int k = 1; k <= NumPoints; ++k) {
    PDataPoint->E[k] = S.PDataPoint->E[k];
    PDataPoint->Sigma[k] = S.PDataPoint->Sigma[k];
    if (S.HasErrorData()) {
      PDataPointError->E[k] = S.PDataPointError->E[k];
      PDataPointError->Sigma[k] = S.PDataPointError->Sigma[k];
    }
  }
}

// A particle simulation refuses photonic kinds, a gamma simulation accepts PIGE alone, and any
// other mode accepts everything.
bool TCrSecData::UsableData(TSimulationMode SimulationMode) const {
  switch (SimulationMode) {
    case TSimulationMode::Particles:
      return !IsPhotonic();
    case TSimulationMode::GammaLines:
      return Typ == TCrSecKind::PIGE;
    default:
      return true;
  }
}

bool TCrSecData::ConsistentData() const {
  // A projectile charge of 0 is allowed as long as it has mass, which admits neutrons.
  if (!(ZA >= 0 && ZAA > 0 && MA > 0 && MAA > 0)) return false;
  switch (Typ) {
    case TCrSecKind::RBS:
    case TCrSecKind::ERD:
    case TCrSecKind::EBS:
    case TCrSecKind::ERDNonRutherford:
    case TCrSecKind::NRA:
    case TCrSecKind::RBS2:
      // The detected particle must be charged, but the residual nucleus may have charge 0.
      return ZB > 0 && ZBB >= 0 && MB > 0 && MBB > 0;
    case TCrSecKind::PIGE:
      // The detected particle is a photon, so charge and mass are 0. The default EGamma of -1
      // fails, which means the line energy has to be filled in first.
      return ZB == 0 && MB == 0 && EGamma >= 0;
    // PIXE and Unknown pass with the projectile and target test alone.
    default:
      return true;
  }
}

double TCrSecData::MLight() const { return MB < MBB ? MB : MBB; }

double TCrSecData::MHeavy() const { return MB > MBB ? MB : MBB; }

bool TCrSecData::IsSorted() const {
  if (!HasData()) return true;
  // Equal neighbours count as sorted. The negated comparison also reports a NaN energy as
  // unsorted, as every comparison with NaN is false.
  for (int k = 1; k < NumPoints; ++k)
    if (!(PDataPoint->E[k] <= PDataPoint->E[k + 1])) return false;
  return true;
}

// Whichever word occurs first ends the text, so a reaction followed by an angle or by a remark on
// total cross-sections is reduced to the bare reaction.
std::string TCrSecData::ReactionString() const { return CutAt(CutAt(Reaction, "Theta"), "Total"); }

std::string TCrSecData::DisplayString() const {
  const std::string s = ReactionString();
  // The first character is accessed unconditionally below, so an empty text has to leave here.
  if (s.empty()) return s;
  std::u32string c = Decode(s);
  // Mass numbers in front of symbols are raised; digits after a particle
  // letter (a, d, e, i, p, t) stay plain here and become level subscripts.
  c[0] = SuperScript(c[0]);
  for (std::size_t i = 1; i < c.size(); ++i) {
    // Reads the previous character after its conversion. In 12C the 1 is already raised when the 2
    // is examined, so it no longer counts as a plain digit and the 2 is raised too. In p10 the 1
    // stays plain after p, and the 0 stays plain after the 1.
    const char32_t p = c[i - 1];
    const bool keep = p == U'a' || p == U'd' || p == U'e' || p == U'i' || p == U'p' || p == U't' ||
                      (p >= U'0' && p <= U'9') || p == U'+';
    if (!keep) c[i] = SuperScript(c[i]);
  }
  // Has to run last: it lowers the digits that are still plain, and the raised ones must already
  // have been converted by then.
  for (char32_t& ch : c) ch = SubScript(ch);
  return Encode(c);
}

std::string TCrSecData::GenericFileName() const {
  // Names written on Windows carry backslashes.
  const std::size_t p = FileName.find_last_of("/\\");
  return p == std::string::npos ? FileName : FileName.substr(p + 1);
}

bool TCrSecData::IsMorvantis() const { return Source.find("Morvantis") != std::string::npos; }

bool TCrSecData::IsMorvantis(double Theta) const {
  // Angles are in radians. A set for 165 degrees fits a detector at 165.05 degrees but not one at
  // 165.2 degrees.
  return AngleSystem == 0 && std::fabs(Theta - DataAngle) <= MorvantisAngleTolerance &&
         IsMorvantis();
}

bool TCrSecData::IsMorvantis(int ZAA0, int ZA0, int ZB0, int ZBB0, double MAA0, double MA0,
                             double MB0, double MBB0, double Q0, bool AllIsotopes0,
                             double Theta) const {
  // For sets that apply to all isotopes the masses of target and residual nucleus are not
  // compared, since they vary with the isotope. The projectile and the detected particle must
  // match in both cases.
  return IsMorvantis(Theta) && std::fabs(Q - Q0) <= QTolerance && AllIsotopes == AllIsotopes0 &&
         SameNuclide(ZA, MA, ZA0, MA0) && SameNuclide(ZB, MB, ZB0, MB0) && SameElement(ZAA, ZAA0) &&
         (AllIsotopes || SameIsotopeMass(MAA, MAA0)) && SameElement(ZBB, ZBB0) &&
         (AllIsotopes || SameIsotopeMass(MBB, MBB0));
}

double TCrSecData::MorvantisVersionNr() const {
  static constexpr std::string_view Marker = "Source: Morvantis";
  const std::size_t p = Source.find(Marker);
  if (p == std::string::npos) return 0.0;
  // The version follows the marker and one separating character.
  const std::size_t start = Utf8PositionOfByte(Source, p) + Marker.size() + 1;
  const std::string version = Utf8Copy(Source, static_cast<std::ptrdiff_t>(start), 3);
  // A truncated or unreadable version yields 0.0, the same as a missing marker, and so loses
  // against any positive version.
  if (Utf8Length(version) < 3) return 0.0;
  double value = 0.0;
  return TryStrToNumber(version, value) ? value : 0.0;
}

// In elastic scattering the detected particle is the projectile and the residual nucleus is the
// target, hence the pairwise assignments and Q = 0. DataAngle, EGamma and NumPoints are not
// touched, so a fresh set is expected.
void TCrSecData::SetRBSRutherford(int Z1, double M1, int Z2, double M2, TCrSecKind RBSTyp) {
  ZA = ZB = Z1;
  ZAA = ZBB = Z2;
  MA = MB = M1;
  MAA = MBB = M2;
  DataTyp = 0;
  AllIsotopes = false;
  Typ = RBSTyp;
  TagNr = 0;
  Q = 0.0;
  n = 0;
  EMin = RutherfordEMin;
  EMax = RutherfordEMax;
  Reaction.clear();
  Source = "File: Internal";
  FileName.clear();
}

void TCrSecData::SetERDRutherford(int Z1, double M1, int Z2, double M2) {
  SetRBSRutherford(Z1, M1, Z2, M2, TCrSecKind::ERD);
  // The detected particle is the struck nucleus.
  ZB = Z2;
  // For helium on hydrogen this leaves ZA = 2 and ZAA = 1 but ZB = 1 and ZBB = 2.
  ZBB = Z1;
  MB = M2;
  MBB = M1;
}

void TCrSecData::AddDataPoint(double E, double Sigma, double EErr, double SigmaErr,
                              bool AddErrorPoints) {
  // Points beyond MaxCrSecPoints are dropped silently, as are points for a set without a block.
  if (!HasData() || NumPoints >= MaxCrSecPoints) return;
  ++NumPoints;
  PDataPoint->E[NumPoints] = E;
  PDataPoint->Sigma[NumPoints] = Sigma;
  // When errors are not requested the error entry keeps its old content, which is zero in a new
  // block.
  if (AddErrorPoints && HasErrorData()) {
    PDataPointError->E[NumPoints] = EErr;
    PDataPointError->Sigma[NumPoints] = SigmaErr;
  }
}

void TCrSecData::DeleteDataPoint(int i) {
  if (!HasData() || i < 1 || i > NumPoints) return;
  // Moves the later points down by one, in both blocks together so that values and errors stay
  // paired. The old last entry remains in memory but lies beyond NumPoints.
  for (int k = i; k < NumPoints; ++k) {
    PDataPoint->E[k] = PDataPoint->E[k + 1];
    PDataPoint->Sigma[k] = PDataPoint->Sigma[k + 1];
    if (HasErrorData()) {
      PDataPointError->E[k] = PDataPointError->E[k + 1];
      PDataPointError->Sigma[k] = PDataPointError->Sigma[k + 1];
    }
  }
  --NumPoints;
}

void TCrSecData::Sort() {
  // Also covers a set without points, which counts as sorted; the code below can therefore use
  // PDataPoint without a check.
  if (IsSorted()) return;
  const auto count = static_cast<std::size_t>(NumPoints);
  // The sort routines work on vectors starting at 0, so point k goes to element k - 1 and back.
  // All columns are sorted together with the energy as key, which keeps each point intact.
  std::vector<double> e(count), sigma(count), eErr(count), sigmaErr(count);
  for (int k = 1; k <= NumPoints; ++k) {
    e[k - 1] = PDataPoint->E[k];
    sigma[k - 1] = PDataPoint->Sigma[k];
    if (HasErrorData()) {
      eErr[k - 1] = PDataPointError->E[k];
      sigmaErr[k - 1] = PDataPointError->Sigma[k];
    }
  }
  if (HasErrorData())
    Sort4(e, sigma, eErr, sigmaErr, false);
  else
    Sort2(e, sigma, false);
  for (int k = 1; k <= NumPoints; ++k) {
    PDataPoint->E[k] = e[k - 1];
    PDataPoint->Sigma[k] = sigma[k - 1];
    if (HasErrorData()) {
      PDataPointError->E[k] = eErr[k - 1];
      PDataPointError->Sigma[k] = sigmaErr[k - 1];
    }
  }
}

bool SameCrSecDataFile(const std::string& FileName1, std::uint8_t TagNr1,
                       const std::string& FileName2, std::uint8_t TagNr2) {
  if (!SameTextAscii(FileName1, FileName2)) return false;
  // This one file name can stand for several sets, told apart by their tag number. For every other
  // name the tag is ignored.
  if (SameTextAscii(FileName1, "CRSDA.DAT")) return TagNr1 == TagNr2;
  return true;
}

// The file name is compared with its directory, so the same file at another place is another set.
// Rutherford sets all have an empty name and differ by kind and nuclides. Window, angle and points
// do not count.
bool IdenticalCrSecData(const TCrSecData& A, const TCrSecData& B) {
  return SameCrSecDataFile(A.FileName, A.TagNr, B.FileName, B.TagNr) && A.Typ == B.Typ &&
         SameNuclide(A.ZA, A.MA, B.ZA, B.MA) && SameNuclide(A.ZAA, A.MAA, B.ZAA, B.MAA) &&
         SameNuclide(A.ZB, A.MB, B.ZB, B.MB) && SameNuclide(A.ZBB, A.MBB, B.ZBB, B.MBB) &&
         std::fabs(A.Q - B.Q) <= QTolerance && A.AllIsotopes == B.AllIsotopes;
}

TCrSecKind GetReactionTyp(const TCrSecData& CrSecData) {
  const TCrSecData& S = CrSecData;
  // Rounding to mass numbers lets tabulated masses with slightly different decimals match.
  const double maa = std::nearbyint(S.MAA), ma = std::nearbyint(S.MA);
  const double mb = std::nearbyint(S.MB), mbb = std::nearbyint(S.MBB);
  // Tested before the recoil case, so when projectile and target have the same mass number, where
  // both conditions hold, the result is EBS. Q must be exactly 0.
  if (maa == mbb && ma == mb && S.Q == 0.0 && S.EGamma < 0.0) return TCrSecKind::EBS;
  if (maa == mb && ma == mbb && S.Q == 0.0 && S.EGamma < 0.0) return TCrSecKind::ERDNonRutherford;
  if (S.EGamma >= 0.0) return TCrSecKind::PIGE;
  // A massless, uncharged detected particle means gamma emission even if no line energy was given.
  if (S.ZB == 0 && mb == 0.0) return TCrSecKind::PIGE;
  return TCrSecKind::NRA;
}

// ---------------------------------------------------------------------------
// TListOfCrSecs

namespace {

// The target of a set matches the isotope (Z, M): same element and, unless the
// set applies to all isotopes, the same mass number.
bool TargetMatches(const TCrSecData& S, int Z, double M) {
  return SameElement(S.ZAA, Z) && (S.AllIsotopes || SameIsotopeMass(S.MAA, M));
}

// Rutherford and tabulated data of the same kind describe the same reaction.
bool SameKind(TCrSecKind Typ1, TCrSecKind Typ2) {
  // RBS2 has no tabulated partner and matches only itself.
  if (Typ1 == Typ2) return true;
  const auto pair = [&](TCrSecKind a, TCrSecKind b) {
    return (Typ1 == a && Typ2 == b) || (Typ1 == b && Typ2 == a);
  };
  return pair(TCrSecKind::RBS, TCrSecKind::EBS) ||
         pair(TCrSecKind::ERD, TCrSecKind::ERDNonRutherford);
}

// Appends (Z, M) unless a nuclide of the same element and mass number is held.
void AddDistinct(int Z, double M, int& Num, TZandMList& List) {
  for (int k = 1; k <= Num; ++k)
    if (SameNuclide(List[k].Z, List[k].M, Z, M)) return;
  // A full list ignores further nuclides without notice.
  if (Num >= MaxZandM) return;
  ++Num;
  List[Num] = TZandM(Z, M);
}

}  // namespace

void TListOfCrSecs::Reset() {
  // Deleting from the end avoids moving any entries.
  for (int k = NumberOfCrSecs; k >= 1; --k) DeleteCrSec(k);
}

void TListOfCrSecs::SetEqual(const TListOfCrSecs& ListOfCrSecs) {
  // Reset would otherwise empty the source before it is copied.
  if (&ListOfCrSecs == this) return;
  Reset();
  for (int k = 1; k <= ListOfCrSecs.NumberOfCrSecs; ++k)
    ForcedAddCrSec(*ListOfCrSecs.CrSecData[k], ListOfCrSecs.Choose[k],
                   ListOfCrSecs.UserSelected[k]);
}

bool TListOfCrSecs::ForcedAddCrSec(const TCrSecData& ACrSecData, bool AChoose, bool AUserSelected) {
  if (NumberOfCrSecs >= MaxCrSecs) return false;
  // The list owns this copy, and the caller keeps its own set. SetEqual replaces the blocks made
  // here, so passing false does not lose error points.
  auto copy = std::make_unique<TCrSecData>(ACrSecData.DataTyp, false);
  copy->SetEqual(&ACrSecData);
  ++NumberOfCrSecs;
  CrSecData[NumberOfCrSecs] = std::move(copy);
  Choose[NumberOfCrSecs] = AChoose;
  UserSelected[NumberOfCrSecs] = AUserSelected;
  return true;
}

// Returns true only if a set was really added. A duplicate just takes over the new choice, unless
// the user has fixed it, and a full list also gives false.
bool TListOfCrSecs::AddCrSec(const TCrSecData& ACrSecData, bool AChoose) {
  const int k = CrSecInList(ACrSecData);
  if (k == 0) return ForcedAddCrSec(ACrSecData, AChoose, false);
  if (!UserSelected[k]) Choose[k] = AChoose;
  return false;
}

// Enters only a projectile and leaves the target unset. As the entry is chosen,
// MakeListOfProjectiles reports the projectile even if no real data set exists.
void TListOfCrSecs::AddDummy(int Z1, double M1) {
  TCrSecData dummy(0, false);
  dummy.ZA = dummy.ZB = Z1;
  dummy.MA = dummy.MB = M1;
  AddCrSec(dummy, true);
}

// If the same set is already listed, its window stays as it is, including limits narrowed by a
// selection.
void TListOfCrSecs::AddRBSRutherford(int Z1, double M1, int Z2, double M2, TCrSecKind RBSTyp) {
  TCrSecData set(0, false);
  set.SetRBSRutherford(Z1, M1, Z2, M2, RBSTyp);
  AddCrSec(set, true);
}

void TListOfCrSecs::AddERDRutherford(int Z1, double M1, int Z2, double M2) {
  TCrSecData set(0, false);
  set.SetERDRutherford(Z1, M1, Z2, M2);
  AddCrSec(set, true);
}

void TListOfCrSecs::DeleteCrSec(int CrSecNr) {
  if (CrSecNr < 1 || CrSecNr > NumberOfCrSecs) return;
  for (int k = CrSecNr; k < NumberOfCrSecs; ++k) {
    // Ownership moves down one place and the three arrays shift together. References to the
    // remaining sets stay valid, but their indices drop by one.
    CrSecData[k] = std::move(CrSecData[k + 1]);
    Choose[k] = Choose[k + 1];
    UserSelected[k] = UserSelected[k + 1];
  }
  CrSecData[NumberOfCrSecs].reset();
  Choose[NumberOfCrSecs] = false;
  UserSelected[NumberOfCrSecs] = false;
  --NumberOfCrSecs;
}

template <class Pred>
void TListOfCrSecs::DeleteWhere(Pred P) {
  // Runs downwards, so a deletion shifts only sets that have already been tested. Going upwards
  // would skip the set after each deleted one.
  for (int k = NumberOfCrSecs; k >= 1; --k)
    if (P(*CrSecData[k])) DeleteCrSec(k);
}

void TListOfCrSecs::DeleteIsotope(int Z, double M) {
  DeleteWhere([&](const TCrSecData& S) { return SameNuclide(S.ZAA, S.MAA, Z, M); });
}

void TListOfCrSecs::DeleteElement(int Z) {
  DeleteWhere([&](const TCrSecData& S) { return S.ZAA == Z; });
}

void TListOfCrSecs::UpdateProjectile(int Z, double M) {
  DeleteWhere([&](const TCrSecData& S) { return !SameNuclide(S.ZA, S.MA, Z, M); });
}

void TListOfCrSecs::UpdateIsotopes(const TZandMList& IsotopeList, int NumIsotopes) {
  // Limits the count to the capacity of the list. With a count of 0 no set finds a match and all
  // are deleted.
  const int count = std::min(NumIsotopes, MaxZandM);
  DeleteWhere([&](const TCrSecData& S) {
    for (int k = 1; k <= count; ++k)
      if (SameNuclide(S.ZAA, S.MAA, IsotopeList[k].Z, IsotopeList[k].M)) return false;
    return true;
  });
}

void TListOfCrSecs::UpdateElements(const TElementZList& ElementZList, int NumElements) {
  const int count = std::min(NumElements, MaxElementZ);
  DeleteWhere([&](const TCrSecData& S) {
    for (int k = 1; k <= count; ++k)
      if (S.ZAA == ElementZList[k]) return false;
    return true;
  });
}

void TListOfCrSecs::SetUserSelected(bool Value) {
  for (int k = 1; k <= NumberOfCrSecs; ++k) UserSelected[k] = Value;
}

// Absence is reported as 0 here, while the Find and Index methods use -1.
int TListOfCrSecs::CrSecInList(const TCrSecData& ACrSecData) const {
  for (int k = 1; k <= NumberOfCrSecs; ++k)
    if (IdenticalCrSecData(*CrSecData[k], ACrSecData)) return k;
  return 0;
}

bool TListOfCrSecs::IdenticalReaction(int i, int j) const {
  if (i < 1 || i > NumberOfCrSecs || j < 1 || j > NumberOfCrSecs) return false;
  const TCrSecData& A = *CrSecData[i];
  const TCrSecData& B = *CrSecData[j];
  // A set for all isotopes stands for each mass of its element, so one such partner switches off
  // the mass comparison for target and detected particle.
  const bool anyIsotope = A.AllIsotopes || B.AllIsotopes;
  return SameKind(A.Typ, B.Typ) && A.ZAA == B.ZAA &&
         (anyIsotope || SameIsotopeMass(A.MAA, B.MAA)) && A.ZB == B.ZB &&
         (anyIsotope || SameIsotopeMass(A.MB, B.MB)) && std::fabs(A.Q - B.Q) <= QTolerance &&
         std::fabs(A.EGamma - B.EGamma) <= QTolerance;
}

void TListOfCrSecs::DeleteIdenticalReactions() {
  if (NumberOfCrSecs < 2) return;
  // The first set of each reaction survives. The inner loop runs downwards because deletion shifts
  // entries, and the outer condition reads the shrinking count afresh.
  for (int i = 1; i < NumberOfCrSecs; ++i)
    for (int j = NumberOfCrSecs; j >= i + 1; --j)
      if (IdenticalReaction(i, j)) DeleteCrSec(j);
}

int TListOfCrSecs::FindCrSec(const std::string& FileName, const std::string& AName) const {
  for (int k = 1; k <= NumberOfCrSecs; ++k) {
    const TCrSecData& S = *CrSecData[k];
    const std::string g = S.GenericFileName();
    // Both tags are given as 0, so the name alone decides. Directories are removed from the stored
    // name only, and FileName has to come without one.
    if (!g.empty() && SameCrSecDataFile(g, 0, FileName, 0)) return k;
    // Can succeed only for sets without a file name, since equal non-empty names were caught
    // above. Such sets are found by their reaction text and an empty FileName.
    if (S.Reaction == AName && SameTextAscii(g, FileName)) return k;
  }
  return -1;
}

void TListOfCrSecs::DuplicateFileNames(TFileNames& ListOfFiles1, TFileNames& ListOfFiles2) const {
  ListOfFiles1.clear();
  ListOfFiles2.clear();
  // Entries at the same position of the two lists form a pair. Three sets sharing one name give
  // three pairs.
  for (int i = 1; i <= NumberOfCrSecs; ++i)
    for (int j = i + 1; j <= NumberOfCrSecs; ++j)
      if (SameTextAscii(CrSecData[i]->GenericFileName(), CrSecData[j]->GenericFileName())) {
        ListOfFiles1.push_back(CrSecData[i]->FileName);
        ListOfFiles2.push_back(CrSecData[j]->FileName);
      }
}

// Both window ends are inclusive, and where windows overlap the set with the lowest index wins.
int TListOfCrSecs::FirstChosen(int Z, double M, double E, TCrSecKind Typ1, TCrSecKind Typ2) const {
  for (int k = 1; k <= NumberOfCrSecs; ++k) {
    const TCrSecData& S = *CrSecData[k];
    if (Choose[k] && (S.Typ == Typ1 || S.Typ == Typ2) && S.EMin <= E && E <= S.EMax &&
        TargetMatches(S, Z, M))
      return k;
  }
  return -1;
}

int TListOfCrSecs::ScatteringIndex(int Z, double M, double E) const {
  return FirstChosen(Z, M, E, TCrSecKind::RBS, TCrSecKind::EBS);
}

int TListOfCrSecs::Scattering2Index(int Z, double M, double E) const {
  return FirstChosen(Z, M, E, TCrSecKind::RBS2, TCrSecKind::RBS2);
}

int TListOfCrSecs::RecoilIndex(int Z, double M, double E) const {
  return FirstChosen(Z, M, E, TCrSecKind::ERD, TCrSecKind::ERDNonRutherford);
}

bool TListOfCrSecs::IsCovered(TIndexOf IndexOf, int Z, double M, double EMin, double EMax) const {
  // Walk down from EMax: every set holding the current energy moves it to 1 keV
  // below its own lower end, so gaps of up to 1 keV count as covered. The
  // energy falls below each set found, so no set is found twice.
  double x = EMax;
  int k;
  do {
    // Example with windows 0.001 to 1499.999 and 1500 to 3000 and a range from 500 to 2500: 2500
    // finds the second set and x becomes 1499, which finds the first set and x becomes -0.999.
    // That is below 500, so the range is covered.
    k = (this->*IndexOf)(Z, M, x);
    if (k >= 1) x = CrSecData[k]->EMin - 1.0;
  } while (k != -1 && EMin < x);
  // If the walk stopped at a gap, x still lies above EMin and the result is false.
  return EMin >= x;
}

bool TListOfCrSecs::IsScatteringChoosen(int Z, double M, double EMin, double EMax) const {
  return IsCovered(&TListOfCrSecs::ScatteringIndex, Z, M, EMin, EMax);
}

bool TListOfCrSecs::IsScattering2Choosen(int Z, double M, double EMin, double EMax) const {
  return IsCovered(&TListOfCrSecs::Scattering2Index, Z, M, EMin, EMax);
}

bool TListOfCrSecs::IsRecoilChoosen(int Z, double M, double EMin, double EMax) const {
  return IsCovered(&TListOfCrSecs::RecoilIndex, Z, M, EMin, EMax);
}

bool TListOfCrSecs::OverlapRange(int i, int j, double& EMin, double& EMax) const {
  if (i < 1 || i > NumberOfCrSecs || j < 1 || j > NumberOfCrSecs) return false;
  // Here and at the index check EMin and EMax keep the caller's values; only a pair without
  // overlap sets them to 0.
  if (!Choose[i] || !Choose[j] || !IdenticalReaction(i, j)) return false;
  const TCrSecData& A = *CrSecData[i];
  const TCrSecData& B = *CrSecData[j];
  const bool overlap =
      (A.EMin <= B.EMin && B.EMin <= A.EMax) || (B.EMin <= A.EMin && A.EMin <= B.EMax);
  if (!overlap) {
    EMin = 0.0;
    EMax = 0.0;
    return false;
  }
  std::vector<double> ends{A.EMin, A.EMax, B.EMin, B.EMax};
  ::Sort(ends, false);
  // The two middle ends of the sorted four bound the common part: 100 to 2000 and 1500 to 3000
  // sort to 100, 1500, 2000, 3000 and give 1500 to 2000. Windows that merely touch give a range of
  // zero width and still count.
  EMin = ends[1];
  EMax = ends[2];
  return true;
}

bool TListOfCrSecs::Overlap() const { return Overlap(nullptr); }

bool TListOfCrSecs::Overlap(std::vector<std::string>* ListOfOverlaps) const {
  bool result = false;
  for (int i = 1; i <= NumberOfCrSecs; ++i)
    for (int j = i + 1; j <= NumberOfCrSecs; ++j) {
      double eMin = 0.0, eMax = 0.0;
      if (!OverlapRange(i, j, eMin, eMax)) continue;
      result = true;
      // Without a list only the yes or no answer is wanted, so no text is built.
      if (ListOfOverlaps == nullptr) continue;
      const TCrSecData& A = *CrSecData[i];
      const TCrSecData& B = *CrSecData[j];
      ListOfOverlaps->push_back(
          ConcatWords(A.Reaction, A.Source) + "\r\n" + "and" + "\r\n" +
          ConcatWords(B.Reaction, B.Source) + "\r\n" +
          ConcatWords(RangeString(FloatToStrX(1, eMin), FloatToStrX(1, eMax), "keV"), "."));
    }
  return result;
}

int TListOfCrSecs::NumberOfChoosenCrSecs() const {
  int count = 0;
  for (int k = 1; k <= NumberOfCrSecs; ++k)
    if (Choose[k]) ++count;
  return count;
}

bool TListOfCrSecs::NRAChoosen() const {
  for (int k = 1; k <= NumberOfCrSecs; ++k)
    if (Choose[k] && CrSecData[k]->Typ == TCrSecKind::NRA) return true;
  return false;
}

bool TListOfCrSecs::NRAChoosenLowerEnergy(double E) const {
  // Only the lower end is compared, so a reaction whose window ends below E counts as well.
  for (int k = 1; k <= NumberOfCrSecs; ++k)
    if (Choose[k] && CrSecData[k]->Typ == TCrSecKind::NRA && CrSecData[k]->EMin < E) return true;
  return false;
}

bool TListOfCrSecs::RBSChoosen() const {
  for (int k = 1; k <= NumberOfCrSecs; ++k)
    if (Choose[k] && CrSecData[k]->IsRutherford()) return true;
  return false;
}

bool TListOfCrSecs::NonRBSChoosen() const {
  for (int k = 1; k <= NumberOfCrSecs; ++k)
    if (Choose[k] && CrSecData[k]->IsNonRutherford()) return true;
  return false;
}

bool TListOfCrSecs::CrSecSeleced(int Z) const {
  for (int k = 1; k <= NumberOfCrSecs; ++k)
    if (Choose[k] && CrSecData[k]->ZAA == Z) return true;
  return false;
}

bool TListOfCrSecs::CrSecSeleced(int Z, double M) const {
  for (int k = 1; k <= NumberOfCrSecs; ++k)
    if (Choose[k] && SameNuclide(CrSecData[k]->ZAA, CrSecData[k]->MAA, Z, M)) return true;
  return false;
}

int TListOfCrSecs::MaxOutgoingZ() const {
  int result = -1;
  for (int k = 1; k <= NumberOfCrSecs; ++k)
    if (Choose[k] && CrSecData[k]->ZB > result) result = CrSecData[k]->ZB;
  return result;
}

double TListOfCrSecs::NearestBreakEnergy(double E) const {
  // The first of the equally near ends, in the order EMin, EMax of each
  // chosen data set; 0 without one. Called per slab: nothing is allocated.
  bool found = false;
  double best = 0, distance = 0;
  const auto consider = [&](double x) {
    const double d = std::fabs(x - E);
    // The strict comparison keeps the earlier end on a tie: with ends at 1000 and 2000 and E =
    // 1500 the result is 1000.
    if (!found || d < distance) {
      found = true;
      best = x;
      distance = d;
    }
  };
  for (int k = 1; k <= NumberOfCrSecs; ++k)
    if (Choose[k]) {
      consider(CrSecData[k]->EMin);
      consider(CrSecData[k]->EMax);
    }
  return best;
}

void TListOfCrSecs::MakeListOfProjectiles(int& NumProj, TZandMList& ProjList) const {
  NumProj = 0;
  for (int k = 1; k <= NumberOfCrSecs; ++k)
    if (Choose[k]) {
      // Projectile and detected particle go into one list. For backscattering they are the same
      // nuclide, which AddDistinct enters once.
      AddDistinct(CrSecData[k]->ZA, CrSecData[k]->MA, NumProj, ProjList);
      AddDistinct(CrSecData[k]->ZB, CrSecData[k]->MB, NumProj, ProjList);
    }
}

void TListOfCrSecs::MakeListOfTargetIsotopes(int& NumTargetIsotopes, TZandMList& TargetList) const {
  NumTargetIsotopes = 0;
  for (int k = 1; k <= NumberOfCrSecs; ++k)
    if (Choose[k]) AddDistinct(CrSecData[k]->ZAA, CrSecData[k]->MAA, NumTargetIsotopes, TargetList);
}

void TListOfCrSecs::WriteFile(std::ostream& F) const {
  F << "Reactions in the spectrum\n";
  for (int k = 1; k <= NumberOfCrSecs; ++k) {
    if (!Choose[k]) continue;
    const TCrSecData& S = *CrSecData[k];
    // Prints the windows as they stand now, including cuts made by selections. Rounding hides the
    // small gap between neighbours: 1499.999 appears as 1500.00.
    F << S.Reaction << '\n'
      << S.Source << '\n'
      << "From Emin (keV): " << Fixed8_2(S.EMin) << "   To Emax (keV): " << Fixed8_2(S.EMax)
      << '\n';
  }
}
