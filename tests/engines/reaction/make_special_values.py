#!/usr/bin/env python3
"""Reference values for the coupling and Coulomb tests, from exact rational arithmetic
(sympy.physics.wigner) and arbitrary-precision Coulomb functions (mpmath)."""
from sympy import Rational as R, N
from sympy.physics.wigner import clebsch_gordan, wigner_6j, wigner_9j, wigner_3j
import mpmath as mp

mp.mp.dps = 40
h = lambda n: R(n, 2)


def cg(j1, j2, j, m1, m2, m):
    return clebsch_gordan(h(j1), h(j2), h(j), h(m1), h(m2), h(m))


def racah(a, b, c, d, e, f):
    return (-1) ** ((a + b + c + d) // 2) * wigner_6j(h(a), h(b), h(e), h(d), h(c), h(f))


def d_small(j, m1, m2, beta):
    # Wigner's formula d^j_(m' m), m' = m1, m = m2 (real values).
    j, mp_, m = mp.mpf(j) / 2, mp.mpf(m1) / 2, mp.mpf(m2) / 2
    s, tot = 0, mp.mpf(0)
    while s <= 2 * j:
        args = [j + m - s, s, mp_ - m + s, j - mp_ - s]
        if min(args) >= 0:
            tot += (-1) ** int(mp_ - m + s) / mp.fprod(mp.factorial(a) for a in args) * \
                mp.cos(beta / 2) ** (2 * j + m - mp_ - 2 * s) * mp.sin(beta / 2) ** (mp_ - m + 2 * s)
        s += 1
    return tot * mp.sqrt(mp.factorial(j + mp_) * mp.factorial(j - mp_) * mp.factorial(j + m) *
                         mp.factorial(j - m))


for a in [(2, 2, 0, 0, 0, 0), (1, 1, 2, 1, -1, 0), (3, 2, 3, 1, 0, 1), (4, 3, 5, 2, -1, 1),
          (6, 4, 8, 4, -2, 2)]:
    print("CLEBG", a, N(cg(*a), 17))
print("RACAH", N(racah(2, 2, 2, 2, 0, 0), 17), N(racah(4, 2, 4, 2, 2, 4), 17))
for a in [(2, 2, 2, 2, 2, 2, 2, 2, 0), (1, 1, 2, 1, 1, 2, 2, 2, 4), (4, 1, 3, 2, 1, 1, 2, 2, 4)]:
    print("NINEJ", a, wigner_9j(*[h(x) for x in a], prec=None))
for a in [(2, 2, 4), (4, 4, 4)]:
    print("THRJ0", a, N(wigner_3j(*[h(x) for x in a], 0, 0, 0), 17))
for a in [(2, 2, 0, 1.0), (3, 1, -1, 0.7), (4, 4, 2, 0.7)]:
    print("WIGNRD", a, mp.nstr(d_small(a[0], a[1], a[2], mp.mpf(a[3])), 17))

for eta, rho, L in [(1, 5, 0), (1, 5, 3), (5, 12, 1), (2, 20, 10), (10, 5, 0), (10, 5, 2),
                    (0.5, 0.1, 0), (0, 3, 1)]:
    F = mp.coulombf(L, eta, rho)
    G = mp.coulombg(L, eta, rho)
    Fp = mp.diff(lambda r: mp.coulombf(L, eta, r), rho)
    Gp = mp.diff(lambda r: mp.coulombg(L, eta, r), rho)
    print("COUL", (eta, rho, L), *(mp.nstr(v, 15) for v in (F, Fp, G, Gp)))
for L, eta in [(0, 1), (5, 1), (0, 10), (2, 3), (0, 0.3), (39, 2)]:
    print("SIGMA", (L, eta), mp.nstr(mp.im(mp.loggamma(L + 1 + 1j * mp.mpf(eta))), 17))
