// Brisolt over the real transport: objects of one process share the data
// source, the members read parameters with their fixed sizes and types, the
// spectrum comes back as an array, and Dravelin reads the same counts.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "apps/readers/cam/CAMBackend.h"
#include "tests/apps/readers/brisolt/BrisoltFixture.h"

namespace zorvik::test {
namespace {

using pa::TAutoObject;
using pa::TVariant;
using pa::TVarType;

// Drives the Brisolt server through automation calls and compares what comes back with the
// generated file. Call already expects the transport to succeed, so a false return value means
// that the reader refused the request, and GetLastError then holds the reason. Output arguments
// are read from the Args of the result, not from the variants passed in. The data source belongs
// to the server process, so a file opened through one object is open for the others there. The
// last test runs a separate reader program on the same file as a cross-check.
class Brisolt : public TBrisoltTest {};

TEST_F(Brisolt, ObjectsOfOneProcessShareTheDataSource) {
  TCAMTestSpectrum s = Spectrum(8192);
  s.McaType = "Spectro 9";
  const std::string file = CAMFile("run.cnf", s);
  // Equal endpoints show that the second Create reached the process of the first; without that,
  // the reads through b below would find no open file.
  TAutoObject a = Create(kBrisoltProgId), b = Create(kBrisoltProgId);
  ASSERT_FALSE(a.Empty() || b.Empty());
  EXPECT_EQ(Endpoint(a), Endpoint(b));

  EXPECT_TRUE(Call(a, "OpenFileDataSource", {TVariant(file)}).Value.AsBool());
  pa::TCallResult r = Call(b, "GetParam_Long", {Code(CAM_L_CHANNELS), TVariant(0)});
  EXPECT_TRUE(r.Value.AsBool());
  EXPECT_EQ(r.Args[1].Type(), TVarType::I4);
  EXPECT_EQ(r.Args[1].AsInteger(), 8192);
  r = Call(b, "GetParam_Double", {Code(CAMLiveTime), TVariant(0.0)});
  EXPECT_TRUE(r.Value.AsBool());
  EXPECT_EQ(r.Args[1].AsDouble(), 3540.0);
  // The generator pads the type to 24 bytes with blanks, so getting the nine characters back also
  // shows that the padding is removed.
  r = Call(a, "GetParam_String", {Code(CAM_T_MCATYPE), TVariant()});
  EXPECT_TRUE(r.Value.AsBool());
  EXPECT_EQ(r.Args[1].AsString(), "Spectro 9");
  // One closes for both.
  EXPECT_TRUE(Call(b, "CloseFileDataSource").Value.AsBool());
  // 536870919 in the expected text is the channel-count code 0x20000007 in decimal. The read fails
  // because b closed the source that a had opened.
  r = Call(a, "GetParam_Long", {Code(CAM_L_CHANNELS), TVariant(0)});
  EXPECT_FALSE(r.Value.AsBool());
  EXPECT_EQ(
      Call(a, "GetLastError").Value.AsString(),
      "Problem reading the CAM file Routine SadGetParam, Parameter 536870919, unknown error.");
}

TEST_F(Brisolt, VariantsFollowTheTypeTable) {
  TCAMTestSpectrum s = Spectrum(64);
  s.McaType = "Spectro 9";
  TAutoObject o = Create(kBrisoltProgId);
  ASSERT_TRUE(Call(o, "OpenFileDataSource", {TVariant(CAMFile("v.cnf", s))}).Value.AsBool());
  // A single of our own, read as a single and given back as a double.
  EXPECT_TRUE(Call(o, "SetParam_Float", {Code(0x20000185), TVariant::R4(1.25f)}).Value.AsBool());
  // The generated file has no values under 0x20000185 and 0x20000186; they exist only because
  // these calls store them, so they must come before the table below.
  const std::uint16_t seven = 7;
  EXPECT_TRUE(Call(o, "SetParam_uShort", {Code(0x20000186), TVariant::UI2(seven)}).Value.AsBool());

  const struct {
    std::uint32_t Code;
    TVariant In;
    bool Ok;
    TVariant Out;
  } cases[] = {
      {CAM_L_CHANNELS, TVariant(), false, TVariant()},  // Empty: nothing read
      {CAM_L_CHANNELS, TVariant::Null(), false, TVariant::Null()},
      {CAM_L_CHANNELS, TVariant(std::int32_t{0}), true, TVariant(std::int32_t{64})},
      {CAM_L_CHANNELS, TVariant::UI4(0), true, TVariant::UI4(64)},
      {0x20000185, TVariant::R4(0), true, TVariant(1.25)},
      {CAMRealTime, TVariant(0.0), true, TVariant(3600.0)},
      {CAM_T_MCATYPE, TVariant(std::string("x")), true, TVariant(std::string("Spectro 9"))},
      {0x20000186, TVariant::UI2(0), true, TVariant::UI2(7)},
      {0x20000186, TVariant::I2(0), true, TVariant::I2(7)},
  };
  // The type of the variant passed in selects how the value is read. The same stored 7 comes back
  // as UI2 or I2, and the channel count as I4 or UI4. A single is the exception: it returns as a
  // double, and 1.25 is used because both types hold it exactly. Empty and Null select no type, so
  // the call returns false and leaves them as they were.
  for (const auto& c : cases) {
    const pa::TCallResult r = Call(o, "GetParam_Variant", {Code(c.Code), c.In});
    EXPECT_EQ(r.Value.AsBool(), c.Ok) << VarTypeName(c.In.Type());
    ASSERT_EQ(r.Args.size(), 2u);
    // The type is compared apart from the value, so that a right number in the wrong variant type
    // is reported as such.
    EXPECT_EQ(r.Args[1].Type(), c.Out.Type()) << VarTypeName(c.In.Type());
    EXPECT_TRUE(r.Args[1] == c.Out) << VarTypeName(c.In.Type()) << " " << r.Args[1].AsString();
  }
}

TEST_F(Brisolt, SizesAreFixedByTheMember) {
  TAutoObject o = Create(kBrisoltProgId);
  ASSERT_TRUE(
      Call(o, "OpenFileDataSource", {TVariant(CAMFile("s.cnf", Spectrum(64)))}).Value.AsBool());
  // GetParam_Short asks for 2 bytes of the 4-byte channel count.
  EXPECT_FALSE(Call(o, "GetParam_Short", {Code(CAM_L_CHANNELS), TVariant()}).Value.AsBool());
  // Status 5 is the size mismatch. The number is printed as eight hex digits, and the explanation
  // follows after a CRLF.
  const std::string mismatch =
      "Problem reading the CAM file Procedure SadGetParam Error code (Hex) 00000005" + kCRLF +
      "The buffer size does not match the size of the parameter's value.";
  EXPECT_EQ(Call(o, "GetLastError").Value.AsString(), mismatch);
  EXPECT_EQ(Call(o, "GetLastError").Value.AsString(), mismatch) << "reading keeps the text";
  // A negative value shows that the sign survives both the two-byte store and the read back.
  EXPECT_TRUE(Call(o, "SetParam_Short", {Code(0x20000300), TVariant::I2(-5)}).Value.AsBool());
  pa::TCallResult r = Call(o, "GetParam_Short", {Code(0x20000300), TVariant()});
  EXPECT_TRUE(r.Value.AsBool());
  EXPECT_EQ(r.Args[1].AsInteger(), -5);
  EXPECT_EQ(Call(o, "GetLastError").Value.AsString(), "") << "a successful call clears it";
  // The string's bytes without a terminating zero: a 4-byte value.
  EXPECT_TRUE(
      Call(o, "SetParam_String", {Code(0x20000301), TVariant(std::string("abcd"))}).Value.AsBool());
  // The bytes 61 62 63 64 read as a little-endian integer give 0x64636261. With a terminating zero
  // the value would be five bytes long and this four-byte read would be refused.
  r = Call(o, "GetParam_Long", {Code(0x20000301), TVariant(0)});
  EXPECT_TRUE(r.Value.AsBool());
  EXPECT_EQ(r.Args[1].AsInteger(), 0x64636261);
  EXPECT_TRUE(
      Call(o, "SetParam_Long", {Code(0x20000302), TVariant(std::int32_t{-9})}).Value.AsBool());
  EXPECT_TRUE(Call(o, "SetParam_Double", {Code(0x20000303), TVariant(2.5)}).Value.AsBool());
  r = Call(o, "GetParam_Double", {Code(0x20000303), TVariant(0.0)});
  EXPECT_EQ(r.Args[1].AsDouble(), 2.5);
  // The same four bytes read as unsigned: -9 becomes 4294967296 - 9 = 4294967287, which is
  // 0xFFFFFFF7.
  r = Call(o, "GetParam_uLong", {Code(0x20000302), TVariant()});
  EXPECT_EQ(r.Args[1].Type(), TVarType::UI4);
  EXPECT_EQ(r.Args[1].IntValue(), 0xFFFFFFF7);

  // A failed open: the reader's status text.
  const std::string missing = FWork.Dir() + "missing.cnf";
  EXPECT_FALSE(Call(o, "OpenFileDataSource", {TVariant(missing)}).Value.AsBool());
  EXPECT_EQ(Call(o, "GetLastError").Value.AsString(),
            "Problem reading the CAM file Procedure SadOpenDataSource Error code (Hex) 00000001" +
                kCRLF + "The file does not exist or cannot be read.");
}

TEST_F(Brisolt, SpectrumByDispIdAndByName) {
  const TCAMTestSpectrum s = Spectrum(4096);
  TAutoObject o = Create(kBrisoltProgId);
  ASSERT_TRUE(Call(o, "OpenFileDataSource", {TVariant(CAMFile("s.cnf", s))}).Value.AsBool());
  // Dispatch id 212 and the lower-case name must reach the same member, so both results go through
  // the same checks.
  const pa::TCallResult byId = o.Invoke(212, pa::TInvokeKind::Call, {TVariant()});
  const pa::TCallResult byName = Call(o, "getspectrum", {TVariant()});
  for (const pa::TCallResult* r : {&byId, &byName}) {
    ASSERT_TRUE(r->Ok) << r->Error.Description;
    EXPECT_TRUE(r->Value.AsBool());
    ASSERT_EQ(r->Args[0].Type(), TVarType::Array);
    const pa::TSafeArray& a = r->Args[0].Array();
    EXPECT_EQ(a.ElementType(), TVarType::I4);
    EXPECT_EQ(a.LowerBound(), 0);
    // Bounds 0 to 4096 make 4097 elements. Element 0 is a zero filler and channel k sits at index
    // k, whereas the generator keeps it at Counts[k - 1].
    ASSERT_EQ(a.UpperBound(), 4096);
    EXPECT_EQ(a.At(0)->AsInteger(), 0);
    for (int k = 1; k <= 4096; ++k)
      ASSERT_EQ(a.At(k)->AsInteger(), static_cast<std::int32_t>(s.Counts[k - 1]));
  }
  // A failure leaves the caller's variant as it was.
  EXPECT_TRUE(Call(o, "CloseFileDataSource").Value.AsBool());
  // The array from the successful call is passed in again, so a failing call that emptied or
  // replaced the argument would show up in the comparison.
  const pa::TCallResult failed = Call(o, "GetSpectrum", {byId.Args[0]});
  EXPECT_FALSE(failed.Value.AsBool());
  EXPECT_TRUE(failed.Args[0] == byId.Args[0]);
  EXPECT_NE(Call(o, "GetLastError").Value.AsString(), "");
}

TEST_F(Brisolt, RegistrationSwitchesEndAfterTheirWork) {
  // Looks the class up anew at each call and gives the registered program path, or an empty string
  // when the lookup fails.
  const auto registered = [] {
    std::string server;
    pa::TAutomationError error;
    return pa::LookupClass(kBrisoltProgId, server, error) ? server : std::string();
  };
  EXPECT_EQ(registered(), BRISOLT_PROGRAM);
  const struct {
    const char* Switch;
    bool Registered;
  } steps[] = {
      {"-UnRegServerPerUser", false},
      {"-RegServer", true},
      {"/unregserver", false},
      {"/REGSERVERPERUSER", true},
  };
  // Each switch has to reverse the state left by the one before, starting from the registration
  // done in SetUp: off, on, off, on. A switch that did nothing would therefore be noticed. The
  // rows also mix dash and slash as well as upper and lower case.
  for (const auto& step : steps) {
    EXPECT_EQ(RunServerProgram(BRISOLT_PROGRAM, {step.Switch}), 0) << step.Switch;
    EXPECT_EQ(registered(), step.Registered ? BRISOLT_PROGRAM : "") << step.Switch;
  }
  // Without a switch there is nothing to do.
  EXPECT_EQ(RunServerProgram(BRISOLT_PROGRAM, {}), 2);
}

// The counts that the C program reads through libdravelin.so.
std::vector<std::string> DravelinLines(const std::string& file) {
  std::vector<std::string> lines;
  // The command passes through a shell; the single quotes keep a path with spaces in one piece.
  const std::string command = std::string("'") + ZORVIK_TEST_DRAVELIN + "' '" + file + "'";
  FILE* p = ::popen(command.c_str(), "r");
  // A command that cannot be started gives no lines, which the callers catch with their size
  // checks before indexing.
  if (!p) return lines;
  char line[256];
  while (std::fgets(line, sizeof line, p)) {
    std::string text = line;
    // Only the line end is removed, so an empty output line stays in the list as an empty string
    // and keeps its position.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    lines.push_back(text);
  }
  ::pclose(p);
  return lines;
}

TEST_F(Brisolt, DravelinReadsTheCountsBrisoltReturns) {
  TCAMTestSpectrum s = Spectrum(8192);
  // Index 5 is channel 6. 16777216 is 2 to the power 24, far above the pattern counts, which stay
  // below 1000003.
  s.Counts[5] = 16777216;  // exact as a float
  const std::string file = CAMFile("d.cnf", s);
  TAutoObject o = Create(kBrisoltProgId);
  ASSERT_TRUE(Call(o, "OpenFileDataSource", {TVariant(file)}).Value.AsBool());
  const pa::TCallResult r = Call(o, "GetSpectrum", {TVariant()});
  ASSERT_EQ(r.Args[0].Type(), TVarType::Array);
  const std::vector<std::string> lines = DravelinLines(file);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "");  // nothing printed by the reading itself
  EXPECT_EQ(lines[1], "result 0 0 channels 8192 8192");
  // Two leading lines and one per channel: channel 1 is at lines[2] and channel 8192 at
  // lines[8193]. The exact size is asserted first, so the loop cannot run past the end.
  ASSERT_EQ(lines.size(), 2u + 8192u);
  for (int k = 1; k <= 8192; ++k)
    ASSERT_EQ(lines[1 + k], std::to_string(r.Args[0].Array().At(k)->AsInteger())) << k;

  // A missing file: the message of the failed open, without a line end.
  const std::vector<std::string> missing = DravelinLines(FWork.Dir() + "none.cnf");
  ASSERT_GE(missing.size(), 2u);
  EXPECT_EQ(missing[0], "Error opening data file 1Error opening data file 1");
  EXPECT_EQ(missing[1], "result 2 2 channels -1 -1");
}

}  // namespace
}  // namespace zorvik::test
