// The stages of one slab calculation, driven one by one on an engine's own
// run context and workspace, against what the physics says: each slab lies
// in one layer and the incident ion loses the integral of the stopping over
// it; a slab's energy step is what its energy loss comes to; each record's
// detected energies lie below the kinematic energies of the slab's ends;
// the calculation ends at the back of the target or at the cut-off; the
// spectrum holds the counts of the records.

#include "simulation/SlabCalculation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Calc.h"
#include "core/IonState.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/RunContext.h"
#include "simulation/RunWorkspace.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"
#include "tests/simulation/SlabRunTestSupport.h"

namespace {

using zorvik::test::TComposition;

class SlabCalculationStages : public zorvik::test::SlabRunTest {};

// Mean energy of the incident ion after the path from depth x0 to x1 along
// the direction of cosine cosAlpha, integrated with fine Runge-Kutta steps
// of the stack's stopping.
double EnergyAfterPath(const TTarget& T, const TElement& Ion, double E, double x0, double x1,
                       double cosAlpha, const TCalc& C) {
  constexpr int Steps = 200;
  const double h = (x1 - x0) / Steps;
  // A point just inside the slab keeps the stopping that of its layer.
  const auto dEdx = [&](double x, double En) {
    return -T.Stopping(std::min(std::max(x, x0 + 1e-9), x1 - 1e-9), Ion.Z, Ion.M, En, C) /
           std::fabs(cosAlpha);
  };
  double x = x0;
  for (int i = 0; i < Steps; ++i, x += h) {
    const double k1 = dEdx(x, E), k2 = dEdx(x + h / 2, E + h / 2 * k1),
                 k3 = dEdx(x + h / 2, E + h / 2 * k2), k4 = dEdx(x + h, E + h * k3);
    E += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
  }
  return E;
}

// Kinematic factor of the isotope of a record's row in layer lay.
double KinematicFactor(const TTarget& T, int lay, const TSlabRecord& r, double ProjectileM,
                       double Theta) {
  const TLayer& layer = *T.Layer[lay];
  for (int el = 1; el <= T.NumberOfElements(lay); ++el) {
    const TElement& e = *layer.Element[el];
    if (e.Z == r.Row) return e.Isotope[r.Iso]->K_Projectile1(ProjectileM, Theta);
  }
  ADD_FAILURE() << "no element " << r.Row << " in layer " << lay;
  return 0;
}

enum class TEnd { BackOfTarget, CutOff };

struct TStageCase {
  std::string Name;
  std::vector<std::pair<double, TComposition>> Layers;  // thickness (1e15 at/cm^2), elements
  bool Straggling;
  bool ToCutOff;  // Calc.CalculateToEMin
  TEnd End;
};

TEST_F(SlabCalculationStages, EachStageKeepsToThePhysicsOfItsSlab) {
  const TStageCase cases[] = {
      {"thin gold film", {{200, {{79, 1}}}}, true, false, TEnd::BackOfTarget},
      {"gold on carbon, no straggling",
       {{100, {{79, 1}}}, {1500, {{6, 1}}}},
       false,
       false,
       TEnd::BackOfTarget},
      {"silicon oxide, silver, silicon",
       {{300, {{14, 1.0 / 3}, {8, 2.0 / 3}}}, {80, {{47, 1}}}, {400, {{14, 1}}}},
       true,
       false,
       TEnd::BackOfTarget},
      {"thick carbon to the cut-off", {{400000, {{6, 1}}}}, true, true, TEnd::CutOff},
  };
  for (const TStageCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Target->DeleteAllLayers();
    for (const auto& [D, elements] : c.Layers) AddLayer(*Target, D, elements);
    ChooseRutherford();
    Calc->Straggling = c.Straggling;
    Calc->CalculateToEMin = c.ToCutOff;
    Calc->ElementSpectrum = false;
    Calc->IsotopeSpectrum = false;

    TSimulate engine(ProgramModel());
    const TRunScope scope(engine);
    // A complete run binds the run's stacks to the stopping data; the
    // stages then run once more on that binding, into emptied spectra.
    engine.RunSpectrum();
    engine.ResetSpectrumData(true, true);
    const TRunContext& run = engine.Context();
    TRunWorkspace& work = engine.Workspace();
    ASSERT_NE(work.Spectrum, nullptr);
    const TTarget& T = *run.Target;
    const TElement& ion = *run.Projectile;
    const double cosAlpha = run.Setup->cosAlpha, theta = run.Setup->Theta();
    const double E0 = run.Setup->E0, EMin = run.Calc->EMin;

    const double channel = run.Setup->Calibration.Geta();  // keV per channel
    double countsOfRecords = 0, countsAboveCutOff = 0;
    int slabs = 0, previousLayer = 0;
    double previousBack = 0, lastBackX = 0, lastBackE = E0;
    {
      TSlabCalculation calculation(engine, run, work);
      while (calculation.EnterLayer()) {
        const int lay = calculation.Layer();
        const TLayer& layer = *T.Layer[lay];
        // Entering a layer: the slab starts where the last one ended, and a
        // new layer only where the last slab ended on its boundary.
        if (slabs > 0) {
          EXPECT_EQ(calculation.IonAtFront().x, previousBack) << "slab " << slabs;
          if (lay != previousLayer) {
            EXPECT_EQ(lay, previousLayer + 1) << "slab " << slabs;
            EXPECT_EQ(previousBack, T.Layer[previousLayer]->x1) << "slab " << slabs;
          }
        }

        // The next slab: within its layer, with the energy loss of the
        // stopping integral, of about the energy step unless the layer ends.
        calculation.NextSlab();
        const TIonState& front = calculation.IonAtFront();
        const TIonState& back = calculation.IonAtBack();
        const double Ef = front.ElStraggling.Mean(), Eb = back.ElStraggling.Mean();
        EXPECT_GE(front.x, layer.x0) << "slab " << slabs;
        EXPECT_LE(back.x, layer.x1) << "slab " << slabs;
        EXPECT_GT(back.x, front.x) << "slab " << slabs;
        const double loss = Ef - Eb;
        const double integral = Ef - EnergyAfterPath(T, ion, Ef, front.x, back.x, cosAlpha,
                                                     *run.Calc);
        if (Eb > 0) {
          EXPECT_NEAR(loss, integral, 1e-3 * integral + 1e-4) << "slab " << slabs;
        } else {
          // An ion that falls below the cut-off within the slab is stopped.
          EXPECT_LT(Ef - integral, EMin) << "slab " << slabs;
        }
        // The depth step is the energy step over the stopping at the front:
        // the loss lies between the step scaled by the stopping at the two
        // ends over that at the front (the stopping is monotonic over a slab).
        const double step = calculation.EnergyStep();
        EXPECT_GE(step, 0.1) << "slab " << slabs;
        EXPECT_LE(step, 0.1 * E0) << "slab " << slabs;
        const double Sf = T.Stopping(front.x, ion.Z, ion.M, Ef, *run.Calc);
        const double Sb = T.Stopping(front.x, ion.Z, ion.M, Ef - integral, *run.Calc);
        const double lowest = step * std::min(Sf, Sb) / Sf, highest = step * std::max(Sf, Sb) / Sf;
        if (back.x < layer.x1 && Eb > 0) {
          EXPECT_GE(integral, lowest * (1 - 1e-3)) << "slab " << slabs;
          EXPECT_LE(integral, highest * (1 + 1e-3)) << "slab " << slabs;
        } else {
          EXPECT_LE(integral, highest * (1 + 1e-3)) << "slab " << slabs;
        }

        // The reaction slots: each record's product energies lie below the
        // kinematic energies of the slab's ends, the back below the front,
        // and its counts are positive.
        const std::size_t first = work.SlabRecords.size();
        calculation.HandOver();
        calculation.ReactionsOfSlab();
        for (std::size_t i = first; i < work.SlabRecords.size(); ++i) {
          const TSlabRecord& r = work.SlabRecords[i];
          const double K = KinematicFactor(T, lay, r, ion.M, theta);
          const double Eback = r.G1.Mean(), Efront = r.G2.Mean();
          EXPECT_GT(Eback, 0) << "slab " << slabs << " Z " << r.Row;
          EXPECT_LT(Eback, Efront) << "slab " << slabs << " Z " << r.Row;
          EXPECT_LE(Efront, K * Ef * (1 + 1e-12)) << "slab " << slabs << " Z " << r.Row;
          EXPECT_LE(Eback, K * Eb * (1 + 1e-12)) << "slab " << slabs << " Z " << r.Row;
          EXPECT_GE(r.a, 0);
          EXPECT_GE(r.b, 0);
          // The end weights are the count densities at the two ends scaled so
          // that their mean is the slab's count.
          const double counts = (r.a + r.b) / 2;
          countsOfRecords += counts;
          // Spread over five widths below each end, a record reaches the
          // channels below the cut-off, which the spreading leaves out, or not.
          const double reach =
              std::min(r.G1.E0 - 5 * r.G1.slow, r.G2.E0 - 5 * r.G2.slow) - 2 * channel;
          if (reach > EMin) countsAboveCutOff += counts;
        }
        previousLayer = lay;
        previousBack = back.x;
        lastBackX = back.x;
        lastBackE = Eb;
        ++slabs;
        ASSERT_LT(slabs, 100000) << "the calculation does not end";
        if (calculation.EndOfSlab()) break;
      }
      calculation.Finish();
    }

    // The end of the run.
    EXPECT_GT(slabs, 3);
    if (c.End == TEnd::BackOfTarget) {
      EXPECT_EQ(lastBackX, T.D);
      EXPECT_GT(lastBackE, EMin);
    } else {
      EXPECT_LT(lastBackX, T.D);
      EXPECT_LT(lastBackE, EMin);
    }
    // The spectrum holds the counts of the records, less those spread below
    // the cut-off; the spreading covers five widths on either side, which
    // leaves out less than 3e-7 of a record.
    ASSERT_GT(countsAboveCutOff, 0);
    const double sum = work.Spectrum->Sum();
    EXPECT_LE(sum, countsOfRecords * (1 + 1e-9));
    EXPECT_GE(sum, countsAboveCutOff * (1 - 1e-6));
    if (c.End == TEnd::BackOfTarget) {
      EXPECT_EQ(countsAboveCutOff, countsOfRecords);
    }
    engine.DoneSpectrum();
  }
}

}  // namespace
