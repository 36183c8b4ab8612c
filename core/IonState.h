#pragma once
// Energy distributions of moving particles and the state of a particle in the target.
//
// Every energy is carried as an asymmetric Gaussian: a normal distribution of standard
// deviation `slow` below the maximum `E0` and one of standard deviation `sup` above it,
// joined at E0 with equal density. Contributions are folded by adding mean, variance and
// the approximate third central moment and fitting the shape anew (aGaussSetFromMoments).

// Moment fit: E0, slow and sup of the asymmetric Gaussian with the given mean, variance
// and approximate third central moment. Near the limit between the two-sided and the
// one-sided shape the widths are a seven-point average over scaled moments; the fitted
// distribution always has the given mean.
void aGaussSetFromMoments(double Mean, double Variance, double Moment3, double& E0, double& slow,
                          double& sup);

class TaGauss {
 public:
  double E0 = 0;    // position of the maximum
  double slow = 0;  // standard deviation below E0
  double sup = 0;   // standard deviation above E0

  TaGauss() = default;                       // delta at 0
  explicit TaGauss(const TaGauss* AaGauss);  // copy; null gives a delta at 0
  TaGauss(const TaGauss&) = default;
  TaGauss& operator=(const TaGauss&) = default;

  void Reset() { SetDelta(0); }
  void SetEqual(double Aslow, double Asup);
  void SetEqual(double AE0, double Aslow, double Asup);
  void SetEqual(const TaGauss* AaGauss);  // null is ignored
  void SetEqual(const TaGauss& AaGauss) { SetEqual(&AaGauss); }
  void SetDelta(double ACenter);
  // Widths from two signed widths; a negative pair exchanges the sides, mixed signs or a
  // zero give a one-sided distribution.
  void SetAverage(double Aslow, double Asup);

  double Mean() const;
  // Moves the distribution so that its mean is Value; the widths stay.
  void SetMean(double Value);
  double Variance() const;
  // Third central moment: 0 exact, 1 approximate (the one every fit uses), else 0.
  double Moment3(int Accuracy) const;
  double FWHM() const;
  double HWHMlow() const;
  double HWHMup() const;
  double Asymmetry() const;

  // Folds (convolves) a contribution into this distribution.
  void Add(const TaGauss& aGauss1);
  void AddGauss(double s2);                     // symmetric Gaussian of variance s2 centred at 0
  void AddParam(double F, double V, double M);  // contribution given by mean, variance, moment 3
};

// Exchanges the two distributions by reference; no data is copied.
void Swap(TaGauss*& A, TaGauss*& B);

enum TStragglingType : int { ElStraggling_Type = 0, PorosityStraggling_Type = 1 };

// Energy distribution with the accumulated error estimate of its variance.
class TStraggling : public TaGauss {
 public:
  double StraggErr2 = 0;  // keV^2, may be negative

  TStraggling() = default;
  explicit TStraggling(const TStraggling* AStraggling);  // copy; null gives the zero state
  TStraggling(const TStraggling&) = default;
  TStraggling& operator=(const TStraggling&) = default;

  void Reset();
  using TaGauss::SetEqual;
  void SetEqual(const TStraggling* AStraggling);  // null is ignored
  void SetEqual(const TStraggling& AStraggling) { SetEqual(&AStraggling); }

  // Change of the standard deviation that StraggErr2 implies (never negative).
  double StraggErr() const;
};

// Energy spread from multiple scattering, in and perpendicular to the scattering plane.
class TMSStraggling {
 public:
  TaGauss EPara;       // from the angular spread in the scattering plane
  TaGauss EPerp;       // from the angular spread perpendicular to it
  double AngleMS = 0;  // angular spread of the direction, FWHM in radians
  double Tau_eff = 0;  // effective reduced thickness
  double Mu_eff = 0;   // Mu_Sum1 / Mu_Sum2
  double Mu_Sum1 = 0;  // sum of w * mu over layers and elements
  double Mu_Sum2 = 0;  // sum of w

  TMSStraggling() = default;
  explicit TMSStraggling(const TMSStraggling* AMSStraggling);
  TMSStraggling(const TMSStraggling&) = default;
  TMSStraggling& operator=(const TMSStraggling&) = default;

  void Reset();
  void SetEqual(const TMSStraggling* AMSStraggling);  // null is ignored
  void SetEqual(const TMSStraggling& AMSStraggling) { SetEqual(&AMSStraggling); }

  double Mean() const;
  double Variance() const;
  double Moment3(int Accuracy) const;
  // Quantities of EPara folded with EPerp; nothing is stored.
  double E0() const;
  double slow() const;
  double sup() const;
  double FWHM() const;
  double HWHMlow() const;
  double HWHMup() const;
  double Asymmetry() const;

  // Mean of 1/cos over a Gaussian spread of the direction around Angle (radians).
  double MeanCosAngle1(double Angle) const;

 private:
  TaGauss Folded() const;
};

// A particle moving through the target.
class TIonState {
 public:
  int Z = 0;                       // atomic number; 0 for a neutron or a photon
  double M = 0;                    // mass in u
  double x = 0;                    // depth, 1e15 atoms/cm^2
  double EInitial = 0;             // energy at the start of the current path, keV
  TStraggling ElStraggling;        // electronic energy loss and straggling
  TStraggling PorosityStraggling;  // deviations from porous layers
  double ELossErr2 = 0;            // squared error estimate of the energy loss, keV^2
  TMSStraggling MSStraggling;      // deviations from multiple scattering

  TIonState() = default;
  TIonState(int Z0, double M0);
  explicit TIonState(const TIonState* AIonState);  // copy; null gives the zero state
  TIonState(const TIonState&) = default;
  TIonState& operator=(const TIonState&) = default;

  // All spreads to deltas at 0 with zero errors; Z, M, x, EInitial, ELossErr2 stay.
  void ResetStraggling();
  void Reset();
  void SetEqual(const TIonState* AIonState);  // null is ignored
  void SetEqual(const TIonState& AIonState) { SetEqual(&AIonState); }

  // The electronic or the porosity part; null for any other type.
  TStraggling* Straggling(TStragglingType ST);
  const TStraggling* Straggling(TStragglingType ST) const;

  double ELoss() const;  // mean energy lost on the current path
  double EMean() const;
  double EVariance() const;
  double EMoment3(int Accuracy) const;

  // Asymmetric Gaussian of the total energy distribution.
  void EParameters(double& AE0, double& Aslow, double& Asup) const;
  double E0() const;
  double slow() const;
  double sup() const;
  double HWHMlow() const;
  double HWHMup() const;
  double FWHM() const;
  double Asymmetry() const;
};
