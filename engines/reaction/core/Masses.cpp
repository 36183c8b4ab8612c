/*
 * Supplies nuclear masses from a built-in table and ground-state spins and parities from a file.
 * The mass functions draw on MASSEX, which indexes the table and reports a miss through its flag;
 * MASSZA then turns to the MASFOR formula, AMASSU to the mass number, and the Q values to 0.
 * GSDATA and GSTATE share Lookup, which loads the file into the caller's GroundStates on first
 * use, finds the nucleus by binary search, decodes its code word and fills in unknown values.
 */
#include "engines/reaction/core/Masses.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engines/reaction/core/MassTable.h"

namespace reaction {

namespace {
// AMASSU divides by this one in double and narrows afterwards, while MASFOR stays in float
// throughout, so merging the two constants would shift last digits.
constexpr double kAmuMeV = 931.5012;         // AMASSU
constexpr float kAmuMeVSingle = 931.50122f;  // MASFOR
constexpr float kHydrogenMass = 1.007825f;
constexpr float kNeutronMass = 1.008665f;
constexpr float kNeutronExcess = 8.071371f;
constexpr int kLoaded = 12345;

const char* const kIncomplete =
    "(5X,'+++++ ground state of ',F6.0,' is incompletely ','described,     spin,parity = ',"
    "F6.2,2X,F6.2,2X,'+++++')";
const char* const kChanged =
    "(5X,'+++++',28X,'assignments changed to,   spin,parity =    ',F6.2,2X,F6.2,2X,'+++++')";
const char* const kNotInTable = "('***** ground-state data for ',I6,' not in table *****')";

void Load(GroundStates& gs, engine::RunTime& rt) {
  int n = 0;
  rt.Read(gs.unit, "(11I7)", engine::InList()(n));
  if (n > gs.capacity)
    throw engine::EngineStop({"", "",
                              "Stop in GSDATA because " + rt.FileName(gs.unit) + " holds " +
                                  std::to_string(n) + " records > " + std::to_string(gs.capacity)});
  n = std::max(n, 0);
  gs.za.assign(static_cast<std::size_t>(n), 0);
  gs.value.assign(static_cast<std::size_t>(n), 0.0f);
  gs.code.assign(static_cast<std::size_t>(n), 0.0f);
  // The list is tied to the vector elements, so the vectors need their final size before it is
  // built.
  engine::InList list;
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
    list(gs.za[i])(gs.value[i])(gs.code[i]);
  if (n > 0) rt.Read(gs.unit, "(5(I7,F11.6,F7.1))", list);
  rt.Rewind(gs.unit);
  gs.count = n;
  // Marked last, so a stop over the record count leaves the table still to be loaded.
  gs.loaded = kLoaded;
}

// Index of iza in the ascending ZA column, or -1.
int Find(const GroundStates& gs, int iza) {
  // The count is tested first because front() and back() are invalid on an empty vector.
  if (gs.count == 0 || iza < gs.za.front() || iza > gs.za.back()) return -1;
  auto it = std::lower_bound(gs.za.begin(), gs.za.end(), iza);
  return it != gs.za.end() && *it == iza ? static_cast<int>(it - gs.za.begin()) : -1;
}

// One number carries both values: 102.5 gives spin 2.5 and parity +1, -97.5 gives 2.5 and -1, and
// 9902.5 gives 2.5 with parity 99, the mark for unknown that Repair looks for.
void Decode(float c, float& spin, float& parity) {
  if (c >= 9900.0f) {
    parity = 99.0f;
    spin = c - 9900.0f;
  } else if (c >= 100.0f) {
    parity = 1.0f;
    spin = c - 100.0f;
  } else if (c < 0.0f) {
    parity = -1.0f;
    spin = c + 100.0f;
  }
}

void Repair(engine::RunTime& rt, float za, int A, float& spin, float& parity) {
  if (parity != 99.0f && spin != 99.0f) return;
  rt.Write(engine::kConsole, kIncomplete, {za, spin, parity});
  if (parity == 99.0f) parity = 1.0f;
  // The difference is 1 - 1 = 0 for even A and 1 + 1 = 2 for odd A, so the default spin is 0 or
  // 0.5.
  if (spin == 99.0f) spin = static_cast<float>(1 - (A % 2 == 0 ? 1 : -1)) / 4.0f;
  rt.Write(engine::kConsole, kChanged, {spin, parity});
}

// The shared steps of GSDATA and GSTATE; `fromTable` takes the mass-excess table's
// value for a found nucleus.
float Lookup(GroundStates& gs, engine::RunTime& rt, float& ZA, float& spin, float& parity,
             bool fromTable, bool gsdata) {
  if (gs.loaded != kLoaded) Load(gs, rt);
  bool quiet = false;
  // The sign only asks for a formula mass instead of a stop. It is removed from the caller's own
  // variable, so a second call with that variable stops on a missing nucleus.
  if (ZA < 0) {
    ZA = std::fabs(ZA);
    quiet = true;
  }
  if (ZA == 0) {
    spin = 0;
    parity = -1;
    return 0;
  }
  int iza = static_cast<int>(ZA);
  int A = iza % 1000, Z = iza / 1000, N = A - Z;
  int k = Find(gs, iza);
  float result = 0;
  if (k >= 0) {
    result = gs.value[static_cast<std::size_t>(k)];
    if (fromTable) {
      int flag = 0;
      result = MASSEX(flag, Z, N);
      // A zero from MASSEX counts as missing, which sends the nucleus down the formula path; only
      // Z = 6, N = 6 has a genuine zero.
      if (result == 0.0f && !(Z == 6 && N == 6)) k = -1;
    }
  }
  if (k >= 0) {
    if (gsdata) gs.GSSRCE = 1;
    Decode(gs.code[static_cast<std::size_t>(k)], spin, parity);
  } else {
    rt.Write(engine::kConsole, kNotInTable, {iza});
    if (!quiet) throw engine::EngineStop({}, gs.stopCode);
    if (gsdata) gs.GSSRCE = 2;
    MASFOR(N, Z, result);
    // GSTATE leaves here with the formula mass and the caller's spin and parity untouched.
    if (!gsdata) return result;
  }
  Repair(rt, ZA, A, spin, parity);
  return result;
}
}  // namespace

// The neutron must be answered before the range test, which rejects every other nucleus with Z =
// 0. Carbon-12 is zero by definition of the mass scale. A zero result alone does not show a miss;
// Flag does.
float MASSEX(int& Flag, int Z, int N) {
  using namespace masstable;
  Flag = 0;
  if (Z == 0 && N == 1) return kNeutronExcess;
  if (Z == 6 && N == 6) return 0;
  if (Z + N == 0) return 0;
  if (Z < 0 || N < 0 || Z + N < 0 || Z > kZMax || Z == 0) {
    Flag = -1;
    return 0;
  }
  int i = N - kFirstN[Z];
  if (i < 0 || i >= kCount[Z]) {
    Flag = -1;
    return 0;
  }
  return kValues[kOffset[Z] + i];
}

// Builds the binding energy E from smooth, shell and odd-particle terms, then converts it to a
// mass excess. Z + N must be positive, since its cube root is a divisor.
void MASFOR(int N, int Z, float& DM) {
  const float A = static_cast<float>(Z + N);
  const float T = static_cast<float>(std::abs(N - Z)) / 2.0f;
  const float A13 = std::pow(A, 1.0f / 3.0f);
  const float A23 = std::pow(A, 2.0f / 3.0f);
  const float z = static_cast<float>(Z);
  float E = 16.178f * A - 18.422f * A23 - 120.146f * T * T / A + 202.305f * T * T / (A13 * A) -
            12.454f * T / A13 - 0.73598f * z * z / A13;

  // Shell correction between the closed shells.
  static const int kProtonShell[] = {14, 28, 50, 82, 114};        // k = 2..5
  static const int kNeutronShell[] = {14, 28, 50, 82, 126, 184};  // l = 2..6
  static const float U[] = {0, 0, 0.6181f, 0.0988f, 0.0265f, -0.1537f, 0.3113f};
  static const float V[] = {0, 0, -0.665f, -0.0553f, -0.0401f, 0.1774f, 0.4523f};
  // Zero means outside the listed shells, and then no shell correction is added. For Z = 26, N =
  // 30 the loops give k = 2 (14 to 28) and l = 3 (28 to 50), so x = 12/14, FZ = -1.71, y = 2/22
  // and FN = -1.82.
  int k = 0, l = 0;
  for (int s = 0; s < 4; ++s)
    if (Z >= kProtonShell[s] && Z < kProtonShell[s + 1]) k = s + 2;
  for (int s = 0; s < 5; ++s)
    if (N >= kNeutronShell[s] && N < kNeutronShell[s + 1]) l = s + 2;
  float S1 = 0, S2 = 0;
  if (k && l) {
    const float zlo = static_cast<float>(kProtonShell[k - 2]);
    const float DZ = static_cast<float>(kProtonShell[k - 1]) - zlo;
    const float x = (z - zlo) / DZ;
    const float FZ = (x - 1) * x * DZ;
    const float nlo = static_cast<float>(kNeutronShell[l - 2]);
    const float DN = static_cast<float>(kNeutronShell[l - 1]) - nlo;
    const float y = (static_cast<float>(N) - nlo) / DN;
    const float FN = (y - 1) * y * DN;
    S1 = std::max(1.0645f * (FZ + FN) + 0.0548f * FZ * FN, 1.4206f * (FZ + FN) + 0.1786f * FZ * FN);
    const float P1 = (2 * y - 1) * FN, P2 = (2 * x - 1) * FZ;
    const float P3 = (2 * x - 1) * FN, P4 = (2 * y - 1) * FZ;
    // The coefficients depend on how many shells the neutrons are ahead of the protons; for any
    // other spacing S2 stays 0 and S1 alone corrects E.
    if (l == k)
      S2 = U[k] * (P1 + P2) + V[k] * (P3 + P4);
    else if (l == k + 1)
      S2 = U[k + 1] * P1 - V[k + 1] * P3 + U[k] * P2 - V[k] * P4;
    else if (l == k + 2)
      S2 = U[k] * P2 + V[k] * P4 + U[k + 2] * P1 + V[k + 2] * P3;
  }
  E = E + S1 + S2;
  if (N % 2 != 0) E = E - 5.204f / A13;
  if (Z % 2 != 0) E = E - 5.204f / A13;
  // E is subtracted because binding lowers the mass below that of the separate hydrogen atoms and
  // neutrons.
  const float M = kHydrogenMass * z + kNeutronMass * static_cast<float>(N) - E / kAmuMeVSingle;
  DM = (M - z - static_cast<float>(N)) * kAmuMeVSingle;
}

float MASSZA(int Z, int A) {
  int N = A - Z, flag = 0;
  float DM = MASSEX(flag, Z, N);
  if (flag < 0) MASFOR(N, Z, DM);
  return DM;
}

float AMASSU(int Z, int N) {
  float M = static_cast<float>(Z + N);
  if (!(Z == 6 && N == 6)) {
    int flag = 0;
    float DM = MASSEX(flag, Z, N);
    if (flag >= 0) M = static_cast<float>(M + DM / kAmuMeV);
  }
  return M;
}

float SEPEN(int Zf, int Nf, int Z, int N) {
  int Zr = Z - Zf, Nr = N - Nf;
  // No value is formed when the residue is empty, has both numbers negative, or consists of
  // several protons or several neutrons alone.
  if ((Zr < 0 && Nr < 0) || (Nr == 0 && Zr > 1) || (Nr > 1 && Zr == 0) || Zr + Nr <= 0) return 0;
  int flag = 0;
  float mf = MASSEX(flag, Zf, Nf);
  float mr = MASSEX(flag, Zr, Nr);
  float m = MASSEX(flag, Z, N);
  return mf + mr - m;
}

float QVALN(int Z1, int N1, int Z2, int N2, int K, int Z3, int N3) {
  const int Z4 = Z1 + Z2 - K * Z3, N4 = N1 + N2 - K * N3;
  int flag = 0;
  const float M1 = MASSEX(flag, Z1, N1);
  if (flag < 0) return 0;
  const float M2 = MASSEX(flag, Z2, N2);
  if (flag < 0) return 0;
  const float M3 = MASSEX(flag, Z3, N3);
  if (flag < 0) return 0;
  const float M4 = MASSEX(flag, Z4, N4);
  if (flag < 0) return 0;
  return M1 + M2 - static_cast<float>(K) * M3 - M4;
}

// Each MASSEX call resets the flag, so it has to be tested after every call. The residue follows
// from conserving protons and neutrons.
float QVALUE(int Z1, int N1, int Z2, int N2, int Z3, int N3) {
  const int Z4 = Z1 + Z2 - Z3, N4 = N1 + N2 - N3;
  int flag = 0;
  const float M1 = MASSEX(flag, Z1, N1);
  if (flag < 0) return 0;
  const float M2 = MASSEX(flag, Z2, N2);
  if (flag < 0) return 0;
  const float M3 = MASSEX(flag, Z3, N3);
  if (flag < 0) return 0;
  const float M4 = MASSEX(flag, Z4, N4);
  if (flag < 0) return 0;
  return M1 + M2 - M3 - M4;
}

// Each gap is a quarter of the second difference of separation energies, signed by odd or even
// number. A zero separation energy ends the work, so DN may be set while DP and DELTA are still 0.
void PAIRGP(int Z, int N, float& DP, float& DN, float& DELTA) {
  DP = DN = DELTA = 0;
  if (Z == 0 || N == 0) return;
  const float sn0 = SEPEN(0, 1, Z, N);
  if (sn0 == 0) return;
  const float snm = SEPEN(0, 1, Z, N - 1);
  if (snm == 0) return;
  const float snp = SEPEN(0, 1, Z, N + 1);
  if (snp == 0) return;
  DN = (N % 2 != 0 ? 1.0f : -1.0f) * (snp + snm - 2 * sn0) / 4;
  const float sp0 = SEPEN(1, 0, Z, N);
  if (sp0 == 0) return;
  const float spm = SEPEN(1, 0, Z - 1, N);
  if (spm == 0) return;
  const float spp = SEPEN(1, 0, Z + 1, N);
  if (spp == 0) return;
  DP = (Z % 2 != 0 ? 1.0f : -1.0f) * (spp + spm - 2 * sp0) / 4;
  // The weights depend on Z/N; for Z = N, X is 1 and DELTA is the root mean square of both gaps.
  const float X = std::pow(static_cast<float>(Z) / static_cast<float>(N), 1.0f / 3.0f);
  DELTA = std::sqrt((DP * DP * X + DN * DN) / (1 + X));
}

// Nuclei within 3.5 of a listed number in Z or N count as spherical: 82208 gives 0, while 92238 (Z
// = 92, N = 146) gives 1.
float DEFORM(float ZA) {
  const int Z = static_cast<int>(ZA / 1000);
  const float A = ZA - 1000.0f * static_cast<float>(Z);
  const float z = static_cast<float>(Z);
  const float N = A - z;
  if (Z < 54 || N < 86) return 0;
  for (float magic : {50.0f, 82.0f, 126.0f, 186.0f})
    if (std::fabs(magic - z) < 3.5f || std::fabs(magic - N) < 3.5f) return 0;
  return 1;
}

// A zero GSFMAS selects the built-in table's mass; any other value keeps the mass read from the
// file.
float GSDATA(GroundStates& gs, engine::RunTime& rt, float& ZA) {
  return Lookup(gs, rt, ZA, gs.GSSPIN, gs.GSPARI, gs.GSFMAS == 0, true);
}

float GSTATE(GroundStates& gs, engine::RunTime& rt, float& ZA, float& Spin, float& Parity) {
  return Lookup(gs, rt, ZA, Spin, Parity, false, false);
}

}  // namespace reaction
