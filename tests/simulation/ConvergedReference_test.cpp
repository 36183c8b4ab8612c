// Spectra of the calculation modes against a converged reference of the same
// engine: the incident ion in fixed steps of FineStep keV, so fine that the
// spectra hardly change with them. Program defaults: 2000 keV
// helium-4, 165 degrees, 1 keV per channel, 15 keV resolution, cut-off 10 keV.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Calc.h"
#include "simulation/Globals.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"
#include "tests/simulation/SlabRunTestSupport.h"

namespace {

using zorvik::test::TComposition;

constexpr double FineStep = 0.25;      // keV of the incident ion per slab
constexpr double ResolutionFWHM = 15;  // keV, the default detector

struct TDeviation {
  double Worst = 0;
  int Channel = -1, Checked = 0;
  double Rms = 0;
};

class ConvergedReference : public zorvik::test::SlabRunTest {
 protected:
  void MakeSample(const std::string& Name) {
    Target->DeleteAllLayers();
    if (Name == "AuOnSi") {
      AddLayer(*Target, 590, {{79, 1}});
    } else {
      const TComposition ni{{28, 1}}, sio2{{14, 1.0 / 3}, {8, 2.0 / 3}};
      for (const TComposition* c : {&ni, &sio2, &ni, &sio2, &ni})
        AddLayer(*Target, c == &ni ? 200 : 500, *c);
    }
    AddLayer(*Target, 1e6, {{Name == "AuOnSi" ? 14 : 6, 1}});
    ChooseRutherford();
  }

  // The total spectrum of one run with the current settings; Step > 0 fixes
  // the incident ion's energy step.
  std::vector<double> Total(double Step = 0) {
    const bool autoStep = Calc->GetAutoStepWidth(IonMove_In);
    const double step = Calc->GetStepWidth(IonMove_In);
    if (Step > 0) {
      Calc->SetAutoStepWidth(IonMove_In, false);
      Calc->SetStepWidth(IonMove_In, Step);
    }
    Run();
    std::vector<double> v(2100, 0.0);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = Spectrum->Get_Data(static_cast<int>(i));
    Simulate->DoneSpectrum();
    Calc->SetAutoStepWidth(IonMove_In, autoStep);
    Calc->SetStepWidth(IonMove_In, step);
    return v;
  }

  // Relative deviation of S from Reference in the channels from First on
  // where the reference has more than 100 counts.
  static TDeviation Deviation(const std::vector<double>& S, const std::vector<double>& Reference,
                              int First) {
    TDeviation d;
    double sum2 = 0;
    for (std::size_t i = static_cast<std::size_t>(First); i < Reference.size(); ++i) {
      if (!(Reference[i] > 100)) continue;
      const double r = std::fabs(S[i] / Reference[i] - 1);
      sum2 += r * r;
      ++d.Checked;
      if (r > d.Worst) {
        d.Worst = r;
        d.Channel = static_cast<int>(i);
      }
    }
    if (d.Checked > 0) d.Rms = std::sqrt(sum2 / d.Checked);
    return d;
  }

  // First channel at least two resolution widths above the cut-off.
  static int AboveCutOff() { return static_cast<int>(std::ceil(Calc->EMin + 2 * ResolutionFWHM)); }
};

// Doubling the fine step moves no channel by more than a fifth of the
// default mode's bound.
TEST_F(ConvergedReference, FineStepsHaveConverged) {
  for (const char* name : {"AuOnSi", "NiSiO2OnC"}) {
    SCOPED_TRACE(name);
    MakeSample(name);
    const TDeviation d = Deviation(Total(2 * FineStep), Total(FineStep), AboveCutOff());
    EXPECT_GT(d.Checked, 500);
    EXPECT_LT(d.Worst, 5e-4) << "channel " << d.Channel;
  }
}

// Each mode, each sample: largest relative deviation from the reference.
TEST_F(ConvergedReference, ModesStayWithinTheirBoundsOfTheReference) {
  struct TCase {
    const char* Sample;
    int Accuracy;
    double Bound;
  };
  const TCase cases[] = {
      {"AuOnSi", 0, 2.5e-3},
      {"NiSiO2OnC", 0, 2.5e-3},
      {"AuOnSi", 1, 1e-2},
      {"NiSiO2OnC", 1, 1e-2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Sample) + " accuracy " + std::to_string(c.Accuracy));
    MakeSample(c.Sample);
    const std::vector<double> reference = Total(FineStep);
    Calc->Accuracy = c.Accuracy;
    const std::vector<double> spectrum = Total();
    Calc->Accuracy = 0;
    const TDeviation d = Deviation(spectrum, reference, AboveCutOff());
    std::printf("%s accuracy %d: largest deviation %.3e in channel %d, rms %.3e, %d channels\n",
                c.Sample, c.Accuracy, d.Worst, d.Channel, d.Rms, d.Checked);
    EXPECT_GT(d.Checked, 500);
    EXPECT_LT(d.Worst, c.Bound) << "channel " << d.Channel;
  }
}

// A raised cut-off against a run whose cut-off lies far below: the slabs
// whose products fall below the cut-off still spread their counts above it,
// so the channels from one resolution width above it on agree (dropping
// those slabs leaves them 1 to 2 % low, and 6 to 9 % half a width above).
TEST_F(ConvergedReference, ChannelsAboveARaisedCutOffAgreeWithARunWithoutIt) {
  const struct {
    const char* Sample;
    double EMin;
  } cases[] = {{"AuOnSi", 500}, {"AuOnSi", 300}, {"NiSiO2OnC", 700}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Sample) + " cut-off " + std::to_string(c.EMin));
    MakeSample(c.Sample);
    const std::vector<double> reference = Total();
    Calc->EMin = c.EMin;
    const std::vector<double> raised = Total();
    Calc->EMin = 10;
    const TDeviation d = Deviation(raised, reference, static_cast<int>(c.EMin + ResolutionFWHM));
    std::printf("%s cut-off %g keV: largest deviation %.3e in channel %d\n", c.Sample, c.EMin,
                d.Worst, d.Channel);
    EXPECT_GT(d.Checked, 300);
    EXPECT_LT(d.Worst, 1e-3) << "channel " << d.Channel;
    // Nothing below the cut-off.
    for (int ch = 0; ch + 1 < static_cast<int>(c.EMin); ++ch) ASSERT_EQ(raised[ch], 0) << ch;
  }
}

}  // namespace
