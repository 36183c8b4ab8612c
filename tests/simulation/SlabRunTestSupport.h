#pragma once
// Runs of the slab-by-slab simulation end to end with the installed data and
// the program defaults: 2000 keV helium-4 at normal incidence, scattering
// angle 165 degrees (exit angle 15 degrees), 1 keV per channel from 0, 15 keV
// detector resolution, 1e12 particles*sr, Rutherford backscattering with
// Andersen screening. Runs go through the simulate command's order:
// CreateSpectrum, OpenLogFile, StartCalculateSpectrum. The calculation log
// goes into a folder of the test.

#include <gtest/gtest.h>

#include <fstream>
#include <ios>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"
#include "platform/StatusSink.h"
#include "simulation/CalcLog.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"
#include "simulation/Startup.h"
#include "tests/common/TestEnvironment.h"

namespace zorvik::test {

using TComposition = std::vector<std::pair<int, double>>;  // Z, atomic fraction

class SlabRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SimulationStartup();
    MessageDlgX->ShowMessage = false;
    Path->LogFilePath = Folder.Dir();
    Target->DeleteAllLayers();
  }
  void TearDown() override {
    zorvik::platform::InstallEventPump(nullptr);
    SimulationShutdown();
  }

  static void AddLayer(TTarget& T, double D, const TComposition& Elements) {
    TLayer layer;
    for (const auto& [Z, c] : Elements) {
      TElement e(Z, true);
      e.c = c;
      ASSERT_TRUE(layer.AddElement(&e));
    }
    layer.D = D;
    ASSERT_TRUE(T.AddLayer(&layer));
  }

  // Rutherford backscattering of the projectile on every isotope of the sample.
  static void ChooseRutherford() {
    ListOfCrSecs->Reset();
    Target->AddRBSRutherford(Projectile->Z, Projectile->M, TCrSecKind::RBS, *ListOfCrSecs);
  }

  // One run as the simulate command makes it; the spectra stay until the
  // next run or the end of the test.
  void Run() {
    Calc->ElementSpectrum = true;
    Calc->IsotopeSpectrum = true;
    Simulate->CreateSpectrum(0, TElementZList{});
    Simulate->Workspace().DataOverflow = false;
    Simulate->Workspace().SimulationAborted = false;
    Simulate->OpenLogFile();
    Simulate->StartCalculateSpectrum();
    EXPECT_FALSE(Simulate->Workspace().DataOverflow);
  }

  std::string LogName() const { return Folder.Dir() + LogFileName; }
  std::string LogText() const {
    std::ifstream in(LogName(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Lines of the log; a line end other than CR LF fails the test.
  std::vector<std::string> LogLines() const {
    const std::string text = LogText();
    std::vector<std::string> lines;
    std::size_t p = 0;
    while (p < text.size()) {
      const std::size_t e = text.find("\r\n", p);
      if (e == std::string::npos) {
        ADD_FAILURE() << "last line without CR LF";
        break;
      }
      const std::string line = text.substr(p, e - p);
      EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a bare CR or LF";
      lines.push_back(line);
      p = e + 2;
    }
    return lines;
  }
  // Data rows of each layer block, in the order of the blocks.
  std::vector<std::vector<std::string>> DataRows() const {
    std::vector<std::vector<std::string>> blocks;
    bool inData = false, numbers = false;
    for (const std::string& line : LogLines()) {
      if (line == "Begin data") {
        blocks.emplace_back();
        inData = numbers = true;
      } else if (line == "End data" || line.rfind("Time needed", 0) == 0) {
        inData = false;
      } else if (numbers) {
        numbers = false;  // the column-number line
      } else if (inData) {
        blocks.back().push_back(line);
      }
    }
    return blocks;
  }
  std::vector<int> RowsPerLayerBlock() const {
    std::vector<int> rows;
    for (const auto& block : DataRows()) rows.push_back(static_cast<int>(block.size()));
    return rows;
  }

  static const TIsotope& IsotopeOf(int lay, int el, int iso) {
    return *Target->Layer[lay]->Element[el]->Isotope[iso];
  }

  // Energy of the half-height of the front edge of S near Eedge:
  // the plateau just below the edge is extrapolated to the edge from 45 and
  // 90 keV below Eedge, and the crossing is interpolated between channel
  // centres.
  static double HalfHeightEnergy(const TSpectrum& S, double Eedge) {
    const auto y = [&](double E) { return S.Get_Data(static_cast<int>(E)); };
    const double half = (2 * y(Eedge - 45) - y(Eedge - 90)) / 2;
    for (int ch = static_cast<int>(Eedge) + 60; ch > Eedge - 60; --ch)
      if (S.Get_Data(ch - 1) >= half) {
        const double lo = S.Get_Data(ch - 1), hi = S.Get_Data(ch);
        return ch - 0.5 + (lo - half) / (lo - hi);
      }
    return 0;
  }

  TTestFolder Folder{"sim"};
};

}  // namespace zorvik::test
