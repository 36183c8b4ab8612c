// The main program's CAM import end to end: the built zorvik and brisolt
// registered per user, a CAM file of the generator read with format 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/apps/readers/brisolt/BrisoltFixture.h"
#include "tests/common/TestEnvironment.h"

namespace zorvik::test {
namespace {

namespace fs = std::filesystem;
using pa::TAutoObject;
using pa::TVariant;

class ZorvikImport : public TBrisoltTest {
 protected:
  void SetUp() override {
    TBrisoltTest::SetUp();
    ASSERT_EQ(RunServerProgram(ZORVIK_PROGRAM, {"-RegServerPerUser"}), 0);
    pa::SetServerStartTimeoutMs(120000);
  }
  // The Brisolt processes that still listen.
  std::vector<int> BrisoltProcesses() const {
    std::vector<int> pids;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(FRuntime.Folder(), ec)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("Brisolt-", 0) == 0) pids.push_back(PidOf(e.path().string()));
    }
    return pids;
  }
  TScopedEnv FPlatform{"QT_QPA_PLATFORM", "offscreen"};
};

TEST_F(ZorvikImport, ReadSpectrumDataReadsTheCAMFileThroughBrisolt) {
  const TCAMTestSpectrum s = Spectrum(8192);
  const std::string file = CAMFile("measured.cnf", s);
  std::vector<std::uint8_t> cut = MakeCAMFile(s);
  cut.resize(cut.size() - 100);
  const std::string damaged = FWork.Dir() + "damaged.cnf";
  std::ofstream(damaged, std::ios::binary)
      .write(reinterpret_cast<const char*>(cut.data()), static_cast<std::streamsize>(cut.size()));
  {
    TAutoObject app = Create("Zorvik.App");
    TAutoObject setup = Create("Zorvik.Setup");
    TAutoObject spectrum = Create("Zorvik.Spectrum");
    ASSERT_FALSE(app.Empty() || setup.Empty() || spectrum.Empty());

    const pa::TCallResult read = Call(app, "ReadSpectrumData", {TVariant(file), TVariant(2)});
    EXPECT_TRUE(read.Value.AsBool()) << app.Get("LastMessage").Value.AsString();
    const TVariant counts = Call(spectrum, "GetDataArray", {TVariant(1)}).Value;
    ASSERT_EQ(counts.Type(), pa::TVarType::Array);
    const pa::TSafeArray& a = counts.Array();
    EXPECT_EQ(a.LowerBound(), 0);
    ASSERT_EQ(a.UpperBound(), 8192);
    EXPECT_EQ(a.At(0)->AsDouble(), 0.0);
    for (int k = 1; k <= 8192; ++k)
      ASSERT_EQ(a.At(k)->AsDouble(), static_cast<double>(s.Counts[k - 1])) << k;
    EXPECT_EQ(setup.Get("RealTime").Value.AsDouble(), 3600.0);
    EXPECT_EQ(setup.Get("LiveTime").Value.AsDouble(), 3540.0);
    // 2000-01-01 00:00:00 as an automation date.
    EXPECT_EQ(spectrum.Get("StartAcquisition").Value.AsDouble(), 36526.0);

    // Each read releases its Brisolt object: the server ends at that release.
    for (int pid : BrisoltProcesses())
      EXPECT_TRUE(WaitForProcessEnd(pid, 60000)) << "brisolt " << pid;

    // A damaged file: false, and the import's last box names the file (the
    // reader's status text was in the box before it, as Brisolt gives it).
    EXPECT_FALSE(Call(app, "ReadSpectrumData", {TVariant(damaged), TVariant(2)}).Value.AsBool());
    const std::string message = app.Get("LastMessage").Value.AsString();
    EXPECT_EQ(message.rfind("Unable to read file", 0), 0u) << message;
    EXPECT_NE(message.find(damaged), std::string::npos) << message;
    TAutoObject cam = Create(kBrisoltProgId);
    EXPECT_FALSE(Call(cam, "OpenFileDataSource", {TVariant(damaged)}).Value.AsBool());
    EXPECT_EQ(Call(cam, "GetLastError").Value.AsString(),
              "Problem reading the CAM file Procedure SadOpenDataSource Error code (Hex) 00000003" +
                  kCRLF + "A block of the CAM file is damaged or cut short.");
    cam.Clear();
    for (int pid : BrisoltProcesses())
      EXPECT_TRUE(WaitForProcessEnd(pid, 60000)) << "brisolt " << pid;
  }
}

}  // namespace
}  // namespace zorvik::test
