#include "engines/reaction/dwba/ContourWaves.h"

#include <cmath>
#include <cstdio>

#include "engines/reaction/runtime/EngineStop.h"

namespace reaction {

using cd = std::complex<double>;

void UNBWAV(int L, int NSEG, int M, cd* table, cd C5, cd C6, double eta, double k2, double H,
            double R0, int mode) {
  if (k2 < 0.0) {
    char text[96];
    std::snprintf(text, sizeof text, "Stop in UNBWAV because k2=%g < 0", k2);
    throw engine::EngineStop({"", "", text});
  }
  const double k = std::sqrt(k2);
  const double LL = L * (L + 1.0);
  const double q = std::exp(-k * H);
  const double H12 = H * H / 12.0;
  // W(t) = 1 + (H^2 / 12) g(t), g = 2 k eta / z + L (L + 1) / z^2 - k^2.
  const auto W = [&](double t) {
    const cd z(R0, t);
    const cd iz = 1.0 / z;
    return 1.0 + H12 * (2.0 * k * eta * iz + LL * iz * iz - k2);
  };
  const double ts = ((NSEG + 1.0) * M + 1.0) * H;
  // Start values: the outgoing step ratio u(ts) / u(ts - H). The recursion carries the
  // factor q per step, so with k2 > 0 the rescaled pair is (1, 1).
  cd c;
  if (k2 > 0.0) {
    c = 1.0;
  } else {
    const double d = ts * ts + R0 * R0;
    c = cd(1.0 - L * H * ts / d, -L * R0 * H / d);
  }
  cd uPrev = c, u = 1.0;
  cd Yprev = W(ts) * uPrev, Y = W(ts - H) * u;
  const int records = mode == 0 ? NSEG + 1 : 2 * NSEG + 1;
  const int steps = records * M;
  int recorded = 0;
  for (int s = 1; s <= steps; ++s) {
    const double t = ts - (s + 1) * H;
    const cd Ynext = (12.0 * u - 10.0 * Y - q * Yprev) * q;
    Yprev = Y;
    Y = Ynext;
    u = Ynext / W(t);
    if (s % M == 0) {
      // Mode 1 leaves a slot for the duplicate of the value on the axis.
      const int j = recorded < NSEG + 1 ? recorded : recorded + 1;
      table[j] = u;
      ++recorded;
    }
  }
  const cd scale = C6 / table[NSEG];
  if (mode == 0) {
    for (int j = 0; j <= NSEG; ++j) table[j] *= scale;
    return;
  }
  // Above the axis e^(-2 k t) turns e^(k t) into e^(-k t).
  const double f = std::exp(-2.0 * M * k * H);
  double g = 1.0;
  for (int j = NSEG; j >= 0; --j) {
    table[j] *= g;
    g *= f;
  }
  table[NSEG + 1] = table[NSEG];
  const cd S(1.0 - 2.0 * C5.imag(), 2.0 * C5.real());
  const cd half(0.0, 0.5);
  for (int j = 0; j <= NSEG; ++j) {
    const int mirror = 2 * NSEG + 1 - j;
    const cd v = scale * table[j], w = scale * table[mirror];
    table[j] = half * (std::conj(w) - S * v);
    table[mirror] = half * (std::conj(v) - S * w);
  }
}

}  // namespace reaction
