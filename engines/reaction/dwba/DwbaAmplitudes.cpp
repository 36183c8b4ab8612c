#include "engines/reaction/dwba/DwbaAmplitudes.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>

#include "engines/reaction/core/Coupling.h"
#include "engines/reaction/core/NumericUtils.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/optical/OpticalModel.h"
#include "engines/reaction/runtime/EngineStop.h"
#include "engines/reaction/runtime/FormatIO.h"

namespace reaction {

namespace {

using cd = std::complex<double>;

constexpr int kConsole = engine::kConsole;
constexpr int kAmplitudeIndexStop = 999;
constexpr double kHeavyDifference = 1.9;  // u: the tail-and-expansion form from here on
constexpr int kExpansionTerms = 8;
constexpr int kExpansionMaxL = 6;

double F(float v) { return static_cast<double>(v); }
std::size_t Z(long long v) { return static_cast<std::size_t>(v); }
bool Odd(int n) { return n % 2 != 0; }

[[noreturn]] void Interrupted(const std::string& line) {
  throw engine::EngineStop(
      {"", "", "", "", "     CALCULATIONS INTERRUPTED IN zmatrdw BECAUSE:", "     " + line});
}

// Transition types for which loadfm prepares the tables: the later builds prepare them
// for every type but transfer.
bool LoadsTables(const DwbaModuleRules& rules, int itype) {
  return itype != 4 && (rules.isovectorFromDepths || itype != 3);
}

// Types whose form factor is that of a collective excitation (type 1 and all but 2 to 4).
bool Collective(int itype) { return itype != 2 && itype != 3 && itype != 4; }

// Free radial solution u(r) of angular momentum L and wave number kappa (u ~ r^(L+1) at the
// origin) at the first points, from its power series.
double FreeStart(int L, double kappa, double r) {
  const double x = -(kappa * r) * (kappa * r) / 2.0;
  double term = 1.0, sum = 1.0;
  for (int n = 1; n <= 40 && std::fabs(term) > 1e-17 * std::fabs(sum); ++n) {
    term *= x / (n * (2.0 * L + 2.0 * n + 1.0));
    sum += term;
  }
  return std::pow(r, L + 1) * sum;
}

// u(r_j), j = 0..p, of the free solution on the step h by Numerov's method, from its
// series at the first two points, or from u(0) = 0, u(h) = h (fromUnitStep).
void FreeSolution(int L, double kappa, double h, int p, std::vector<double>& u,
                  bool fromUnitStep = false) {
  u.assign(Z(p) + 1, 0.0);
  const double c = h * h / 12.0;
  const auto f = [&](int j) {
    const double r = j * h;
    return L * (L + 1.0) / (r * r) - kappa * kappa;
  };
  if (fromUnitStep) {
    u[1] = h;
    // u(0) = 0: the origin's term drops out of the first step.
    if (p >= 2) u[2] = 2.0 * u[1] * (1.0 + 5.0 * c * f(1)) / (1.0 - c * f(2));
  } else {
    u[1] = FreeStart(L, kappa, h);
    if (p >= 2) u[2] = FreeStart(L, kappa, 2.0 * h);
  }
  for (int j = 2; j < p; ++j) {
    u[Z(j) + 1] = (2.0 * u[Z(j)] * (1.0 + 5.0 * c * f(j)) - u[Z(j) - 1] * (1.0 - c * f(j - 1))) /
                  (1.0 - c * f(j + 1));
  }
}

// Interior of a heavy transfer's form factor (points 1..p of step hx) expanded in the
// eight free solutions of L' = min(L, 6) whose derivatives vanish at p hx, each damped by
// exp(-c2 kappa^2).
void ExpandInFreeSolutions(double* Fre, int L, int p, double hx, double c2, bool fromUnitStep) {
  const int Lx = std::min(L, kExpansionMaxL);
  const auto& zeros = BesselDerivativeZeros()[Z(Lx)];
  std::vector<double> g(Z(p) + 1, 0.0), un;
  for (int j = 1; j <= p; ++j) {
    g[Z(j)] = Fre[j - 1];
    Fre[j - 1] = 0.0;
  }
  for (int m = 0; m < kExpansionTerms; ++m) {
    const double kappa = F(zeros[Z(m)]) / (p * hx);
    FreeSolution(Lx, kappa, hx, p, un, fromUnitStep);
    double overlap = 0.0, norm = 0.0;
    for (int j = 1; j <= p; ++j) {
      const double wt = j == p ? 0.5 : 1.0;
      overlap += wt * j * hx * g[Z(j)] * un[Z(j)];
      norm += wt * un[Z(j)] * un[Z(j)];
    }
    if (norm == 0.0) continue;
    const double coefficient = std::exp(-c2 * kappa * kappa) * overlap / norm;
    for (int j = 1; j <= p; ++j) Fre[j - 1] += coefficient * un[Z(j)] / (j * hx);
  }
}

// The later build's inward pass over the tail of a heavy transfer's form factor (points
// 1..N of step hx, F(i) at Fre[i - 1]): from the last point inward, u = r F and the
// local kappa^2 from second differences, each point beyond the first two multiplied by
// exp(c2 q) and given the second-order term, until |F| stops falling inward. Returns the
// number of interior points left to the expansion.
int LaterInwardPass(double* Fre, int L, int N, double hx, double c2) {
  const auto Fv = [&](int i) -> double& { return Fre[i - 1]; };
  const double LL = L * (L + 1.0);
  double rHi = (N + 1) * hx, rMid = N * hx, uHi = 0.0, qHi = 0.0;
  double uMid = rMid * Fv(N), qMid = -LL / rHi;
  int n = N;
  for (int i = 1;; ++i) {
    n = N - i;
    if (n <= 1) break;
    const double rLo = rMid - hx, uLo = rLo * Fv(n - 1);
    double qNew = -LL / (rMid * rMid);
    if (uHi != 0.0 && uMid != 0.0) {
      qNew += (uHi - 2.0 * uMid + uLo) / (uMid * hx * hx);
      Fv(n + 1) = Fv(n + 1) * std::exp(c2 * qMid) +
                  0.5 * c2 * c2 *
                      ((qHi * uHi - 2.0 * qMid * uMid + qNew * uLo) / (rMid * hx * hx) -
                       qMid * qMid * uMid / rMid);
    }
    if (std::fabs(Fv(n - 1)) < std::fabs(Fv(n))) break;
    rHi = rMid;
    qHi = qMid;
    uHi = uMid;
    rMid = rLo;
    qMid = qNew;
    uMid = uLo;
  }
  return n + 1;
}

}  // namespace

const std::array<std::array<float, 8>, 7>& BesselDerivativeZeros() {
  static const std::array<std::array<float, 8>, 7> kZeros = {{
      {0.0000f, 4.4934f, 7.7253f, 10.9041f, 14.0662f, 17.2208f, 20.3713f, 23.5195f},
      {2.0816f, 5.9404f, 9.2058f, 12.4044f, 15.5792f, 18.7426f, 21.8997f, 25.0528f},
      {3.3421f, 7.2899f, 10.6139f, 13.8461f, 17.0429f, 20.2219f, 23.3905f, 26.5526f},
      {4.5141f, 8.5838f, 11.9727f, 15.2445f, 18.4681f, 21.6666f, 24.8501f, 28.0239f},
      {5.6467f, 9.8404f, 13.2956f, 16.6093f, 19.8624f, 23.0828f, 26.2833f, 29.4706f},
      {6.7565f, 11.0702f, 14.5906f, 17.9472f, 21.2311f, 24.4748f, 27.6937f, 30.8960f},
      {7.8511f, 12.2793f, 15.8632f, 19.2627f, 22.5781f, 25.8461f, 29.0843f, 32.3025f},
  }};
  return kZeros;
}

DwbaWork::DwbaWork(int limit) : lezmatr(limit), V(Z(limit), 0.0) { Size(kPoints); }

void DwbaWork::Size(int NRA) {
  const std::size_t n = Z(std::max(NRA, kPoints));
  for (auto* v : {&Fre, &Fim, &Pa, &Qa, &K2a, &Pb, &Qb, &K2b, &kLocal})
    if (v->size() < n) v->resize(n, 0.0);
}

void zmatrdw(ReactionEngine& eng, OpticalWorkspace& ws, DwbaWork& w, int iprint, double E, int i,
             int k, int NLM, int NRA, double h, double Are, double Aim) {
  DwbaInput& d = eng.dwba;
  const LogFactorials& Fl = eng.faclog;
  const int MTI = w.twoJA1, NSI = w.twoSa1, NSF = w.twoSb1, MTF = w.twoJB1;
  const long long Nres = 2LL * NLM * MTI * NSI * NSF * MTF;
  w.Nres = Nres;
  if (Nres > w.lezmatr) {
    Interrupted("WORKSPACE FOR V-MATRIX IS ABSENT: Nres=" + engine::EditInteger(Nres, 6) +
                " > lezmatr=" + engine::EditInteger(w.lezmatr, 6));
  }
  std::fill(w.V.begin(), w.V.begin() + static_cast<std::ptrdiff_t>(Nres), 0.0);

  if (d.itype == 4) {
    // Single-particle transfer: spin 1/2 and the parity rule.
    int n = 0;
    for (int twoJ = std::abs(w.twoJA - w.twoJB); twoJ <= w.twoJA + w.twoJB; twoJ += 2) {
      for (int twoL = std::abs(twoJ - 1); twoL <= twoJ + 1; twoL += 2) {
        if (Odd((twoL + twoJ + 1) / 2) || n >= DwbaInput::kTransfers) continue;
        ++n;
        d.twoL[Z(n)] = twoL;
        d.twoJ[Z(n)] = twoJ;
        d.twoS[Z(n)] = 1;
      }
    }
    d.nmult = n;
  }

  w.Size(NRA);
  const WorkingSet& a = eng.sets.first;
  const WorkingSet& b = eng.sets.second;
  const SlotResults& ra = ws.slot[1];
  const SlotResults& rb = ws.slot[2];
  const std::size_t points = w.Fre.size();

  for (int e = 1; e <= d.nmult; ++e) {
    const int twoL = d.twoL[Z(e)], twoJ = d.twoJ[Z(e)], twoS = d.twoS[Z(e)];
    const int L = twoL / 2;
    const int Lp = d.itype == 1 && twoS != 0 ? twoJ / 2 : L;
    if (Odd((w.twoSa + w.twoSb + twoS) / 2) || Odd((twoL + twoJ + twoS) / 2)) {
      eng.rt.Write(kConsole, "(20X,'NOT INCLUDED  (2*SA,2*SB,2*S,2*L,2*J)=',5I3)",
                   {w.twoSa, w.twoSb, twoS, twoL, twoJ});
      return;
    }
    std::fill(w.Fre.begin(), w.Fre.begin() + static_cast<std::ptrdiff_t>(points), 0.0);
    std::fill(w.Fim.begin(), w.Fim.begin() + static_cast<std::ptrdiff_t>(points), 0.0);
    const DwbaModuleRules& rules = eng.profile.dwbaModule;
    if (LoadsTables(rules, d.itype)) {
      loadfm(eng, w.tables, iprint, Lp, i, E);
      if (d.iffang == 1 && Collective(d.itype)) {
        if (!rules.multipoleForType1Only || d.itype == 1) {
          const int n = std::min(NRA, FormFactorTables::kAngularPoints);
          for (int j = 0; j < n; ++j) {
            w.Fre[Z(j)] = w.tables.angular[2 * Z(j)];
            w.Fim[Z(j)] = w.tables.angular[2 * Z(j) + 1];
          }
        } else if (!w.warnedNoMultipole) {
          // Only type 1 takes the multipole result: say so once.
          w.warnedNoMultipole = true;
          eng.rt.Write(kConsole,
                       "(5X,'WARNING IN zmatrdw: IDWTYP=',I3,' WITH IFFMUL=1 GETS NO NUCLEAR "
                       "FORM FACTOR')",
                       {d.itype});
        }
      }
    }
    int kind = 0;
    DWRINT(eng, ws, w, iprint, kind, i, k, twoL, NLM, NRA, h);

    // The block is counted with Lp + 1 rows; the integrals fill L + 1 rows, so it is
    // laid out with the larger count and both ends are checked.
    const long long ibf = ws.ibg3 + static_cast<long long>(Lp + 1) * NSI * NSF * 2LL * NLM;
    if (ibf > ws.lnsp1) {
      Interrupted("WORKSPACE FOR U-MATRIX IS ABSENT: ibf=" + engine::EditInteger(ibf, 6) +
                  " > lnsp1=" + engine::EditInteger(ws.lnsp1, 6));
    }
    const long long rows = std::max(L, Lp) + 1;
    const long long block = rows * NLM;
    const long long end = ws.ibg3 - 1 + 2 * block * NSI * NSF;
    // The workspace keeps the size it was given for the run; rows beyond it stop the
    // same way.
    if (end > ws.lnsp1) {
      Interrupted("WORKSPACE FOR U-MATRIX IS ABSENT: ibf=" + engine::EditInteger(end + 1, 6) +
                  " > lnsp1=" + engine::EditInteger(ws.lnsp1, 6));
    }
    double* R = ws.w.data() + (ws.ibg3 - 1);
    // The slots' sub-blocks, taken after the workspace has its size.
    const SlotWaves wa{w.twoSa,        ra.h,           ra.k,           ra.eta,
                       ws.Block(1, 6), ws.Block(1, 7), ws.Block(1, 1), ws.Block(1, 5)};
    const SlotWaves wb{w.twoSb,        rb.h,           rb.k,           rb.eta,
                       ws.Block(2, 6), ws.Block(2, 7), ws.Block(2, 1), ws.Block(2, 5)};
    TransferState x = w.state;
    x.kind = kind;
    x.MA = F(a.targetMass);
    x.MB = F(b.targetMass);
    x.twoJA = w.twoJA;
    x.twoJB = w.twoJB;
    UnbindOptions options;
    options.rows = static_cast<int>(rows);
    options.stopTextsAlone = rules.stopTextsAlone;
    UNBIND(Fl, twoL, d.itype, k, NLM, NRA, wa, wb, w.Fre.data(), w.Fim.data(), R, x, options);

    const cd A = cd(Are, Aim) / (d.itype == 4 ? std::sqrt(twoS + 1.0) : 1.0);
    // The integral of (l_a, l_b) of a spin pair; 0 where the multipole L does not connect
    // them.
    const auto integral = [&](int ma, int mb, int la, int lb) {
      const int first = std::abs(lb - L);
      if (la < first || Odd(la - first) || la > std::min(lb + L, NLM - 1)) return cd(0.0, 0.0);
      const long long at = ((static_cast<long long>(ma - 1) * NSF + (mb - 1)) * block +
                            static_cast<long long>((la - first) / 2) * NLM + lb);
      return cd(R[2 * at], R[2 * at + 1]);
    };

    for (int ma = 1; ma <= NSI; ++ma) {
      const int sa2 = 2 * (ma - 1) - w.twoSa;  // doubled projectile coupling sigma_a
      for (int mb = 1; mb <= NSF; ++mb) {
        const int sb2 = 2 * (mb - 1) - w.twoSb;
        for (int lb = 0; lb < NLM; ++lb) {
          const int jb2 = 2 * lb + sb2;
          if (jb2 < 0 || std::abs(2 * lb - w.twoSb) > jb2) continue;
          // The integrals carry the orbital transfer L: its l_a of the right parity.
          for (int la = std::abs(lb - L); la <= std::min(lb + L, NLM - 1); la += 2) {
            const int ja2 = 2 * la + sa2;
            if (ja2 < 0 || std::abs(2 * la - w.twoSa) > ja2 || std::abs(jb2 - twoJ) > ja2) continue;
            const double sign = Odd((la + lb - L) / 2) ? 1.0 : -1.0;
            const double G =
                sign *
                std::sqrt((2.0 * la + 1.0) * (twoS + 1.0) * (2.0 * L + 1.0) * (jb2 + 1.0) *
                          (twoJ + 1.0)) *
                NINEJ(Fl, 2 * lb, w.twoSb, jb2, twoL, twoS, twoJ, 2 * la, w.twoSa, ja2);
            if (G == 0.0) continue;
            const cd Rv = A * G * integral(ma, mb, la, lb);
            for (int mua = w.twoSa; mua >= -w.twoSa; mua -= 2) {
              const double C1 = CLEBG(Fl, 2 * la, w.twoSa, ja2, 0, mua, mua);
              if (C1 == 0.0) continue;
              for (int MB = w.twoJB; MB >= -w.twoJB; MB -= 2) {
                for (int MA = w.twoJA; MA >= -w.twoJA; MA -= 2) {
                  const int M = MB - MA;
                  if (std::abs(M) > twoJ) continue;
                  const double C2 = CLEBG(Fl, w.twoJA, twoJ, w.twoJB, MA, M, MB);
                  if (C1 * C2 == 0.0 || std::abs(mua - M) > jb2) continue;
                  const double C3 = CLEBG(Fl, jb2, twoJ, ja2, mua - M, M, mua);
                  const double C123 = C1 * C2 * C3;
                  if (C123 == 0.0) continue;
                  for (int mub = w.twoSb; mub >= -w.twoSb; mub -= 2) {
                    const int ml = mua - M - mub;
                    if (std::abs(ml) / 2 > lb) continue;
                    const double C4 = CLEBG(Fl, 2 * lb, w.twoSb, jb2, ml, mub, mua - M);
                    const double c = C123 * C4;
                    if (c == 0.0) continue;
                    const long long iMA = (w.twoJA - MA) / 2, iMua = (w.twoSa - mua) / 2,
                                    iMub = (w.twoSb - mub) / 2, iMB = (w.twoJB - MB) / 2;
                    const long long at =
                        2 * (lb + static_cast<long long>(NLM) *
                                      (iMA + MTI * (iMua + NSI * (iMub + NSF * iMB))));
                    if (at < 0 || at + 1 >= Nres) throw engine::EngineStop({}, kAmplitudeIndexStop);
                    w.V[Z(at)] += c * Rv.real();
                    w.V[Z(at) + 1] += c * Rv.imag();
                  }
                }
              }
            }
          }
        }
      }
    }
  }
}

void DWRINT(ReactionEngine& eng, OpticalWorkspace& ws, DwbaWork& w, int /*iprint*/, int& kind,
            int i, int k, int L2, int /*NLM*/, int NRA, double /*h*/) {
  const DwbaInput& d = eng.dwba;
  const DwbaLevel& level = d.levels[Z(std::clamp(i, 0, DwbaInput::kLevels))];
  const double T1 = F(level.T[1]), T2 = F(level.T[2]), T3 = F(level.T[3]);
  const WorkingSet& a = eng.sets.first;
  const WorkingSet& b = eng.sets.second;
  double* Fre = w.Fre.data();
  double* Fim = w.Fim.data();
  // Columns of the collective tables are d.NRA values long.
  const auto column = [&](int c, int j) { return w.tables.nuclear[Z((c - 1) * d.NRA + j)]; };
  const bool haveState = k >= 1 && k <= DwbaInput::kStates;
  kind = 0;
  w.state = TransferState();
  w.mux = 0.0;
  std::fill(w.kLocal.begin(), w.kLocal.end(), 0.0);

  switch (d.itype) {
    case 2:
      for (int j = 0; j < NRA; ++j) {
        Fre[j] = column(1, j);
        Fim[j] = column(2, j);
      }
      break;
    case 3:
      break;
    case 4: {
      const ParticleHoleState& s = d.states[Z(haveState ? k : 0)];
      kind = s.status;
      const StateRecord& rec = s.record;
      TransferState& x = w.state;
      x.kind = kind;
      x.hx = s.step;
      x.k2x = rec[5];
      x.kx = rec[9];
      x.etax = rec[8];
      x.C5 = cd(rec[11], rec[12]);
      x.C6 = cd(rec[13], rec[14]);
      w.mux = rec[3];
      const int n = std::min(NRA, ParticleHoleState::kTable);
      for (int j = 0; j < n; ++j) Fre[j] = s.wave[Z(j)];
      if ((kind == 2 || kind == 4) && a.projectileMass < b.projectileMass) {
        throw engine::EngineStop(
            {"", "", "", "     STOP IN [DWRINT] BECAUSE UNBOUND STATE NEEDS MA >= MB"});
      }
      break;
    }
    default:
      if (d.iffang != 1) {
        for (int j = 0; j < NRA; ++j) {
          Fre[j] = T2 * column(1, j);
          Fim[j] = T2 * column(2, j);
        }
        if (T3 != 0.0) {
          for (int j = 0; j < NRA; ++j) {
            Fre[j] += T3 * column(3, j);
            Fim[j] += T3 * column(4, j);
          }
        }
        if (a.projectileZ != 0 && T1 != 0.0 && d.icoul != 0 && ws.slot[1].eta != 0.0) {
          for (int j = 0; j < NRA; ++j) Fre[j] += w.tables.coulomb[Z(j)];
        }
      }
      break;
  }

  const double fnrng = F(d.params[4]);
  const double pnla = F(d.params[1]), pnlb = F(d.params[2]);
  if (fnrng == 0.0 && pnla == 0.0 && pnlb == 0.0) return;

  // Local energies of both channels from their potentials on the mesh.
  const double cut = 100.0 * SAFEMIN();
  const auto fill = [&](int slot, std::vector<double>& P, std::vector<double>& Q,
                        std::vector<double>& K2) {
    const SlotResults& r = ws.slot[slot];
    const double* V = ws.Block(slot, 8);
    const int N = r.NRA;
    const double c = r.twoMuOverHbar2;
    const auto clean = [cut](double v) { return std::fabs(v) < cut ? 0.0 : v; };
    for (int j = 0; j < std::min(N, NRA); ++j) {
      const double v1 = V[j], v3 = V[2 * N + j], v4 = V[3 * N + j], v5 = V[4 * N + j],
                   v6 = V[5 * N + j];
      P[Z(j)] = clean(-c * (v1 + v5));
      Q[Z(j)] = clean(-c * (v3 + v4));
      K2[Z(j)] = clean(c * r.Ecm + P[Z(j)] - v6);
    }
  };
  fill(1, w.Pa, w.Qa, w.K2a);
  fill(2, w.Pb, w.Qb, w.K2b);

  if (fnrng != 0.0) {
    if (haveState) {
      const ParticleHoleState& s = d.states[Z(k)];
      std::copy(s.kLocal.begin(), s.kLocal.end(), w.kLocal.begin());
      if (d.itype != 4) {
        w.mux = s.record[3];
        w.state.hx = s.step;
      }
    }
    DWRSUB(eng, w, L2 / 2, fnrng, NRA);
  }
  // Non-locality factors exp(-(P + iQ) beta^2 / 8) of both channels.
  const auto perey = [&](double beta, const std::vector<double>& P, const std::vector<double>& Q) {
    if (beta == 0.0) return;
    const double b8 = beta * beta / 8.0;
    for (int j = 0; j < NRA; ++j) {
      const cd f = cd(Fre[j], Fim[j]) * std::exp(-cd(P[Z(j)], Q[Z(j)]) * b8);
      Fre[j] = f.real();
      Fim[j] = f.imag();
    }
  };
  perey(pnla, w.Pa, w.Qa);
  perey(pnlb, w.Pb, w.Qb);
}

void DWRSUB(const ReactionEngine& eng, DwbaWork& w, int L, double fnrng, int NRA) {
  const WorkingSet& a = eng.sets.first;
  const WorkingSet& b = eng.sets.second;
  if (a.projectileMass == b.projectileMass) return;
  // Channel 1 carries the heavier projectile.
  const bool aHeavy = a.projectileMass > b.projectileMass;
  const WorkingSet& s1 = aHeavy ? a : b;
  const WorkingSet& s2 = aHeavy ? b : a;
  const double mBig = F(s1.projectileMass), mSmall = F(s2.projectileMass);
  const double mu1 = F(s1.projectileMass) * F(s1.massFraction);
  const double mu2 = F(s2.projectileMass) * F(s2.massFraction);
  const double M1 = F(s1.targetMass), M2 = F(s2.targetMass);
  const std::vector<double>& K1 = aHeavy ? w.K2a : w.K2b;
  const std::vector<double>& K2 = aHeavy ? w.K2b : w.K2a;
  const std::vector<double>& Q1 = aHeavy ? w.Qa : w.Qb;
  const std::vector<double>& Q2 = aHeavy ? w.Qb : w.Qa;
  const double c1 = fnrng * fnrng * (mSmall / mBig) * (mBig - mSmall);
  const double c2 = fnrng * fnrng * (mSmall / mBig) * (M1 / M2);
  double* Fre = w.Fre.data();
  double* Fim = w.Fim.data();
  const auto Dre = [&](int j) { return c1 * (K2[Z(j)] / mu2 - K1[Z(j)] / mu1); };
  const auto Dim = [&](int j) { return c1 * (Q2[Z(j)] / mu2 - Q1[Z(j)] / mu1); };
  // The state's term; no state (reduced mass 0) adds nothing.
  const auto stateTerm = [&](int j) { return w.mux != 0.0 ? c1 * w.kLocal[Z(j)] / w.mux : 0.0; };

  if (mBig - mSmall < kHeavyDifference) {
    if (fnrng > 0.0) {
      for (int j = 0; j < NRA; ++j) {
        const cd f = cd(Fre[j], Fim[j]) / cd(1.0 + stateTerm(j) + Dre(j), Dim(j));
        Fre[j] = f.real();
        Fim[j] = f.imag();
      }
      return;
    }
    for (int j = 0; j < NRA; ++j) {
      const double f = std::exp(-stateTerm(j));
      Fre[j] *= f;
      Fim[j] *= f;
    }
  } else if (NRA >= 2 && eng.profile.dwbaModule.laterFiniteRange) {
    const double hx = w.state.hx > 0.0 ? w.state.hx : F(eng.dwba.step());
    const int p = LaterInwardPass(Fre, L, NRA, hx, c2);
    ExpandInFreeSolutions(Fre, L, p, hx, c2, true);
  } else if (NRA >= 2) {
    const double hx = w.state.hx > 0.0 ? w.state.hx : F(eng.dwba.step());
    const int n = NRA;
    const double LL = L * (L + 1.0);
    // u = r F and the local kappa^2 from second differences, from the uncorrected values.
    std::vector<double> u(Z(n) + 2, 0.0), k2(Z(n) + 2, 0.0), uk(Z(n) + 2, 0.0);
    for (int j = 1; j <= n; ++j) u[Z(j)] = j * hx * Fre[j - 1];
    for (int j = 1; j <= n; ++j) {
      const double r = j * hx;
      k2[Z(j)] = -LL / (r * r);
      if (j < n && u[Z(j)] != 0.0)
        k2[Z(j)] += (u[Z(j) + 1] - 2.0 * u[Z(j)] + u[Z(j) - 1]) / (hx * hx * u[Z(j)]);
      uk[Z(j)] = u[Z(j)] * k2[Z(j)];
    }
    // The tail ends where |F| stops growing inward: p - 1 is the outermost maximum.
    int p = 2;
    for (int j = n; j >= 3; --j) {
      if (std::fabs(Fre[j - 3]) < std::fabs(Fre[j - 2])) {
        p = j;
        break;
      }
    }
    for (int j = n - 1; j > p; --j) {
      const double r = j * hx;
      const double D2 = uk[Z(j) + 1] - 2.0 * uk[Z(j)] + uk[Z(j) - 1];
      Fre[j - 1] = Fre[j - 1] * std::exp(c2 * k2[Z(j)]) +
                   0.5 * c2 * c2 * (D2 / (r * hx * hx) - k2[Z(j)] * k2[Z(j)] * u[Z(j)] / r);
    }
    // Interior: the expansion in free solutions with the range factor exp(-c2 kappa^2).
    ExpandInFreeSolutions(Fre, L, p, hx, c2, false);
  }
  for (int j = 0; j < NRA; ++j) {
    const cd f = cd(Fre[j], Fim[j]) * std::exp(cd(-Dre(j), -Dim(j)));
    Fre[j] = f.real();
    Fim[j] = f.imag();
  }
}

}  // namespace reaction
