// Spectra of two samples against those of the earlier engine (5 x 5 product
// rule of the channel integrals, kept as fixtures "AuOnSi.spectra" and
// "NiSiO2OnC.spectra": channel, total, element spectra), with the installed
// data and the program defaults (2000 keV helium-4, 165 degrees, 1 keV per
// channel, 15 keV resolution, cut-off 10 keV).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Calc.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"
#include "simulation/SpectrumAccumulation.h"
#include "tests/simulation/SlabRunTestSupport.h"

namespace {

using zorvik::test::TComposition;

// Columns of a fixture: [0] the total, [1..] the element spectra in the
// order of the header's "Z<n>" names; Z holds those atomic numbers.
struct TFixture {
  std::vector<int> Z;
  std::vector<std::vector<double>> Column;
};

TFixture ReadFixture(const std::string& Name) {
  TFixture f;
  std::ifstream in(std::string(ZORVIK_FIXTURES_DIR) + "/simulation/" + Name);
  std::string line;
  std::getline(in, line);
  std::istringstream header(line);
  std::string word;
  while (header >> word)
    if (word[0] == 'Z') f.Z.push_back(std::stoi(word.substr(1)));
  f.Column.resize(f.Z.size() + 1);
  while (std::getline(in, line)) {
    std::istringstream row(line);
    int channel = 0;
    row >> channel;
    for (auto& c : f.Column) {
      double v = 0;
      row >> v;
      c.push_back(v);
    }
  }
  return f;
}

std::vector<double> Channels(const TSpectrum* S, std::size_t n) {
  std::vector<double> v(n, 0.0);
  if (S != nullptr)
    for (std::size_t i = 0; i < n; ++i) v[i] = S->Get_Data(static_cast<int>(i));
  return v;
}

class SpectrumAgreement : public zorvik::test::SlabRunTest {
 protected:
  void MakeAuOnSi() {
    AddLayer(*Target, 590, {{79, 1}});
    AddLayer(*Target, 1e6, {{14, 1}});
    ChooseRutherford();
  }
  void MakeNiSiO2OnC() {
    const TComposition ni{{28, 1}}, sio2{{14, 1.0 / 3}, {8, 2.0 / 3}};
    for (const TComposition* c : {&ni, &sio2, &ni, &sio2, &ni})
      AddLayer(*Target, c == &ni ? 200 : 500, *c);
    AddLayer(*Target, 1e6, {{6, 1}});
    ChooseRutherford();
  }

  // Largest relative deviation of the total from the fixture's in the
  // channels above FirstChannel with more than 100 counts; the per-element
  // integrals within 1e-4.
  void Compare(const TFixture& f, int FirstChannel, double Tolerance) {
    const std::size_t n = f.Column[0].size();
    ASSERT_GT(n, 100u);
    const std::vector<double> total = Channels(Spectrum, n + 50);
    double worst = 0;
    int worstChannel = -1, checked = 0;
    for (std::size_t i = static_cast<std::size_t>(FirstChannel); i < n; ++i) {
      const double ref = f.Column[0][i];
      if (ref <= 100) continue;
      ++checked;
      const double d = std::fabs(total[i] / ref - 1);
      if (d > worst) {
        worst = d;
        worstChannel = static_cast<int>(i);
      }
    }
    EXPECT_GT(checked, 200);
    EXPECT_LT(worst, Tolerance) << "channel " << worstChannel;
    RecordProperty("WorstRelativeDeviation", std::to_string(worst));
    std::printf("largest deviation %.3e in channel %d of %d\n", worst, worstChannel, checked);
    for (std::size_t k = 0; k < f.Z.size(); ++k) {
      const std::vector<double>& ref = f.Column[k + 1];
      const std::vector<double> el = Channels(SpectrumElements[f.Z[k]][0], n + 50);
      double refSum = 0, sum = 0;
      for (std::size_t i = static_cast<std::size_t>(FirstChannel); i < n; ++i) {
        refSum += ref[i];
        sum += el[i];
      }
      for (std::size_t i = n; i < el.size(); ++i) sum += el[i];
      EXPECT_NEAR(sum / refSum, 1, 1e-4) << "element " << f.Z[k];
      std::printf("element %d: integral ratio - 1 = %.3e\n", f.Z[k], sum / refSum - 1);
    }
  }
};

// Above the cut-off region: the channels of the last slabs above 10 keV.
constexpr int AboveCutOff = 60;

TEST_F(SpectrumAgreement, ClosedFormAgreesWithTheEarlierSpectra) {
  for (const char* name : {"AuOnSi.spectra", "NiSiO2OnC.spectra"}) {
    SCOPED_TRACE(name);
    Target->DeleteAllLayers();
    if (std::string(name) == "AuOnSi.spectra")
      MakeAuOnSi();
    else
      MakeNiSiO2OnC();
    Simulate->KernelRule = TKernelRule::ClosedForm;
    Run();
    // Away from the edges the two agree within 0.2 %; at the edges of the
    // films the earlier product rule itself is off by up to half a percent
    // (low on the lower side of a peak, high on its upper side), see
    // ClosedFormKernel.WidthsRunningLinearlyAreFollowedPieceByPiece.
    Compare(ReadFixture(name), AboveCutOff, 7e-3);
    Simulate->DoneSpectrum();
  }
}

TEST_F(SpectrumAgreement, TheProductRuleReproducesTheEarlierSpectra) {
  for (const char* name : {"AuOnSi.spectra", "NiSiO2OnC.spectra"}) {
    SCOPED_TRACE(name);
    Target->DeleteAllLayers();
    if (std::string(name) == "AuOnSi.spectra")
      MakeAuOnSi();
    else
      MakeNiSiO2OnC();
    Simulate->KernelRule = TKernelRule::ProductRule5x5;
    Run();
    Compare(ReadFixture(name), AboveCutOff, 1e-9);
    Simulate->DoneSpectrum();
  }
}

// A raised cut-off: the slab whose back product falls below it keeps its
// part above, so that the channels from three detector widths above the
// cut-off on agree with a run whose cut-off is far below them; the earlier
// numerics drop that slab whole and leave those channels low.
TEST_F(SpectrumAgreement, TheSlabThatCrossesTheCutOffKeepsItsPartAboveIt) {
  MakeAuOnSi();
  Calc->SetAutoStepWidth(IonMove_In, false);
  Calc->SetStepWidth(IonMove_In, 40);
  const auto run = [&](double EMin, TKernelRule Rule) {
    Calc->EMin = EMin;
    Simulate->KernelRule = Rule;
    Run();
    std::vector<double> v = Channels(Spectrum, 2100);
    Simulate->DoneSpectrum();
    return v;
  };
  const std::vector<double> reference = run(100, TKernelRule::ClosedForm);
  const std::vector<double> raised = run(500, TKernelRule::ClosedForm);
  const std::vector<double> earlier = run(500, TKernelRule::ProductRule5x5);
  Calc->EMin = 10;
  // 1 keV per channel, 15 keV resolution (sigma 6.4 keV).
  double worst = 0, worstEarlier = 0;
  for (int ch = 520; ch <= 560; ++ch) {
    ASSERT_GT(reference[ch], 1000) << ch;
    worst = std::max(worst, std::fabs(raised[ch] / reference[ch] - 1));
    worstEarlier = std::max(worstEarlier, std::fabs(earlier[ch] / reference[ch] - 1));
  }
  EXPECT_LT(worst, 3e-3);  // measured 1.4e-3
  EXPECT_GT(worstEarlier, 0.5);
  // Far above the cut-off the two cut-offs agree: the silicon and the gold.
  for (int ch : {600, 700, 800, 900, 1000, 1050, 1700, 1750, 1800, 1850}) {
    ASSERT_GT(reference[ch], 100) << ch;
    EXPECT_NEAR(raised[ch] / reference[ch], 1, 1e-9) << ch;
  }
}

}  // namespace
