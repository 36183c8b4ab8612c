#include "engines/reaction/dwba/SingleParticle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engines/reaction/core/BuiltinPotentials.h"
#include "engines/reaction/core/ChannelKinematics.h"
#include "engines/reaction/core/Channels.h"
#include "engines/reaction/core/CoulombFunctions.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/runtime/EngineStop.h"
#include "engines/reaction/runtime/RunTime.h"

namespace reaction {

namespace {

constexpr int kPasses = 32;
constexpr int kCoulombWaves = 20;  // partial waves of the Coulomb scratch tables

// The constants of the search and the main program's constants (the channel kinematics
// use slightly different ones); a build may hold them as 32-bit reals.
struct Constants {
  explicit Constants(bool single)
      : hbarc(R(197.327, single)),
        amu(R(931.495, single)),
        e2(hbarc / R(137.036, single)),
        start(R(1e-15, single)),
        bracket(R(1e20, single)),
        delta(R(0.01, single)),
        depthBound(R(0.225, single)),
        damping(R(0.707, single)),
        tolerance(R(1e-4, single)),
        mismatch(R(0.001, single)),
        startPoints(R(3.3, single)),
        newtonBound(R(0.3, single)) {}
  static double R(double v, bool single) {
    return single ? static_cast<double>(static_cast<float>(v)) : v;
  }
  double hbarc, amu, e2;  // MeV fm, MeV, MeV fm
  double start, bracket;
  double delta;  // relative step of the k^2 derivative
  double depthBound, damping, tolerance, mismatch, startPoints, newtonBound;
};

[[noreturn]] void Stop(const std::string& text) { throw engine::EngineStop({"", "", text}); }

// G_l and F_l at two radii (Coulomb scratch of up to 20 partial waves).
struct CoulombPair {
  double G1 = 0, G2 = 0, F1 = 0, F2 = 0;
};

// COULF2 in the build's form; keeps the largest cut of its asymptotic series.
struct CoulombCalls {
  bool later = false;
  double cut = 0, rho = 0, eta = 0;  // |f/Sf| left by the worst cut and where it was
  CoulombPair operator()(double rho1, double rho2, double eta1, int l, double step) {
    std::array<double, kCoulombWaves> f1{}, f2{}, g1{}, g2{}, sigma{};
    const int lm = std::max(l + 1, 3);
    const double c = COULF2(rho1, rho2, eta1, lm, step, f1.data(), f2.data(), g1.data(), g2.data(),
                            sigma.data(), later);
    if (c > cut) {
      cut = c;
      rho = rho1;
      eta = eta1;
    }
    const auto L = static_cast<std::size_t>(l);
    return {g1[L], g2[L], f1[L], f2[L]};
  }
};

// One pass of the search: both solutions and their sums at the current V and k^2.
struct Pass {
  int m = 0;                             // matching point
  double inM = 0, inM1 = 0;              // inward solution at m and m + 1
  double outM = 0, outM1 = 0;            // outward solution at m and m + 1
  double sumIn = 0, sumInV = 0;          // inward sums of u^2 and u^2 x depth part
  double sumOut = 0, sumOutV = 0;        // outward sums
  int nodes = 0;                         // counted nodes
  int outerNodes = 0;                    // of them, those of the inward solution
  double G = 0, F = 0, absG = 1, X = 0;  // resonance: Coulomb values at nh, surface term
};

class Search {
 public:
  Search(SingleParticleWork& w, double h, int n, double l, int fisw, double startPoints, bool later)
      : w_(w),
        h_(h),
        n_(n),
        l_(static_cast<int>(l)),
        ll_(l * (l + 1.0)),
        fisw_(fisw),
        startPoints_(startPoints),
        later_(later) {}

  double P1(int i) const { return i <= n_ ? w_.pot[Z(2 * i - 2)] : 0.0; }
  double P0(int i) const { return w_.pot[Z(2 * std::min(i, n_) - 1)]; }
  double Q(int i, double V) const {
    const double r = i * h_;
    return P0(i) + V * P1(i) - ll_ / (r * r);
  }
  double W(int i, double V) const { return 1.0 + h_ * h_ / 12.0 * Q(i, V); }
  double& u(int i) { return w_.wave[Z(i - 1)]; }
  static std::size_t Z(int i) { return static_cast<std::size_t>(i); }
  bool box() const { return fisw_ == kBoxDepth || fisw_ == kBoxEnergy; }

  // Inward solution from beyond the mesh (or from the box wall) down to the matching
  // point; its start values come from the caller.
  void Inward(Pass& p, double V, double RM, int top, double expectedN, double rmax) {
    const double fRM = box() ? Q(n_ - 1, V) : P0(n_) - ll_ / (RM * RM);
    for (int attempt = 0; attempt < 2; ++attempt) {
      int counter = fRM < 0.0 ? 1 : 0;
      bool negative = fRM < 0.0;
      int stop = 0;
      for (int i = top; i >= 2; --i) {
        u(i - 1) = ((12.0 - 10.0 * W(i, V)) * u(i) - W(i + 1, V) * u(i + 1)) / W(i - 1, V);
        const bool neg = Q(i - 1, V) < 0.0;
        if (neg != negative) {
          ++counter;
          negative = neg;
        }
        if (counter >= 2 || (attempt == 1 && std::fabs(u(i)) > std::fabs(u(i - 1)))) {
          stop = i - 1;
          break;
        }
      }
      if (stop != 0) {
        p.m = stop;
        break;
      }
      if (attempt == 1) p.m = static_cast<int>(rmax / h_) + 1;
    }
    p.m = std::clamp(p.m, 1, n_ - 1);
    p.inM = u(p.m);
    p.inM1 = u(p.m + 1);
    p.sumIn = -0.5 * expectedN * expectedN;
    p.sumInV = 0.0;
    for (int i = p.m + 1; i <= n_; ++i) {
      p.sumIn += u(i) * u(i);
      p.sumInV += u(i) * u(i) * P1(i + 1);
    }
    p.nodes = 0;
    if (box()) {
      for (int i = p.m + 1; i < n_; ++i)
        if (u(i) * u(i + 1) < 0.0) ++p.nodes;
      if (p.inM * p.inM1 < 0.0 && p.inM / (p.inM - p.inM1) > 0.5) ++p.nodes;
    }
    p.outerNodes = p.nodes;
  }

  // The later build's inward sweep from the first new point `top` down to the matching
  // point: the two start points weighted with the fixed part of the last mesh point, the
  // turning-point count starting from there, a rerun stopping where the solution no
  // longer grows, and the sums and the outer nodes gathered along the sweep. c0 is the
  // value expected at the last point (the half weight of the sums).
  void InwardLater(Pass& p, double V, double Rout, int top, double c0, double rmax) {
    const double q0 = P0(n_) - ll_ / (Rout * Rout);
    const int firstStart = top + 1;
    const auto w = [&](int i) {
      if (i < firstStart) return W(i, V);
      const double r = i * h_;
      return 1.0 + h_ * h_ / 12.0 * (P0(n_) - ll_ / (r * r));
    };
    for (int attempt = 0; attempt < 2; ++attempt) {
      int turning = q0 < 0.0 ? 1 : 0;
      bool negative = q0 < 0.0;
      int stop = 0, outer = 0;
      p.sumIn = -0.5 * c0 * c0;
      p.sumInV = 0.0;
      for (int j = top; j >= 1; --j) {
        u(j) = ((12.0 - 10.0 * w(j + 1)) * u(j + 1) - w(j + 2) * u(j + 2)) / w(j);
        if (u(j + 1) * u(j + 2) < 0.0) ++outer;
        const bool neg = Q(j, V) < 0.0;
        if (neg != negative) {
          ++turning;
          negative = neg;
        }
        if (turning >= 2 || (attempt == 1 && u(j) < u(j + 1))) {
          stop = j;
          break;
        }
        p.sumIn += u(j) * u(j);
        p.sumInV += u(j) * u(j) * P1(j + 1);
      }
      p.outerNodes = box() ? outer : 0;
      if (stop != 0) {
        p.m = stop;
        break;
      }
      // Neither sweep stopped: the fallback radius, the sums of the whole sweep.
      if (attempt == 1) p.m = static_cast<int>(rmax / h_) + 1;
    }
    p.m = std::clamp(p.m, 1, n_ - 1);
    p.inM = u(p.m);
    p.inM1 = u(p.m + 1);
    p.nodes = p.outerNodes;
  }

  // Outward solution from the origin to m + 1, stored into the wave table when asked.
  void Outward(Pass& p, double V, bool store) {
    const int first = static_cast<int>(l_ / startPoints_ + 2.0);
    double prev = 0, cur = 0;
    p.sumOut = p.sumOutV = 0.0;
    int nodes = 0;
    for (int i = 1; i <= p.m + 1; ++i) {
      double next;
      if (i <= first) {
        next = std::pow(i * h_, l_ + 1);
      } else {
        next = ((12.0 - 10.0 * W(i - 1, V)) * cur - W(i - 2, V) * prev) / W(i, V);
      }
      if (i >= 2 && cur * next < 0.0) {
        // A zero in the outer half of the last interval is not counted.
        const bool beyondMid =
            i == p.m + 1 && (later_ ? next * (cur + next) / 2.0 < 0.0 : cur / (cur - next) > 0.5);
        if (!beyondMid) ++nodes;
      }
      if (i <= p.m) {
        p.sumOut += next * next;
        p.sumOutV += next * next * P1(i + 1);
      }
      prev = cur;
      cur = next;
      if (i == p.m) p.outM = next;
      if (store) u(i) = next;
    }
    p.outM1 = cur;
    p.nodes += nodes;
  }

 private:
  SingleParticleWork& w_;
  double h_;
  int n_;
  int l_;
  double ll_;
  int fisw_;
  double startPoints_;
  bool later_;
};

void WriteWidth(engine::RunTime& rt, double width, double volume, double surface) {
  const double x = std::log10(width);
  const int exponent = static_cast<int>(x - 1.0);
  const double mantissa = std::pow(10.0, x - exponent);
  rt.Write(engine::kConsole,
           "('0SINGLE PARTICLE WIDTH =',F7.4,'E',I3,'  MEV     ','VOLUME TERM =',1P,E12.4,5X,"
           "'SURFACE TERM =',1P,E12.4)",
           {mantissa, exponent, volume, surface});
}

}  // namespace

void BSSRCH(engine::RunTime& rt, SingleParticleWork& work, double h, double& rmax, double nodes,
            double l, int n, double& k, double& eta, double& V, double& E, double& k2, int FISW,
            int& iflag, double* tail, const SingleParticleOptions& options, SearchTrace* trace) {
  iflag = 0;
  if (trace) trace->passes.clear();
  n %= 2048;
  if (n > options.maxPoints) {
    Stop("Stop in BSSRCH because n=" + std::to_string(n) + " > " +
         std::to_string(options.maxPoints));
  }
  const Constants K(options.singlePrecisionConstants);
  const bool lines = options.consoleLines;
  const bool later = options.laterForm;
  const char* illegal = options.optionErrorAfterBlankLine
                            ? "(/,'FISW parameter is out of range or is illegal')"
                            : "('FISW parameter is out of range or is illegal')";
  if (n < 4) Stop("Stop in BSSRCH because n=" + std::to_string(n) + " < 4");
  const bool legal = FISW >= 0 && FISW <= 4;
  // FISW 2 needs a positive energy; FISW 0 to 2 cannot start at an energy of exactly 0.
  if (!legal || (FISW <= kNoSearch && k2 == 0.0) || (FISW == kNoSearch && k2 < 0.0)) {
    rt.Write(engine::kConsole, illegal, {});
    iflag = 1;
    return;
  }
  const int L = static_cast<int>(l);
  const bool box = FISW == kBoxDepth || FISW == kBoxEnergy;
  const bool depthSearch = FISW == kSearchDepth || FISW == kBoxDepth;
  const double dV = K.depthBound * V;
  double d = 1.0;
  double Dp = K.bracket, Dm = -K.bracket, Xp = 0, Xm = 0;
  bool haveP = false, haveM = false;
  Search s(work, h, n, l, FISW, K.startPoints, later);
  CoulombCalls coulomb{later};
  Pass p;
  bool final = FISW == kNoSearch;
  double RM = 0;
  // One console line for a search whose Coulomb functions came from a cut series.
  const auto warnCut = [&] {
    if (!options.coulombSeriesWarning || coulomb.cut == 0.0) return;
    char text[160];
    std::snprintf(text, sizeof text,
                  "Warning: asymptotic Coulomb series cut at 25 terms, |f/Sf| = %.1E (rho = %g, "
                  "eta = %g)",
                  coulomb.cut, coulomb.rho, coulomb.eta);
    rt.Console() << text << '\n';
  };
  const auto record = [&](double D, bool converged) {
    if (!trace) return;
    trace->passes.push_back({V, E, D, p.m, p.nodes, p.outerNodes, converged});
  };

  for (int pass = 1;; ++pass) {
    RM = (n + 1) * h;
    double expectedN = 0.0;
    if (FISW == kNoSearch) {
      const CoulombPair c = coulomb(k * (n - 1) * h, k * n * h, eta, L, h);
      tail[2] = c.G2;
      tail[3] = c.F2;
      p.G = c.G2;
      p.F = c.F2;
      p.m = n - 1;
      p.nodes = 0;
      s.Outward(p, V, true);
      record(0.0, false);
      // u = C F + S G at the last two points.
      const double det = c.F1 * c.G2 - c.F2 * c.G1;
      const double C = (p.outM * c.G2 - p.outM1 * c.G1) / det;
      const double S = (c.F1 * p.outM1 - c.F2 * p.outM) / det;
      const double A = std::sqrt(C * C + S * S);
      const double cosd = C / A, sind = S / A;
      if (lines) rt.Write(engine::kConsole, "(21X,'COSD =',F9.4,'   SIND =',F9.4)", {cosd, sind});
      tail[0] = sind * cosd;
      tail[1] = sind * sind;
      const double P = k * A;
      for (int i = 1; i <= n; ++i) s.u(i) /= P * i * h;
      warnCut();
      return;
    }
    const bool resonance = k2 > 0.0 && !box;
    int top;
    if (box) {
      s.u(n) = 0.0;
      s.u(n - 1) = K.start;
      RM = (n - 1) * h;
      top = later ? n - 2 : n - 1;
    } else if (!resonance) {
      s.u(n + 2) = K.start;
      s.u(n + 1) = K.start * std::exp(eta * std::log(1.0 + h / RM) + k * h);
      expectedN = s.u(n + 1) * s.u(n + 1) / s.u(n + 2);
      top = later ? n : n + 1;
    } else {
      const double nh = n * h;
      const CoulombPair c = coulomb(k * (n - 1) * h, k * nh, eta, L, h);
      p.absG = std::fabs(c.G2);
      p.G = c.G2 / p.absG;
      p.F = c.F2 / p.absG;
      double Lk[2];
      for (int side = 0; side < 2; ++side) {
        const double kp = k * (side == 0 ? 1.0 + K.delta / 2 : 1.0 - K.delta / 2);
        const double etap = eta * k / kp;
        const CoulombPair a =
            coulomb(kp * nh * (1.0 - K.delta / 2), kp * nh * (1.0 + K.delta / 2), etap, L, h);
        Lk[side] = 2.0 * (a.G2 - a.G1) / ((a.G1 + a.G2) * nh * K.delta);
      }
      p.X = (Lk[0] - Lk[1]) / (2.0 * K.delta * k2);
      const CoulombPair b = coulomb(k * (n + 1) * h, k * (n + 2) * h, eta, L, h);
      s.u(n + 1) = b.G1 / p.absG;
      s.u(n + 2) = b.G2 / p.absG;
      expectedN = p.G;
      top = later ? n : n + 1;
    }
    if (later) {
      s.InwardLater(p, V, RM, top, expectedN, rmax);
    } else {
      s.Inward(p, V, RM, top, expectedN, rmax);
    }
    const double inM = p.inM, inM1 = p.inM1;
    s.Outward(p, V, final);
    if (final) {
      // The outward pass overwrote the inward values at m and m + 1.
      p.inM = inM;
      p.inM1 = inM1;
      record(0.0, false);
      break;
    }
    const int dN = static_cast<int>(nodes) - p.nodes;
    const double uin = (p.inM + p.inM1) / 2.0, uout = (p.outM + p.outM1) / 2.0;
    const double D = (p.outM * p.inM1 - p.outM1 * p.inM) / (h * uin * uout);
    const double T = p.sumIn / (p.inM1 * p.inM1) + p.sumOut / (p.outM1 * p.outM1);
    // The last pass still adjusts; the final one gives the function.
    if (pass >= kPasses) {
      if (lines) {
        rt.Write(engine::kConsole, "('0BOUND STATE SEARCH FAILS IN',I3,' ITERATIONS ')", {kPasses});
      }
      iflag = 1;
      final = true;
    }
    // The later build damps the steps from the 14th and the 20th pass on, the first
    // build from the pass after them.
    if (later && (pass == 14 || pass == 20)) d *= K.damping;
    rmax = (p.m + 0.5) * h;
    const double RQ = box && k2 > 0.0 ? RM : 1.5 * rmax;
    const double Q = std::fabs((3.0 * (nodes + 1.0) + l) / (RQ * RQ * k2));
    double& X = depthSearch ? V : E;  // the searched quantity
    double t;
    if (dN != 0) {
      t = 1.625 * Q * d * dN;
      if (depthSearch) {
        t = std::clamp(t, -std::fabs(dV / V), 1.0);
      } else {
        t *= E < 0.0 ? -1.0 : 1.0;
      }
    } else {
      if (D > 0.0) {
        if (D < Dp) Dp = D, Xp = X, haveP = true;
      } else if (D > Dm) {
        Dm = D, Xm = X, haveM = true;
      }
      if (haveP && haveM) {
        t = (Dp * Xm - Dm * Xp) / (Dp - Dm) / X - 1.0;
      } else if (depthSearch) {
        t = -D / (h * V * (p.sumOutV / (uout * uout) + p.sumInV / (uin * uin)));
        t = std::clamp(t, -K.newtonBound, K.newtonBound);
      } else {
        t = std::clamp(-d * D / (h * k2 * T), -Q, Q);
      }
    }
    const double tolerance = depthSearch ? K.tolerance : Q * K.tolerance;
    // The later build's test does not ask for the right node count.
    const bool converged =
        (later || dN == 0) && std::fabs(D) < K.mismatch && std::fabs(t) < tolerance;
    record(D, converged);
    X *= 1.0 + t;
    if (!depthSearch) {
      const double k2new = k2 * (1.0 + t);
      const double shift = k2new - k2;
      for (int i = 1; i <= n; ++i) work.pot[static_cast<std::size_t>(2 * i - 1)] += shift;
      k2 = k2new;
      k *= std::sqrt(std::fabs(1.0 + t));
      eta /= std::sqrt(std::fabs(1.0 + t));
    }
    if (converged) final = true;
    if (!later && (pass == 14 || pass == 20)) d *= K.damping;
  }

  const double hT = h * (p.sumIn / (p.inM1 * p.inM1) + p.sumOut / (p.outM1 * p.outM1));
  double Pout, Pin;
  if (k2 == 0.0 && !box) {
    rt.Write(engine::kConsole, illegal, {});
    iflag = 1;
    return;
  }
  if (k2 < 0.0 || box) {
    Pout = std::sqrt(hT) * p.outM1;
    Pin = std::sqrt(hT) * p.inM1;
  } else {
    const double VI = p.inM1 * p.inM1 * hT;
    double width = 2.0 * E / (k * (VI + p.X));
    if (width < 0.0) {
      if (lines) rt.Write(engine::kConsole, "('0WARNING, WIDTH IS NEGATIVE  ',50('*'))", {});
      width = -width;
    }
    const double G2 = p.absG * p.absG;
    if (lines) WriteWidth(rt, width / G2, G2 * VI, G2 * p.X);
    const double N = std::sqrt(std::fabs(VI + p.X));
    Pout = N * p.outM1 / p.inM1;
    Pin = N;
    tail[0] = 0.0;
    tail[1] = 1.0;
    tail[2] = p.G;
    tail[3] = p.F;
  }
  for (int i = 1; i <= n; ++i) s.u(i) /= (i <= p.m + 1 ? Pout : Pin) * i * h;
  warnCut();
}

const PotentialBlock& StatePotential(ReactionEngine& eng, int iza2, int iza1, int npot, int n,
                                     double step) {
  projtarg(eng, npot, 0, 0, 0, 0, 0, n, iza1, iza2, static_cast<float>(step));
  eng.channel.radiusScale = eng.sets.first.targetCubeRoot;
  BINDEN(eng, npot, 0, 0, 0, 0, iza1, iza2);
  if (eng.profile.strategies.opticalPotential) {
    eng.profile.strategies.opticalPotential(eng, 0.0f);
  } else {
    OPTSET(eng, 0.0f);
  }
  return eng.potential;
}

int SPWAVE(ReactionEngine& eng, int fisw, double EB, double step, int iza2, int iza1, int npot,
           int Nb, int Lb, int twoJb, int& n, double* kLocal, double* wave, StateRecord& record,
           int& kind, double pnlx, int state) {
  if (EB > 0.0 && n % 2 != 0) ++n;
  const SingleParticleOptions& options = eng.profile.singleParticle;
  if (n > options.maxPoints) {
    Stop("Stop in SPWAVE because n=" + std::to_string(n) + " > " +
         std::to_string(options.maxPoints));
  }
  if (n < 4) Stop("Stop in SPWAVE because n=" + std::to_string(n) + " < 4");
  if (EB > 0.0 && Lb >= kCoulombWaves) {
    Stop("Stop in SPWAVE because l=" + std::to_string(Lb) + " > " +
         std::to_string(kCoulombWaves - 1));
  }
  std::fill(wave, wave + 2 * static_cast<std::ptrdiff_t>(n), 0.0);
  record = StateRecord();
  kind = EB > 0.0 ? 2 : 0;

  const PotentialBlock& pb = StatePotential(eng, iza2, iza1, npot, n, step);
  const WorkingSet& set = eng.sets.first;
  if (!(pb.avv > 0.0f)) {
    char text[96];
    std::snprintf(text, sizeof text, "Stop in SPWAVE because avv=%g <= 0",
                  static_cast<double>(pb.avv));
    Stop(text);
  }

  const double mp = set.projectileMass, mc = set.targetMass;
  const double A13 = set.targetCubeRoot;
  const double mu = mp * mc / (mp + mc);
  const Constants K(options.singlePrecisionConstants);
  const double c = 2.0 * mu * K.amu / (K.hbarc * K.hbarc);
  double k2 = c * EB;
  double k = std::sqrt(std::fabs(k2));
  const double C = K.e2 * set.targetZ * set.projectileZ * c;
  double eta = k == 0.0 ? 0.0 : C / (2.0 * k);
  const double rc = pb.rcou == 0.0f ? 1.25 : static_cast<double>(pb.rcou);

  SingleParticleWork work;
  const double h = step;
  const bool later = options.laterForm;
  // Radii accumulated step by step, or n h in the later build.
  const auto radius = [&](int i, double& r) { r = later ? i * h : r + h; };
  // Coulomb sphere.
  const double Rc = rc * A13;
  double r = 0.0;
  for (int i = 1; i <= n; ++i) {
    radius(i, r);
    const double coul = r > Rc ? C / r : C / (2.0 * Rc) * (3.0 - (r / Rc) * (r / Rc));
    work.pot[static_cast<std::size_t>(2 * i - 1)] = k2 - coul;
  }
  // Woods-Saxon for unit depth, its exponentials by repeated multiplication.
  const double R = pb.rvv * A13, a = pb.avv;
  double ex = std::exp(R / a);
  const double step1 = std::exp(-h / a);
  for (int i = 1; i <= n; ++i) {
    ex *= step1;
    work.pot[static_cast<std::size_t>(2 * i - 2)] = c * ex / (1.0 + ex);
  }
  // The later build takes the spin-orbit radius into the matching radius whether or not
  // the set has a spin-orbit term.
  double Rso = later ? pb.rsor * A13 : 0.0;
  if (pb.asor != 0.0f) {
    Rso = pb.rsor * A13;
    const double aso = pb.asor;
    const double ratio = static_cast<double>(pb.Vsor) / static_cast<double>(pb.Vv);
    const double j = twoJb / 2.0, sp = set.s;
    const double ls = (j * (j + 1.0) - Lb * (Lb + 1.0) - sp * (sp + 1.0)) / 2.0;
    double es = std::exp(Rso / aso);
    const double steps = std::exp(-h / aso);
    r = 0.0;
    for (int i = 1; i <= n; ++i) {
      radius(i, r);
      es *= steps;
      const auto e = static_cast<std::size_t>(2 * i - 2);
      work.spinOrbit[e] = 4.0 * c * ratio * es / (aso * (1.0 + es) * (1.0 + es) * r);
      work.pot[e] += ls * work.spinOrbit[e];
    }
  }
  double rmax = std::max(R, Rso);
  double V = pb.Vv;
  double E = EB;

  record[3] = mu;
  record[4] = pb.Vv;
  record[5] = k2;
  record[6] = EB;
  record[7] = c;
  record[8] = eta;
  record[9] = k;
  record[10] = rc;
  int iflag = 0;
  BSSRCH(eng.rt, work, h, rmax, Nb, Lb, n, k, eta, V, E, k2, fisw, iflag, record.tail(), options);
  record[1] = V;
  record[2] = E;

  double norm = 0.0;
  for (int i = 1; i <= n; ++i) {
    const auto e = static_cast<std::size_t>(2 * i - 2);
    kLocal[i - 1] = work.pot[e + 1] + V * work.pot[e];
    wave[i - 1] = work.wave[static_cast<std::size_t>(i - 1)];
    if (pnlx != 0.0) {
      wave[i - 1] *= std::exp((k2 - kLocal[i - 1]) * pnlx * pnlx / 8.0);
      const double ru = i * h * wave[i - 1];
      norm += ru * ru;
    }
  }
  // Bound states are renormalised: by the energy given, in the later build by the sign
  // of k^2 after the search.
  const bool bound = later ? k2 <= 0.0 : EB <= 0.0;
  if (pnlx != 0.0 && bound && norm > 0.0) {
    const double f = 1.0 / std::sqrt(h * norm);
    for (int i = 0; i < n; ++i) wave[i] *= f;
  }
  if (iflag == 1 && options.unconvergedWarning) {
    eng.rt.Console() << "Warning: single-particle state " << state << " not converged\n";
  }
  return iflag;
}

}  // namespace reaction
