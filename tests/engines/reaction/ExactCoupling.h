#pragma once

// Reference coupling coefficients in exact integer arithmetic. Racah's single sums are
// hypergeometric: each term is the previous one times a ratio of small integers, so the
// sum divided by its first term is a fraction P/Q that a nested evaluation builds with
// exact big integers. The square of the factorial prefactor is an exact rational held
// as prime exponents. Only the last step, sqrt(prefactor) * P / Q, is rounded (to long
// double), so the references are exact far beyond double precision whatever the
// cancellation of the alternating sum.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace exact {

// Signed big integer: a sign and 32-bit limbs, least significant first.
struct BigInt {
  bool negative = false;
  std::vector<std::uint32_t> limbs;  // empty for zero

  static BigInt One() {
    BigInt b;
    b.limbs.push_back(1);
    return b;
  }
  void Trim() {
    while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
    if (limbs.empty()) negative = false;
  }
  void MultiplySmall(std::uint64_t f) {
    unsigned __int128 carry = 0;
    for (std::uint32_t& l : limbs) {
      const unsigned __int128 v = static_cast<unsigned __int128>(l) * f + carry;
      l = static_cast<std::uint32_t>(v);
      carry = v >> 32;
    }
    while (carry != 0) {
      limbs.push_back(static_cast<std::uint32_t>(carry));
      carry >>= 32;
    }
    Trim();
  }
  // Magnitude in long double (the top three limbs carry its 64 bits).
  long double Magnitude() const {
    long double v = 0.0L;
    const std::size_t n = limbs.size();
    for (std::size_t i = n; i-- > 0 && i + 3 >= n;)
      v += std::ldexp(static_cast<long double>(limbs[i]), static_cast<int>(32 * i));
    return v;
  }
  long double Value() const { return negative ? -Magnitude() : Magnitude(); }
};

inline int CompareMagnitude(const BigInt& a, const BigInt& b) {
  if (a.limbs.size() != b.limbs.size()) return a.limbs.size() < b.limbs.size() ? -1 : 1;
  for (std::size_t i = a.limbs.size(); i-- > 0;)
    if (a.limbs[i] != b.limbs[i]) return a.limbs[i] < b.limbs[i] ? -1 : 1;
  return 0;
}

// |a| - |b| for |a| >= |b|.
inline std::vector<std::uint32_t> SubtractMagnitude(const BigInt& a, const BigInt& b) {
  std::vector<std::uint32_t> r(a.limbs.size());
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < a.limbs.size(); ++i) {
    std::int64_t v = static_cast<std::int64_t>(a.limbs[i]) - borrow -
                     (i < b.limbs.size() ? static_cast<std::int64_t>(b.limbs[i]) : 0);
    borrow = v < 0 ? 1 : 0;
    r[i] = static_cast<std::uint32_t>(v + (borrow << 32));
  }
  return r;
}

inline std::vector<std::uint32_t> AddMagnitude(const BigInt& a, const BigInt& b) {
  std::vector<std::uint32_t> r(std::max(a.limbs.size(), b.limbs.size()) + 1);
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i + 1 < r.size(); ++i) {
    std::uint64_t v =
        carry + (i < a.limbs.size() ? a.limbs[i] : 0) + (i < b.limbs.size() ? b.limbs[i] : 0);
    r[i] = static_cast<std::uint32_t>(v);
    carry = v >> 32;
  }
  r.back() = static_cast<std::uint32_t>(carry);
  return r;
}

// a - b.
inline BigInt Subtract(const BigInt& a, const BigInt& b) {
  BigInt r;
  if (a.negative != b.negative) {
    r.limbs = AddMagnitude(a, b);
    r.negative = a.negative;
  } else if (CompareMagnitude(a, b) >= 0) {
    r.limbs = SubtractMagnitude(a, b);
    r.negative = a.negative;
  } else {
    r.limbs = SubtractMagnitude(b, a);
    r.negative = !a.negative;
  }
  r.Trim();
  return r;
}

// An exact positive rational as exponents of the primes up to a bound.
class PrimePowers {
 public:
  explicit PrimePowers(int largest) : primes_(Primes()) {
    std::size_t n = 0;
    while (n < primes_.size() && primes_[n] <= largest) ++n;
    count_ = n;
    exponent_.assign(n, 0);
  }
  // Multiplies by (n!)^power.
  void Factorial(int n, int power) {
    for (std::size_t i = 0; i < count_ && primes_[i] <= n; ++i)
      for (long long q = primes_[i]; q <= n; q *= primes_[i])
        exponent_[i] += power * static_cast<int>(n / q);
  }
  // Multiplies by k^power for 1 <= k <= the bound.
  void Integer(int k, int power) {
    for (std::size_t i = 0; i < count_ && k > 1; ++i)
      while (k % primes_[i] == 0) {
        k /= primes_[i];
        exponent_[i] += power;
      }
  }
  long double SquareRoot() const {
    long double v = 1.0L;
    for (std::size_t i = 0; i < count_; ++i)
      if (exponent_[i] != 0)
        v *= std::pow(static_cast<long double>(primes_[i]), exponent_[i] / 2.0L);
    return v;
  }

 private:
  // The primes up to 2200, beyond every factorial of the coupling tables.
  static const std::vector<int>& Primes() {
    static const std::vector<int> primes = [] {
      std::vector<int> p;
      for (int n = 2; n <= 2200; ++n) {
        bool prime = true;
        for (int q : p) {
          if (q * q > n) break;
          if (n % q == 0) prime = false;
        }
        if (prime) p.push_back(n);
      }
      return p;
    }();
    return primes;
  }
  const std::vector<int>& primes_;
  std::size_t count_ = 0;
  std::vector<int> exponent_;
};

// Sum over k = 0 .. n-1 of t_k with t_0 = 1 and t_(k+1) = -t_k num(k) / den(k), as a long
// double from the exact fraction P/Q of the nested form 1 - r0 (1 - r1 (1 - ...)).
template <class Num, class Den>
long double AlternatingSum(int n, Num num, Den den) {
  BigInt P = BigInt::One(), Q = BigInt::One();
  P.limbs.reserve(64);
  Q.limbs.reserve(64);
  for (int k = n - 2; k >= 0; --k) {
    // P := den Q - num P, Q := den Q; Q stays positive.
    Q.MultiplySmall(den(k));
    P.MultiplySmall(num(k));
    P = Subtract(Q, P);
  }
  if (P.limbs.empty()) return 0.0L;
  return P.Value() / Q.Value();
}

inline bool Even(int n) { return (n & 1) == 0; }
inline int Phase(int n) { return Even(n) ? 1 : -1; }

inline bool Triangle(int a, int b, int c) {
  return a + b - c >= 0 && a - b + c >= 0 && -a + b + c >= 0 && Even(a + b + c);
}

// Delta(abc)^2 = (a+b-c)!(a-b+c)!(-a+b+c)!/(a+b+c+1)! in doubled arguments.
inline void TriangleFactor(PrimePowers& x, int a, int b, int c, int power) {
  x.Factorial((a + b - c) / 2, power);
  x.Factorial((a - b + c) / 2, power);
  x.Factorial((-a + b + c) / 2, power);
  x.Factorial((a + b + c) / 2 + 1, -power);
}

// <j1 m1 j2 m2 | j m>, doubled arguments.
inline long double ClebschGordan(int j1, int j2, int j, int m1, int m2, int m) {
  if (j1 < 0 || j2 < 0 || j < 0 || m1 + m2 != m) return 0.0L;
  if (std::abs(m1) > j1 || std::abs(m2) > j2 || std::abs(m) > j) return 0.0L;
  if (!Even(j1 + m1) || !Even(j2 + m2) || !Even(j + m) || !Triangle(j1, j2, j)) return 0.0L;
  const int jpm = (j + m) / 2, jmm = (j - m) / 2;
  const int j1p = (j1 + m1) / 2, j1m = (j1 - m1) / 2, j2p = (j2 + m2) / 2, j2m = (j2 - m2) / 2;
  const int c1 = (j + j2 + m1) / 2, c2 = (j + j2 - j1) / 2, c3 = (j1 - j2 - m) / 2;
  const int kmin = std::max(0, -c3), kmax = std::min({c1, jpm, c2});
  if (kmin > kmax) return 0.0L;
  PrimePowers x((j1 + j2 + j) / 2 + 2);
  x.Integer(j + 1, 1);
  TriangleFactor(x, j1, j2, j, 1);
  x.Factorial(jpm, 1);
  x.Factorial(jmm, 1);
  x.Factorial(j1p, -1);
  x.Factorial(j1m, -1);
  x.Factorial(j2p, -1);
  x.Factorial(j2m, -1);
  // First term (c1-k)!(j1m+k)!/((c2-k)!(jpm-k)! k! (k+c3)!) at k = kmin, squared.
  const int k0 = kmin;
  x.Factorial(c1 - k0, 2);
  x.Factorial(j1m + k0, 2);
  x.Factorial(c2 - k0, -2);
  x.Factorial(jpm - k0, -2);
  x.Factorial(k0, -2);
  x.Factorial(k0 + c3, -2);
  const long double s = AlternatingSum(
      kmax - kmin + 1,
      [&](int i) {
        const std::uint64_t k = static_cast<std::uint64_t>(k0 + i);
        return (j1m + k + 1) * (c2 - k) * (jpm - k);
      },
      [&](int i) {
        const std::uint64_t k = static_cast<std::uint64_t>(k0 + i);
        return (c1 - k) * (k + 1) * (k + 1 + c3);
      });
  return Phase(k0 + j2p) * x.SquareRoot() * s;
}

// Racah W(abcd; ef), doubled arguments.
inline long double Racah(int a, int b, int c, int d, int e, int f) {
  if (!Triangle(a, c, f) || !Triangle(a, b, e) || !Triangle(d, b, f) || !Triangle(d, c, e))
    return 0.0L;
  const int t[4] = {(a + b + e) / 2, (c + d + e) / 2, (a + c + f) / 2, (b + d + f) / 2};
  const int q[3] = {(a + b + c + d) / 2, (a + d + e + f) / 2, (b + c + e + f) / 2};
  const int kmin = *std::max_element(t, t + 4), kmax = *std::min_element(q, q + 3);
  if (kmin > kmax) return 0.0L;
  PrimePowers x(kmax + 2);
  TriangleFactor(x, a, b, e, 1);
  TriangleFactor(x, c, d, e, 1);
  TriangleFactor(x, a, c, f, 1);
  TriangleFactor(x, b, d, f, 1);
  // First term (k+1)!/(prod (k - t_i)! prod (q_i - k)!) at k = kmin, squared.
  x.Factorial(kmin + 1, 2);
  for (int ti : t) x.Factorial(kmin - ti, -2);
  for (int qi : q) x.Factorial(qi - kmin, -2);
  const long double s = AlternatingSum(
      kmax - kmin + 1,
      [&](int i) {
        const std::uint64_t k = static_cast<std::uint64_t>(kmin + i);
        return (k + 2) * (q[0] - k) * (q[1] - k) * (q[2] - k);
      },
      [&](int i) {
        const std::uint64_t k = static_cast<std::uint64_t>(kmin + i);
        return (k + 1 - t[0]) * (k + 1 - t[1]) * (k + 1 - t[2]) * (k + 1 - t[3]);
      });
  return Phase(kmin + q[0]) * x.SquareRoot() * s;
}

}  // namespace exact
