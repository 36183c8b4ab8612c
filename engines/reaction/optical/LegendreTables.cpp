/*
 * Reads a file of Legendre coefficients of angular distributions into a table and sums the series
 * into cross-sections at 1 to 180 degrees. LEGTAB must run first: it fills the states, the
 * energies and the coefficients that ANGLEOUT then looks up by state and energy. For each
 * requested energy ANGLEOUT takes or interpolates the coefficients, sums them in Distribution and,
 * for state 1 of a charged projectile, passes the result through CoulombCorrection. The profile's
 * legendreLaterForm switch changes how energies are counted, which coefficients are used and what
 * is printed. TABVAL is separate and works on the coded tables alone.
 */
#include "engines/reaction/optical/LegendreTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engines/reaction/core/Channels.h"
#include "engines/reaction/core/NumericUtils.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/runtime/EngineStop.h"
#include "engines/reaction/runtime/FormatIO.h"
#include "engines/reaction/runtime/RunTime.h"

namespace reaction {

namespace {

constexpr double kMatch = 0.0001;  // states and energies match within this
constexpr int kNoStateCode = 30;
// Heading of one record: two unused integers, the end mark of an energy, the coefficient count,
// then energy, excitation energy, k and eta. It takes 85 columns, so the 200 characters kept of a
// line hold it whole.
const char* const kRecord = "(I10,3I5,2(F10.5),2(E20.12))";

[[noreturn]] void Stop(const std::string& text) { throw engine::EngineStop({"", "", text}); }

// Runs the values through a format so that each record it produces becomes one line of the stop
// message; the slashes in the format give the blank lines.
[[noreturn]] void StopLines(const std::string& format, const engine::OutList& values) {
  std::vector<std::string> lines;
  engine::FormattedWrite(
      engine::ParseFormat(format), [&](std::string s) { lines.push_back(s); }, values);
  throw engine::EngineStop(lines);
}

bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// Value of the series at energy e: the table's value at a matching energy, else the
// four-point interpolation between the table energies.
double AtEnergy(const LegendreTable& t, int exact, double e, const double* values) {
  // exact is a 1-based energy index, with 0 meaning no match, while values starts at the first
  // energy of one series.
  if (exact > 0) return values[exact - 1];
  return DTERP4(e, t.E.data(), values, t.energies);
}

}  // namespace

void LEGTAB(ReactionEngine& eng, int unit, LegendreTable& t) {
  engine::RunTime& rt = eng.rt;
  std::fill(t.E.begin(), t.E.end(), 0.0);
  std::fill(t.k.begin(), t.k.end(), 0.0);
  std::fill(t.eta.begin(), t.eta.end(), 0.0);
  std::fill(t.a.begin(), t.a.end(), 0.0);
  std::fill(t.count.begin(), t.count.end(), 0);
  std::fill(t.countAt.begin(), t.countAt.end(), 0);
  t.energies = 0;

  int n = 0;
  rt.Read(unit, "(I10,2I5)", engine::InList()(t.targetZA)(t.projectileZA)(n));
  if (!FindParticle(t.projectileZA))
    Stop("Stop in LEGTAB because particle with iza1=" + engine::EditInteger(t.projectileZA, 8) +
         " is absent");
  // Checked before the lists below are built, since they bind directly to the table's slots for
  // states 1 to n.
  if (n > LegendreTable::kStates)
    Stop("Stop in LEGTAB because nstate=" + std::to_string(n) + " > " +
         std::to_string(LegendreTable::kStates));
  t.states = std::max(n, 0);
  engine::InList states, energies;
  for (int s = 1; s <= t.states; ++s) {
    states(t.parity[static_cast<std::size_t>(s)], 1)(t.J[static_cast<std::size_t>(s)]);
    energies(t.Ex[static_cast<std::size_t>(s)]);
  }
  rt.Read(unit, "(10(5X,A1,F4.1))", states);
  rt.Read(unit, "(10F10.5)", energies);

  const engine::Format record = engine::ParseFormat(kRecord);
  // ie is the slot being filled. Records of several states share it until one carries the end
  // mark.
  int ie = 1;
  for (;;) {
    std::string line;
    try {
      rt.Read(unit, "(A200)", engine::InList()(line, 200));
    } catch (const engine::EngineStop&) {
      break;  // the end of the file
    }
    // Blank lines between records are passed over, so they do not end the table.
    if (Blank(line)) continue;
    int unused1 = 0, unused2 = 0, last = 0, nc = 0;
    double E = 0, ex = 0, k = 0, eta = 0;
    try {
      bool given = false;
      engine::FormattedRead(
          record,
          [&]() -> std::optional<std::string> {
            // The line is handed out once; a request for a second record gets nothing, so a
            // heading cannot run on into the coefficients that follow.
            if (given) return std::nullopt;
            given = true;
            return line;
          },
          engine::InList()(unused1)(unused2)(last)(nc)(E)(ex)(k)(eta));
    } catch (const engine::FormatError&) {
      break;  // a record that does not read ends the table
    }
    // Tested only once a further record has been read, so a file that ends right after filling the
    // last slot is accepted although ie is then one past it.
    if (ie > LegendreTable::kEnergies)
      Stop("Stop in LEGTAB because nen=" + std::to_string(ie) + " > " +
           std::to_string(LegendreTable::kEnergies));
    // All nc coefficients are read even when the table keeps fewer, because the next heading
    // starts after the last of them. With nc = 260, 260 are read and the first 250 stored.
    std::vector<double> c(static_cast<std::size_t>(std::max(nc, 0)));
    if (nc > 0) rt.Read(unit, "(3(E22.14))", engine::InList()(c.data(), nc));
    // The state is found by excitation energy alone, and the first listed one within the tolerance
    // wins. Two states closer than 0.0001 therefore both land on the earlier one.
    int s = 1;
    while (s <= t.states && !(std::fabs(t.Ex[static_cast<std::size_t>(s)] - ex) <= kMatch)) ++s;
    if (s > t.states) throw engine::EngineStop({}, kNoStateCode);
    const int stored = std::min(std::max(nc, 0), LegendreTable::kCoefficients);
    for (int l = 0; l < stored; ++l)
      t.a[LegendreTable::Index(s, l) + static_cast<std::size_t>(ie - 1)] =
          c[static_cast<std::size_t>(l)];
    // The largest count over the energies of a state. Energies with fewer coefficients keep zeros
    // above their own count, which countAt records.
    t.count[static_cast<std::size_t>(s)] = std::max(t.count[static_cast<std::size_t>(s)], stored);
    t.countAt[static_cast<std::size_t>(s - 1) * LegendreTable::kEnergies +
              static_cast<std::size_t>(ie - 1)] = stored;
    t.E[static_cast<std::size_t>(ie - 1)] = E;
    // k and eta come from the records of state 1, the one state whose distribution gets the
    // Coulomb terms.
    if (s == 1) {
      t.k[static_cast<std::size_t>(ie - 1)] = k;
      t.eta[static_cast<std::size_t>(ie - 1)] = eta;
    }
    // The later builds count the energies whose last block carries the end mark.
    if (!eng.profile.optical.legendreLaterForm) t.energies = std::max(t.energies, ie);
    // Moves to the next slot after the final state of an energy. If the third energy of a file
    // lacks the mark, ie stays 3: the first form has counted 3 energies, the later form ends with
    // ie - 1 = 2.
    if (last == 1) ++ie;
  }
  if (eng.profile.optical.legendreLaterForm) t.energies = ie - 1;
}

namespace {

// sigma(theta) = sum (2l + 1) a_l P_l(cos theta) for theta = 1..180 degrees into the
// state's table, each line written when iprint is not 0.
void Distribution(engine::RunTime& rt, LegendreTable& t, int s, int iprint, int unit, int nc,
                  const std::vector<double>& a) {
  std::vector<double>& sigma = t.sigma[static_cast<std::size_t>(s)];
  for (int th = 1; th <= LegendreTable::kAngles; ++th) {
    const double x = std::cos(th / RADDEG());
    // From l = 1 on, p0 and p1 hold P(l-1) and P(l) at the top of the loop. The pair does not move
    // at l = 0, since P0 and P1 are both given.
    double p0 = 1.0, p1 = x, sum = 0.0;
    for (int l = 0; l < nc; ++l) {
      const double pl = l == 0 ? p0 : p1;
      sum += (2.0 * l + 1.0) * a[static_cast<std::size_t>(l)] * pl;
      if (l >= 1) {
        // Recurrence (l + 1) P(l+1) = (2l + 1) x P(l) - l P(l-1). At 90 degrees, x = 0 and l = 1
        // give P2 = (0 - 1) / 2 = -0.5.
        const double next = ((2.0 * l + 1.0) * x * p1 - l * p0) / (l + 1.0);
        p0 = p1;
        p1 = next;
      }
    }
    t.angle[static_cast<std::size_t>(th - 1)] = th;
    sigma[static_cast<std::size_t>(th - 1)] = sum;
    if (iprint != 0) rt.Write(unit, "(F11.4,6(1P,E11.4))", {static_cast<double>(th), sum});
  }
}

// The Coulomb terms of a charged projectile's elastic state added to its table; the
// lines are written when `unit` is not 0.
void CoulombCorrection(engine::RunTime& rt, LegendreTable& t, double k, double eta, int unit) {
  // Works in place on the sums Distribution has just left, so it must run once per distribution; a
  // second pass would add the terms again.
  std::vector<double>& sigma = t.sigma[1];
  for (int th = 1; th <= LegendreTable::kAngles; ++th) {
    // x equals 2 sin^2(theta/2), so x / 2 in the logarithm is sin^2(theta/2). The angles start at
    // 1 degree, which keeps x above 0 in the divisions.
    const double x = 1.0 - std::cos(th / RADDEG());
    const double s0 = sigma[static_cast<std::size_t>(th - 1)];
    const double r = eta / (k * x);
    const double v = 10.0 * r * r + s0 - 20.0 * s0 * std::cos(eta * std::log(x / 2.0)) / x;
    sigma[static_cast<std::size_t>(th - 1)] = v;
    if (unit != 0) rt.Write(unit, "(F11.4,6(1P,E11.4))", {static_cast<double>(th), v});
  }
}

std::string Fixed(double v, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

}  // namespace

void ANGLEOUT(ReactionEngine& eng, LegendreTable& t, int iprint, int unit, int iza2, int iza1,
              const std::string& parity, float J, float Ex, int nen, const double* energies) {
  engine::RunTime& rt = eng.rt;
  const bool later = eng.profile.optical.legendreLaterForm;
  if (iza2 != t.targetZA || iza1 != t.projectileZA) {
    if (later)
      Stop("Stop in ANGLEOUT because iza2=" + std::to_string(iza2) +
           " .ne. izatag=" + std::to_string(t.targetZA) + " or iza1=" + std::to_string(iza1) +
           " .ne. izapart=" + std::to_string(t.projectileZA));
    StopLines(
        "(/,/,'  Stop in ANGLEOUT because iza2=',I5,' .ne. izatag=',I5,/,'  or iza1=',I5,"
        "' .ne. izapart=',I5)",
        {iza2, t.targetZA, iza1, t.projectileZA});
  }
  const std::string p = parity.substr(0, 1);
  int s = 1;
  // Parity, spin and excitation energy must all agree here, unlike in LEGTAB, so states of equal
  // energy can be told apart.
  while (s <= t.states && !(t.parity[static_cast<std::size_t>(s)] == p &&
                            std::fabs(t.J[static_cast<std::size_t>(s)] - J) <= kMatch &&
                            std::fabs(t.Ex[static_cast<std::size_t>(s)] - Ex) <= kMatch))
    ++s;
  if (s > t.states) {
    if (later)
      Stop("Stop in ANGLEOUT because data for state PJ=" + p + Fixed(J, 1) + " Ex=" + Fixed(Ex, 5) +
           " are absent");
    StopLines(
        "(/,/,'  Stop in ANGLEOUT because data for state PJ=',A1,F4.1,'  Ex=',F10.5,"
        "'  are absent')",
        {p, J, Ex});
  }
  if (nen < 1 || t.energies < 1) {
    if (later)
      Stop("Stop in ANGLEOUT because nen=" + std::to_string(nen) +
           " maxenleg=" + std::to_string(t.energies));
    StopLines("(/,/,'  Stop in ANGLEOUT because nen=',I5,'  maxenleg=',I5)", {nen, t.energies});
  }

  const LightParticle* projectile = FindParticle(t.projectileZA);
  const std::string code = projectile ? std::string(projectile->code).substr(0, 1) : " ";
  // A ZA code is 1000 Z + A: 26056 splits into Z = 26 and A = 56.
  const int Z = t.targetZA / 1000, A = t.targetZA - 1000 * Z;
  const std::string symbol = ELSYMB(Z).substr(0, 2);
  const bool charged = t.projectileZA / 1000 > 0;
  // The first form tests against the extremes of the energies, the later form against the first
  // and last entries; the two agree when the table ascends.
  const double lo = *std::min_element(t.E.begin(), t.E.begin() + t.energies);
  const double hi = *std::max_element(t.E.begin(), t.E.begin() + t.energies);
  const double first = t.E[0], last = t.E[static_cast<std::size_t>(t.energies - 1)];
  std::vector<double> a(LegendreTable::kCoefficients);

  for (int ie = 0; ie < nen; ++ie) {
    const double e = energies[ie];
    if (later && (e < first || e > last)) continue;
    int exact = 0;
    for (int i = 1; i <= t.energies && exact == 0; ++i)
      if (std::fabs(t.E[static_cast<std::size_t>(i - 1)] - e) <= kMatch) exact = i;
    int nc = t.count[static_cast<std::size_t>(s)];
    if (later) {
      if (exact > 0) {
        nc = t.CountAt(s, exact);
      } else {
        int i = 1;
        // Looks for neighbours i and i + 1 with E(i) < e < E(i+1). Equality needs no case, as a
        // matching energy has been caught by exact.
        while (i < t.energies &&
               !(t.E[static_cast<std::size_t>(i - 1)] < e && e < t.E[static_cast<std::size_t>(i)]))
          ++i;
        if (i >= t.energies)
          Stop("Stop in ANGLEOUT because no two table energies bracket E=" + Fixed(e, 5));
        // The longer of the two neighbouring series sets the length. With 12 and 15 coefficients
        // 15 are used, the shorter series giving zeros for the last three.
        nc = std::max(t.CountAt(s, i), t.CountAt(s, i + 1));
      }
    } else if (exact == 0 && !(lo < e && e < hi)) {
      char text[96];
      std::snprintf(text, sizeof text, "Stop in ANGLEOUT because E=%g is outside the table", e);
      Stop(text);
    }
    // The energies of one coefficient lie next to each other in t.a, so a pointer to the first of
    // them serves as the series to interpolate.
    for (int l = 0; l < nc; ++l)
      a[static_cast<std::size_t>(l)] = AtEnergy(t, exact, e, &t.a[LegendreTable::Index(s, l)]);

    if (iprint != 0 && !later) {
      if (s == 1)
        rt.Write(unit, "(/,1X,A1,' + ',I3,A2,'  Elastic x.s. for El=',F10.5,' MeV')",
                 {code, A, symbol, e});
      else
        rt.Write(unit, "(/,1X,A1,' + ',I3,A2,' (',A1,F4.1,F10.5,') x.s. for El=',F10.5,' MeV')",
                 {code, A, symbol, p, t.J[static_cast<std::size_t>(s)],
                  t.Ex[static_cast<std::size_t>(s)], e});
    }
    // Overwrites the state's table at each energy, so after the call it holds the last energy that
    // was not skipped.
    Distribution(rt, t, s, iprint, unit, nc, a);

    if (s == 1 && charged) {
      const double k = AtEnergy(t, exact, e, t.k.data());
      const double eta = AtEnergy(t, exact, e, t.eta.data());
      // The first build writes the corrected lines after k and eta; the later builds
      // correct the table only.
      const bool lines = iprint != 0 && !later;
      if (lines) rt.Write(unit, "(/,1X,'  e=',F10.4,'  k=',E12.4,'  eta=',E12.4)", {e, k, eta});
      CoulombCorrection(rt, t, k, eta, lines ? unit : 0);
    }
  }
}

namespace {
// The order must follow CodedTables::particle, because the position found here is the index into
// it.
constexpr int kParticleCodes[CodedTables::kParticles] = {1, 1001, 1002, 1003, 2003, 2004, 0};
}  // namespace

// Order 1 may fail without ending the scan. Interpolated values 0, 0.3, 0.1, 0 for orders 1 to 4
// give 3, whereas 0.2, 0, 0.4 give 1, since order 2 stops the scan before order 3 is seen.
int TABVAL(const CodedTables& tables, int code, float x) {
  int p = 0;
  while (p < CodedTables::kParticles && kParticleCodes[p] != code) ++p;
  if (p == CodedTables::kParticles) throw engine::EngineStop({});
  const CodedTables::Particle& t = tables.particle[static_cast<std::size_t>(p)];
  const int n = std::min(t.points, CodedTables::kPoints);
  int result = 0;
  for (int j = 1; j <= std::min(t.orders, CodedTables::kOrders); ++j) {
    const std::size_t at = static_cast<std::size_t>(j - 1) * CodedTables::kPoints;
    float v = 0.0f;
    TERPC(t.grid.data(), &t.value[at], &t.slope[at], n, x, v);
    if (v > 0.0f)
      result = j;
    else if (j > 1)
      break;
  }
  return result;
}

}  // namespace reaction
