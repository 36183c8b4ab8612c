#include "apps/drevolta/model/ConRec.h"

#include <algorithm>

namespace {

// Grid offsets of the four cell corners 1..4 (index 0 unused: the centre).
constexpr int im[5] = {0, 0, 1, 1, 0};
constexpr int jm[5] = {0, 0, 0, 1, 1};

// Case by the signs (shifted to 0, 1, 2) of the triangle's first corner,
// the centre and the second corner; 0: no segment.
constexpr int CaseTable[3][3][3] = {
    {{0, 0, 8}, {0, 2, 5}, {7, 6, 9}},
    {{0, 3, 4}, {1, 3, 1}, {4, 3, 0}},
    {{9, 6, 7}, {5, 2, 0}, {8, 0, 0}},
};

}  // namespace

void ConRec(const TMatrix& d, int ilb, int iub, int jlb, int jub, const TVector& x,
            const TVector& y, int nc, const TVector& z, const std::vector<int>& LineThickness,
            const std::vector<int>& LineColor, IContourReceiver& Form) {
  if (nc < 1) return;
  double h[5], xh[5], yh[5];
  int sh[5];
  for (int j = jub - 1; j >= jlb; --j) {
    for (int i = ilb; i <= iub - 1; ++i) {
      const double c1 = d[i][j], c2 = d[i + 1][j], c3 = d[i + 1][j + 1], c4 = d[i][j + 1];
      const double dmin = std::min({c1, c2, c3, c4});
      const double dmax = std::max({c1, c2, c3, c4});
      if (dmax < z[0] || z[nc - 1] < dmin) continue;
      for (int k = 0; k < nc; ++k) {
        if (!(z[k] > dmin && z[k] <= dmax)) continue;
        for (int m = 4; m >= 1; --m) {
          h[m] = d[i + im[m]][j + jm[m]] - z[k];
          xh[m] = x[i + im[m]];
          yh[m] = y[j + jm[m]];
        }
        h[0] = (h[1] + h[2] + h[3] + h[4]) / 4;
        xh[0] = (x[i] + x[i + 1]) / 2;
        yh[0] = (y[j] + y[j + 1]) / 2;
        for (int m = 0; m <= 4; ++m) sh[m] = h[m] > 0 ? 1 : (h[m] < 0 ? -1 : 0);
        for (int m = 1; m <= 4; ++m) {
          const int m1 = m, m2 = 0, m3 = m == 4 ? 1 : m + 1;
          const int kase = CaseTable[sh[m1] + 1][sh[m2] + 1][sh[m3] + 1];
          if (kase == 0) continue;
          // The crossing on the side p-q.
          auto crossX = [&](int p, int q) { return IntersectX(h[p], h[q], xh[p], xh[q]); };
          auto crossY = [&](int p, int q) { return IntersectY(h[p], h[q], yh[p], yh[q]); };
          double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
          switch (kase) {
            case 1:  // corner m1 to the centre
              x1 = xh[m1], y1 = yh[m1], x2 = xh[m2], y2 = yh[m2];
              break;
            case 2:  // the centre to corner m3
              x1 = xh[m2], y1 = yh[m2], x2 = xh[m3], y2 = yh[m3];
              break;
            case 3:  // corner m3 to corner m1
              x1 = xh[m3], y1 = yh[m3], x2 = xh[m1], y2 = yh[m1];
              break;
            case 4:  // a vertex and the crossing on the opposite side
              x1 = xh[m1], y1 = yh[m1], x2 = crossX(m2, m3), y2 = crossY(m2, m3);
              break;
            case 5:
              x1 = xh[m2], y1 = yh[m2], x2 = crossX(m3, m1), y2 = crossY(m3, m1);
              break;
            case 6:
              x1 = xh[m3], y1 = yh[m3], x2 = crossX(m1, m2), y2 = crossY(m1, m2);
              break;
            case 7:  // crossings on two sides
              x1 = crossX(m1, m2), y1 = crossY(m1, m2), x2 = crossX(m2, m3), y2 = crossY(m2, m3);
              break;
            case 8:
              x1 = crossX(m2, m3), y1 = crossY(m2, m3), x2 = crossX(m3, m1), y2 = crossY(m3, m1);
              break;
            case 9:
              x1 = crossX(m3, m1), y1 = crossY(m3, m1), x2 = crossX(m1, m2), y2 = crossY(m1, m2);
              break;
          }
          Form.AddLine(x1, y1, x2, y2, LineThickness[k], LineColor[k], z[k]);
        }
      }
    }
  }
}
