#pragma once
// Stopping and straggling data of projectile / target-element pairs and the
// process-wide caches of them.
//
// TStopData holds, for one pair, either the coefficients of an analytic model
// (Andersen-Ziegler, Ziegler-Biersack, KKKNS) or an x-y table of stopping
// against energy (a user file, or a file that is generated or computed by an
// outside program the first time the pair is needed). TListOfStops caches the
// pairs of the current calculation. Energies in keV, stopping in keV per
// 1e15 atoms/cm^2, masses in u.
//
// The straggling tables: the heavy-ion screening-length correction per
// projectile (LambdaCorr), the Chu correction of the Bohr straggling per
// target element (TStraggData, cached in ListOfStraggs) and the coefficients
// of Yang's fit of the Chu correction (StraggDataYang).

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/StoppingModels.h"
#include "physics/nuclear/Nuclides.h"

class TCalc;

// ---------------------------------------------------------------------------
// Coefficients

// A1..A12, indexed as in the published formulas.
using TAZ_Array = TArray1<double, 12>;
using TZB_Array = TArray1<double, 12>;

struct TKKKNS_Data {
  double s = 0;
  double a0 = 0;
  double a1 = 0;
  double a2 = 0;
  double a3 = 0;
  double b = 0;
};

// Screening length of a heavy projectile (times Z1^1/3) over the fractional
// effective charge q (0..1), as a natural cubic spline.
class TIonLambda {
 public:
  std::array<double, 18> x{};
  std::array<double, 18> y{};
  std::array<double, 18> SplineCoeff{};  // second derivatives

  void Init();
  double Interpolate(double Q) const;
};

// Correction of the target's Fermi velocity over log10 of the energy per
// mass unit (keV/u), as a natural cubic spline.
class TvFermiCorr {
 public:
  std::array<double, 14> x{};  // log10(E) after Init (a zero abscissa stays 0)
  std::array<double, 14> y{};
  std::array<double, 14> SplineCoeff{};

  void Init();
  // Spline value at log10(E) for E > 0; 1 for E <= 0.
  double Interpolate(double E) const;
};

// ---------------------------------------------------------------------------
// Generated and outside-program stopping tables

// Names of the table files of a pair, without folder: prefix, Z1, mass number
// (M1 rounded, halves to even), Z2, e.g. "ZB_2_4_14.dat" for 4He in Si.
std::string ZBStoppingFileName(int Z1, double M1, int Z2);
std::string KKKNSStoppingFileName(int Z1, double M1, int Z2);
std::string SRIM2003StoppingFileName(int Z1, double M1, int Z2);
std::string DPASSStoppingFileName(int Z1, double M1, int Z2);

// Writes the table file of a pair into Path->StopDataPath and reports its own
// failures; true when the file has been written. M1 is the projectile mass
// that asked; the generators make the table for its StoppingTableMass
// (physics/nuclear/Element.h).
using TStoppingFileCreator = std::function<bool(int Z1, double M1, int Z2)>;

// The creators the stopping readers call when a table file is missing. The
// generators register theirs at start-up; an empty creator counts as failed.
struct TStoppingFileCreators {
  TStoppingFileCreator ZB;        // Ziegler-Biersack (CreateZBStopping)
  TStoppingFileCreator KKKNS;     // KKKNS (CreateKKKNSStopping)
  TStoppingFileCreator SRIM2003;  // SRIM stopping module (CreateSRIM2003Stopping)
  TStoppingFileCreator DPASS;     // DPASS (CreateDPASSStopping)
};

// Replaces the registered creators and returns the former ones.
TStoppingFileCreators SetStoppingFileCreators(TStoppingFileCreators Creators);
const TStoppingFileCreators& StoppingFileCreators();

// ---------------------------------------------------------------------------
// Stopping data of one pair

class TStopData {
 public:
  static constexpr int MaxXY = 1000;

  // What was read: a file name (full path for the generated and
  // outside-program tables), "SCOEF.95A,SCOEF.95B", or "None".
  std::string FileName;
  std::int32_t Z1 = -1;  // projectile
  std::int32_t Z2 = -1;  // target element
  double M1 = -1;        // projectile mass, u
  TAZ_Array A_AZ;        // Andersen-Ziegler A1..A12 (helium: A1..A5)
  TZB_Array A_ZB;        // Ziegler-Biersack proton coefficients of the target
  double vFermi = 0;     // Fermi velocity of the target, Bohr velocities
  TIonLambda IonLambda;
  TvFermiCorr vFermiCorr;
  TKKKNS_Data KKKNS_Data;
  // x-y table: NumXY points, point i (1-based) at index i-1. The three blocks
  // hold MaxXY values each once allocated and are empty for the coefficient
  // models; energies ascend strictly.
  std::int32_t NumXY = 0;
  std::vector<double> StoppingXY_E;
  std::vector<double> StoppingXY_S;
  std::vector<double> StoppingXY_dSdE;  // slope from point i to point i + 1
  // Energies of a geometric table (E[i] = E[0] r^i, as the generated tables
  // have): ln E[0] and 1/ln r give the interval at once; 0 otherwise.
  double XYLogE0 = 0;
  double XYInvLogStep = 0;
  // Interval of the x-y table at the lower end of each bucket of energies
  // that share their exponent and the first kXYBucketBits bits of their
  // mantissa (a ratio of at most 1 + 2^-8), from the bucket of the first
  // energy on; empty unless the first energy is positive.
  static constexpr int kXYBucketBits = 8;
  std::vector<std::int32_t> XYBucket;
  std::uint64_t XYBucketFirst = 0;

  // Interval i (0-based) of the x-y table with E[i] <= E0 <= E[i+1], the
  // last interval at the table's top; -1 outside the table or without one.
  // The same interval as a search of the table.
  int IntervalXY(double E0) const;
  // IntervalXY by the buckets alone, for an E0 within the table of a table
  // that has them.
  int BucketIntervalXY(double E0) const {
    const double* E = StoppingXY_E.data();
    int i = XYBucket[static_cast<std::size_t>(
        (std::bit_cast<std::uint64_t>(E0) >> (52 - kXYBucketBits)) - XYBucketFirst)];
    while (i > 0 && E[i] > E0) --i;
    while (i < NumXY - 2 && E[i + 1] <= E0) ++i;
    return i;
  }

  // Distinct for every table of the process, so that a binding to a table
  // stays valid only while it is the same table, even where a new table
  // takes the place of a deleted one.
  const std::uint64_t Serial = NextSerial();

  TStopData() = default;
  TStopData(std::int32_t AZ1, double AM1, std::int32_t AZ2) : Z1(AZ1), Z2(AZ2), M1(AM1) {}
  TStopData(const TStopData&) = delete;
  TStopData& operator=(const TStopData&) = delete;

  // Reads the data of the pair for Calc.ElectronicStoppingModel; neutrons and
  // photons need none. Every reader reports its own failures.
  bool ReadData(const TCalc& Calc);

  bool ReadData_AZ();
  // Ziegler-Biersack coefficients, Fermi velocity, screening-length table of
  // the projectile and Fermi-velocity correction of the target from
  // SCOEF.95A/SCOEF.95B; false (after a box) when they could not be read.
  bool ReadCoeff_ZB();
  void ReadCoeff_KKKNS();
  static bool ExistData_KKKNS(int AZ1, int AZ2);
  bool ReadData_XY();
  // Tables of the generated and outside-program files; a missing file is
  // created first. Without nuclear stopping the nuclear column is dropped.
  bool ReadData_ZB(TNuclearStoppingModel NuclearStoppingModel);
  bool ReadData_KKKNS(TNuclearStoppingModel NuclearStoppingModel);
  bool ReadData_SRIM2003(TNuclearStoppingModel NuclearStoppingModel);
  bool ReadData_DPASS(TNuclearStoppingModel NuclearStoppingModel);
  bool ReadData_KKKNS_or_ZB(TNuclearStoppingModel NuclearStoppingModel);
  void Create_dSdE();

  bool IsDataForProjectile(int Z0, int M0) const;
  bool IsDataForProjectile(int Z0, double M0) const;
  // First and last tabulated energy; 0 and +infinity without a table.
  double EMin() const;
  double EMax() const;

 private:
  static std::uint64_t NextSerial();
  struct TTableKind;
  bool ReadTable(const TTableKind& Kind, TNuclearStoppingModel NuclearStoppingModel);
  void AllocateTable();
};

// ---------------------------------------------------------------------------
// Cache of stopping data

// Owned entries 1..Count in the order of addition, each with a used mark;
// deleting an entry moves the later entries and their marks down by one.
template <class T>
class TMarkedList {
 public:
  int Count() const { return static_cast<int>(FEntries.size()); }
  // Entry i, 1 <= i <= Count; null outside.
  T* Entry(int i) const {
    return i >= 1 && i <= Count() ? FEntries[static_cast<std::size_t>(i - 1)].get() : nullptr;
  }
  bool Used(int i) const {
    return i >= 1 && i <= Count() && FUsed[static_cast<std::size_t>(i - 1)];
  }
  void MarkUsed(int i) { FUsed[static_cast<std::size_t>(i - 1)] = true; }
  // Appends the entry, marked used, and returns it.
  T* Append(std::unique_ptr<T> Item) {
    FEntries.push_back(std::move(Item));
    FUsed.push_back(true);
    return FEntries.back().get();
  }
  // An index outside 1..Count does nothing.
  void Delete(int i) {
    if (i < 1 || i > Count()) return;
    FEntries.erase(FEntries.begin() + (i - 1));
    FUsed.erase(FUsed.begin() + (i - 1));
  }
  // From the last entry to the first.
  void DeleteUnused() {
    for (int i = Count(); i >= 1; --i)
      if (!Used(i)) Delete(i);
  }
  void SetUnused() { std::fill(FUsed.begin(), FUsed.end(), false); }
  // Deletes all entries, the last first.
  void Clear() {
    while (!FEntries.empty()) {
      FEntries.pop_back();
      FUsed.pop_back();
    }
  }

 private:
  std::vector<std::unique_ptr<T>> FEntries;
  std::vector<bool> FUsed;
};

class TListOfStops {
 public:
  static constexpr int MaxStops = 1000;

  TListOfStops() = default;
  TListOfStops(const TListOfStops&) = delete;
  TListOfStops& operator=(const TListOfStops&) = delete;

  int NumberOfStops() const { return FList.Count(); }
  // Entry i, 1 <= i <= NumberOfStops; null outside.
  TStopData* StopData(int i) const { return FList.Entry(i); }
  bool Used(int i) const { return FList.Used(i); }

  void Reset() { FList.Clear(); }
  // Provides the data of the pair (Z1, mass number of M1, Z2): an existing
  // entry is marked used and nothing is read; otherwise a new entry is read
  // and kept when the reading succeeds. False when the list is full.
  bool AddData(int Z1, double M1, int Z2, const TCalc& Calc);
  TStopData* GetStopData(int Z1, int M1, int Z2) const;
  // Frees entry Index and moves the later entries and marks down by one.
  void DeleteData(int Index) { FList.Delete(Index); }
  void DeleteUnusedData() { FList.DeleteUnused(); }
  void SetUnused() { FList.SetUnused(); }
  // Largest first energy / smallest last energy of the used entries.
  double EMin() const;
  double EMax() const;

 private:
  TMarkedList<TStopData> FList;
};

// ---------------------------------------------------------------------------
// Straggling data

// Correction factor of the screening length of heavy ions per projectile Z
// (file "LCORRHI.DAT").
class TLambdaCorr {
 public:
  TLambdaCorr() { FData.Items.fill(1); }

  // A missing file leaves every factor 1 (false, no message); a corrupt one
  // is reported and every factor is 1.
  bool ReadData();
  double Factor(int Z1) const;

 private:
  TArray1<double, 100> FData;
};

// Chu correction of the Bohr straggling of one target element over the
// energy per mass unit (file "CHU_CORR.DAT").
class TStraggData {
 public:
  std::int32_t Z2 = -1;
  TArray1<double, 14> EValue;     // keV/u, descending
  TArray1<double, 14> ChuFactor;  // factor at EValue

  bool ReadData();
};

class TListOfStraggs {
 public:
  static constexpr int MaxStraggs = 100;

  TListOfStraggs() = default;
  TListOfStraggs(const TListOfStraggs&) = delete;
  TListOfStraggs& operator=(const TListOfStraggs&) = delete;

  int NumberOfStraggs() const { return FList.Count(); }
  TStraggData* StraggData(int i) const { return FList.Entry(i); }
  bool Used(int i) const { return FList.Used(i); }

  void Reset() { FList.Clear(); }
  // The entry of element Z2 (one per element), read when new.
  bool AddData(int Z2);
  void DeleteData(int Z2);
  void DeleteDataByIndex(int Index) { FList.Delete(Index); }
  void DeleteUnusedData() { FList.DeleteUnused(); }
  void SetUnused() { FList.SetUnused(); }

 private:
  TMarkedList<TStraggData> FList;
};

// Yang's fit of the Chu correction (file "YANG_COEFF.DAT"):
// Chu/Bohr = 1 / (1 + a1 e^a2 + a3 e^A4), e in MeV/u.
class TStraggDataYang {
 public:
  TArray1<double, 100> a1;
  TArray1<double, 100> a2;
  TArray1<double, 100> a3;
  TArray1<double, 100> A4;

  // A missing file: false, no message, coefficients 0; a corrupt one is
  // reported and every coefficient is 0.
  bool ReadData();
  // E in keV/u; 0 below 1e-6, 1 without coefficients of Z2.
  double Straggling_Chu(int Z2, double E) const;
};

// The program's stopping and straggling tables; null outside
// StoppingInitialization .. StoppingFinalization.
extern TLambdaCorr* LambdaCorr;
extern TStraggDataYang* StraggDataYang;
extern TListOfStops* ListOfStops;
extern TListOfStraggs* ListOfStraggs;

// Reads LCORRHI.DAT and YANG_COEFF.DAT from Path->StopDataPath and creates the
// empty lists; Path and MessageDlgX must exist.
void StoppingInitialization();
void StoppingFinalization();
