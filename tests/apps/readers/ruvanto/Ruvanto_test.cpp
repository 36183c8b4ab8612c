// The data-file reader server through the real transport: the built
// "ruvanto" registered for the user in a settings store of the test's own,
// reading the shipped example, a file written by the project's own writer,
// a legacy file, a foreign file with two samples and a missing file.
#include <gtest/gtest.h>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// Bytes held by the program's live allocations (the sanitizer's allocator).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/readers/ruvanto/MainForm.h"
#include "apps/readers/ruvanto/ZorvikRuvanto.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "formats/Startup.h"
#include "formats/idf/IDFFile.h"
#include "tests/automation/AutomationFixture.h"
#include "tests/formats/IDFFileTestSupport.h"

namespace {

using namespace zorvik::test;
using zorvik::ruvanto::StreamArgumentText;
using zorvik::ruvanto::TMainForm;
namespace pa = zorvik::platform::automation;

const std::string kExample = ZORVIK_EXAMPLE;
const std::string kLegacy = std::string(ZORVIK_FIXTURES_DIR) + "/zvk/AuOnSi_684.zvk";
const std::string kForeign = std::string(ZORVIK_FIXTURES_DIR) + "/idf/foreign_two_samples.xml";

std::vector<std::uint8_t> FileBytes(const std::string& Name) {
  std::ifstream in(Name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  return {text.begin(), text.end()};
}

double SumOfLayers(const TTarget& T) {
  double d = 0;
  for (int i = 1; i <= T.NumLayers; ++i) d += T.Layer[i]->D;
  return d;
}

// The program's start-up once for the test program (element table, paths).
class RuvantoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    MessageDlgXInitialization();
    MessageDlgX->ShowMessage = false;
    ZorvikStartup();
  }
  static void TearDownTestSuite() { ZorvikShutdown(); }

  void SetUp() override {
    ASSERT_EQ(RunServerProgram(ZORVIK_RUVANTO, {"-RegServerPerUser"}), 0);
    pa::SetServerStartTimeoutMs(120000);  // the machine may be loaded
  }
  void TearDown() override {
    for (int pid : FPids) EXPECT_TRUE(WaitForProcessEnd(pid, 120000)) << "server " << pid;
  }

  pa::TAutoObject Create() {
    pa::TAutomationError error;
    pa::TAutoObject o = pa::CreateOleObject("Ruvanto.ZorvikRuvanto", error);
    EXPECT_FALSE(o.Empty()) << error.Description;
    if (!o.Empty()) {
      o.SetCallTimeout(60000);  // a hidden wait fails the test instead of hanging it
      const std::string endpoint = o.AsVariant().Object()->Endpoint();
      const auto dash = endpoint.rfind('-'), dot = endpoint.rfind(".sock");
      FPids.push_back(std::atoi(endpoint.substr(dash + 1, dot - dash - 1).c_str()));
    }
    return o;
  }
  static pa::TVariant Get(const pa::TAutoObject& o, const char* Member,
                          std::vector<pa::TVariant> Args = {}) {
    const pa::TCallResult r = o.Call(Member, std::move(Args));
    EXPECT_TRUE(r.Ok) << Member << ": " << r.Error.Description;
    return r.Value;
  }
  static bool Read(const pa::TAutoObject& o, const char* Member, pa::TVariant Arg) {
    return Get(o, Member, {std::move(Arg)}).AsBool();
  }

  // The file of the project's own writer: SiO2 (800) on carbon (1e5), a foil
  // of C, H and O (2000) and a carbon window (15).
  std::string WrittenFile() {
    TModel model;
    FillModel(model);
    const std::string name = FWork.Dir() + "written.xzvk";
    EXPECT_TRUE(WriteIDFToFile(Path->IDFTemplateFileName(), name, model.P, false));
    return name;
  }

  std::vector<int> FPids;
  TIsolatedSettings FSettings;
  TRuntimeFolder FRuntime;  // after the settings: ended before they go
  TTestFolder FWork{"ruvanto"};
};

TEST_F(RuvantoTest, AnswersForEachFileItReads) {
  // What the project's reader gives in this process, to compare with.
  TMainForm here;
  ASSERT_TRUE(here.ReadIDFFile(kExample));
  ASSERT_TRUE(here.ListOfSpectra.ExpSpectrum);
  const double start = here.ListOfSpectra.ExpSpectrum->StartAcquisition;
  const double thickness = SumOfLayers(here.Target);

  const pa::TAutoObject o = Create();
  ASSERT_FALSE(o.Empty());
  const pa::TCallResult before = o.Get("StartAcquisition");
  EXPECT_FALSE(before.Ok);
  EXPECT_EQ(before.Error.Description, "No experimental spectrum has been read.");

  auto expectExample = [&](const char* How) {
    SCOPED_TRACE(How);
    EXPECT_DOUBLE_EQ(Get(o, "Energy").AsDouble(), 2000);
    EXPECT_NEAR(Get(o, "Theta").AsDouble(), 165, 1e-9);
    EXPECT_NEAR(Get(o, "Alpha").AsDouble(), 0, 1e-9);
    EXPECT_NEAR(Get(o, "Beta").AsDouble(), 15, 1e-9);
    EXPECT_EQ(Get(o, "ProjectileName").AsString(), "He");
    EXPECT_EQ(Get(o, "ProjectileZ").AsInteger(), 2);
    EXPECT_NEAR(Get(o, "ProjectileMass").AsDouble(), 4.0026, 5e-5);
    EXPECT_EQ(Get(o, "TargetNumberOfLayers").AsInteger(), 2);
    EXPECT_NEAR(Get(o, "TargetThickness").AsDouble(), thickness, 1e-9 * thickness);
    const pa::TVariant date = Get(o, "StartAcquisition");
    EXPECT_EQ(date.Type(), pa::TVarType::Date);
    EXPECT_DOUBLE_EQ(date.RealValue(), start);
  };
  EXPECT_TRUE(Read(o, "ReadIDFFile", kExample));
  expectExample("file");

  const std::string written = WrittenFile();
  EXPECT_TRUE(Read(o, "ReadIDFFile", written));
  EXPECT_DOUBLE_EQ(Get(o, "Energy").AsDouble(), 1500);
  EXPECT_EQ(Get(o, "TargetNumberOfElements").AsInteger(), 3);
  EXPECT_EQ(Get(o, "TargetElements", {2}).AsString(), "C O ...");
  EXPECT_EQ(Get(o, "TargetElements", {3}).AsString(), "C O Si");
  EXPECT_EQ(Get(o, "TargetElements", {0}).AsString(), "C ...");
  EXPECT_EQ(Get(o, "FoilElements", {5}).AsString(), "C H O");
  EXPECT_EQ(Get(o, "WindowNumberOfLayers").AsInteger(), 1);
  EXPECT_EQ(Get(o, "FoilNumberOfLayers").AsInteger(), 1);
  EXPECT_NEAR(Get(o, "FoilThickness").AsDouble(), 2000, 1e-9);
  EXPECT_NEAR(Get(o, "WindowThickness").AsDouble(), 15, 1e-12);

  // The legacy format has no window: nothing of the previous file stays.
  EXPECT_TRUE(Read(o, "ReadZVKFile", kLegacy));
  EXPECT_EQ(Get(o, "WindowNumberOfLayers").AsInteger(), 0);
  EXPECT_EQ(Get(o, "WindowThickness").AsDouble(), 0);
  EXPECT_EQ(Get(o, "StartAcquisition").Type(), pa::TVarType::Date);
  EXPECT_EQ(Get(o, "EndAcquisition").Type(), pa::TVarType::Date);
  const double legacyEnergy = Get(o, "Energy").AsDouble();
  const int legacyLayers = Get(o, "TargetNumberOfLayers").AsInteger();

  EXPECT_FALSE(Read(o, "ReadIDFFile", FWork.Dir() + "missing.xzvk"));
  EXPECT_EQ(Get(o, "ProjectileName").AsString(), "XX");
  EXPECT_EQ(Get(o, "ProjectileZ").AsInteger(), -1);
  for (const char* count : {"TargetNumberOfLayers", "FoilNumberOfLayers", "WindowNumberOfLayers"})
    EXPECT_EQ(Get(o, count).AsInteger(), 0) << count;
  EXPECT_FALSE(o.Get("StartAcquisition").Ok);

  // Several samples: the first is read without a window or a wait for one.
  TMainForm foreign;
  ASSERT_TRUE(foreign.ReadIDFFile(kForeign));
  EXPECT_TRUE(Read(o, "ReadIDFFile", kForeign));
  EXPECT_DOUBLE_EQ(Get(o, "Energy").AsDouble(), foreign.Setup.E0);
  EXPECT_EQ(Get(o, "TargetNumberOfLayers").AsInteger(), foreign.Target.NumLayers);

  EXPECT_TRUE(Read(o, "ReadIDFStream", pa::TVariant::Stream(FileBytes(kExample))));
  expectExample("stream");

  EXPECT_TRUE(Read(o, "ReadZVKStream", pa::TVariant::Stream(FileBytes(kLegacy))));
  EXPECT_DOUBLE_EQ(Get(o, "Energy").AsDouble(), legacyEnergy);
  EXPECT_EQ(Get(o, "TargetNumberOfLayers").AsInteger(), legacyLayers);
  for (const pa::TVariant& wrong : {pa::TVariant(5), pa::TVariant("written.xzvk")}) {
    const pa::TCallResult r = o.Call("ReadZVKStream", {wrong});
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error.Description, "Type mismatch.");
  }
  // Null reads an empty text, which is no data file.
  EXPECT_FALSE(Read(o, "ReadIDFStream", pa::TVariant::Null()));
}

TEST_F(RuvantoTest, EachCreationHasAProcessAndAModelOfItsOwn) {
  pa::TAutoObject a = Create();
  pa::TAutoObject b = Create();
  ASSERT_FALSE(a.Empty());
  ASSERT_FALSE(b.Empty());
  ASSERT_EQ(FPids.size(), 2u);
  EXPECT_NE(FPids[0], FPids[1]);
  EXPECT_TRUE(Read(a, "ReadIDFFile", kExample));
  EXPECT_TRUE(Read(b, "ReadIDFFile", WrittenFile()));
  EXPECT_DOUBLE_EQ(Get(a, "Energy").AsDouble(), 2000);
  EXPECT_DOUBLE_EQ(Get(b, "Energy").AsDouble(), 1500);
  EXPECT_EQ(Get(a, "WindowNumberOfLayers").AsInteger(), 0);
  EXPECT_EQ(Get(b, "WindowNumberOfLayers").AsInteger(), 1);
  // Each process ends after its release (checked in TearDown).
}

std::size_t AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

TEST_F(RuvantoTest, RepeatedReadsFreeTheirTemporaries) {
  TMainForm form;
  ASSERT_TRUE(form.ReadIDFFile(kExample));
  ASSERT_TRUE(form.ReadZVKFile(kLegacy));
  ASSERT_TRUE(form.ReadIDFFile(kExample));
  const std::size_t after = AllocatedBytes();
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(form.ReadIDFFile(kExample));
  // The model holds the same file again: what a read left over would add up.
  EXPECT_LE(AllocatedBytes(), after + 64 * 1024);
}

TEST(RuvantoStream, BytesArraysAndNullBecomeText) {
  const std::string text = "<a>\xC2\xB5</a>";
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  std::vector<pa::TVariant> elements;
  for (std::uint8_t b : bytes) elements.push_back(pa::TVariant::Integer(pa::TVarType::UI1, b));
  EXPECT_EQ(StreamArgumentText(pa::TVariant::Stream(bytes)), text);
  EXPECT_EQ(StreamArgumentText(pa::TSafeArray::Vector(pa::TVarType::UI1, 0, elements)), text);
  EXPECT_EQ(StreamArgumentText(pa::TVariant::Null()), "");
  // A byte that starts no UTF-8 sequence becomes U+FFFD.
  EXPECT_EQ(StreamArgumentText(pa::TVariant::Stream({'a', 0xFF, 'b'})),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_THROW(StreamArgumentText(pa::TVariant(2.5)), pa::EOleError);
  EXPECT_THROW(StreamArgumentText(pa::TSafeArray::Vector(pa::TVarType::I4, 0, {1})), pa::EOleError);
}

}  // namespace
