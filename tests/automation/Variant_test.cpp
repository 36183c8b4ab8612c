// Variants, their conversions and their wire form; member tables and the
// resolution of late-bound requests.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <limits>

#include "platform/automation/TypeInfo.h"
#include "platform/automation/Wire.h"

using namespace zorvik::platform::automation;
using nlohmann::json;

namespace {

// Checks the automation layer's value and call rules with tables of cases: each loop labels its
// case with SCOPED_TRACE, runs one library function and compares the result or the exact error
// text. The first group converts variants between types, turns dates into ISO text and back, and
// probes array bounds. The wire group encodes values to JSON, decodes the same text again, and
// splits bytes from a socket pair into lines. The last group resolves members against one shared
// interface table and then fits argument lists to them, so the order of that table's entries
// matters to the tests that index it.
struct TConversionCase {
  const char* Label;
  TVariant Value;
  TVarType Target;
  bool Ok;
  TVariant Expected;    // when Ok
  const char* Message;  // when not Ok
};

// Reals become integers by rounding halves to the even neighbour, so 2.5 gives 2, 3.5 gives 4 and
// -2.5 gives -2. Range is checked against the target: 2147483647.0 still fits I4, one more
// overflows, and 40000 exceeds the I2 limit of 32767. NaN and infinity count as overflow, while
// text that is no number, Null and arrays are type mismatches. Empty converts to 0 or to empty
// text.
TEST(AutomationVariant, ConversionsFollowTheDispatchRules) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const TConversionCase cases[] = {
      {"half to even down", TVariant(2.5), TVarType::I4, true, TVariant(2), ""},
      {"half to even up", TVariant(3.5), TVarType::I4, true, TVariant(4), ""},
      {"negative half", TVariant(-2.5), TVarType::I4, true, TVariant(-2), ""},
      {"largest I4", TVariant(2147483647.0), TVarType::I4, true, TVariant(2147483647), ""},
      {"beyond I4", TVariant(2147483648.0), TVarType::I4, false, {}, "Overflow."},
      {"NaN", TVariant(nan), TVarType::I4, false, {}, "Overflow."},
      {"infinity", TVariant(inf), TVarType::I4, false, {}, "Overflow."},
      {"beyond I2", TVariant(40000), TVarType::I2, false, {}, "Overflow."},
      {"negative UI4", TVariant(-1), TVarType::UI4, false, {}, "Overflow."},
      {"UI4 high", TVariant(4294967295.0), TVarType::UI4, true, TVariant::UI4(4294967295u), ""},
      {"text number", TVariant(" 12.5 "), TVarType::R8, true, TVariant(12.5), ""},
      {"text to integer", TVariant("7.5"), TVarType::I4, true, TVariant(8), ""},
      {"text with comma", TVariant("1,5"), TVarType::R8, false, {}, "Type mismatch."},
      {"plain text", TVariant("abc"), TVarType::I4, false, {}, "Type mismatch."},
      {"empty text", TVariant(""), TVarType::R8, false, {}, "Type mismatch."},
      {"true as integer", TVariant(true), TVarType::I4, true, TVariant(-1), ""},
      {"false as integer", TVariant(false), TVarType::I4, true, TVariant(0), ""},
      {"2 is true", TVariant(2), TVarType::Bool, true, TVariant(true), ""},
      {"0 is false", TVariant(0), TVarType::Bool, true, TVariant(false), ""},
      {"text true", TVariant("TRUE"), TVarType::Bool, true, TVariant(true), ""},
      {"Null to integer", TVariant::Null(), TVarType::I4, false, {}, "Type mismatch."},
      {"Empty to integer", TVariant(), TVarType::I4, true, TVariant(0), ""},
      {"Empty to text", TVariant(), TVarType::BStr, true, TVariant(""), ""},
      {"real to text", TVariant(0.1), TVarType::BStr, true, TVariant("0.1"), ""},
      {"R4 beyond range", TVariant(1e39), TVarType::R4, false, {}, "Overflow."},
      {"ISO text to date", TVariant("2023-12-15T06:00:00"), TVarType::Date, true,
       TVariant::Date(45275.25), ""},
      {"array to integer", TVariant(TSafeArray()), TVarType::I4, false, {}, "Type mismatch."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    TVariant result;
    TAutomationError error;
    // An ASSERT leaves the whole test at the first wrong outcome, so neither the result nor the
    // message is compared after a conversion that went the other way.
    ASSERT_EQ(ChangeType(c.Value, c.Target, result, error), c.Ok);
    if (c.Ok)
      EXPECT_TRUE(result == c.Expected) << VarTypeName(result.Type());
    else
      EXPECT_EQ(error.Description, c.Message);
  }
  // Reading a true variant directly as an integer must agree with the conversion table above: -1,
  // not 1.
  EXPECT_EQ(TVariant(true).AsInteger(), -1);
}

TEST(AutomationVariant, DatesCountDaysFrom1899December30) {
  const struct {
    double Days;
    const char* Iso;
  } cases[] = {
      {0.0, "1899-12-30T00:00:00"},
      {45275.25, "2023-12-15T06:00:00"},
      {1.5, "1899-12-31T12:00:00"},
      {-1.25, "1899-12-29T06:00:00"},  // the time of day counts forward
      {2.0, "1900-01-01T00:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Iso);
    EXPECT_EQ(DateToIso(c.Days), c.Iso);
    // Starts at a value that no case expects, so a parse that reports success without storing a
    // date fails the comparison.
    double back = 1e9;
    ASSERT_TRUE(IsoToDate(c.Iso, back));
    EXPECT_DOUBLE_EQ(back, c.Days);
  }
  double d = 0;
  // Has the right shape but names a day that February lacks, so checking the digits alone is not
  // enough.
  EXPECT_FALSE(IsoToDate("2023-02-30", d));
  EXPECT_FALSE(IsoToDate("15.12.2023", d));
}

TEST(AutomationVariant, SafeArraysKeepTheirBounds) {
  // Each bounds pair is a lower bound and an element count, not a lower and an upper bound. The
  // upper bound is lower + count - 1, here 1 + 0 - 1 = 0, which is how an empty array still keeps
  // its base of 1.
  TSafeArray empty1(TVarType::R8, {{1, 0}});
  EXPECT_EQ(empty1.LowerBound(), 1);
  EXPECT_EQ(empty1.UpperBound(), 0);
  EXPECT_EQ(empty1.Size(), 0u);
  // Two rows by three columns, both counted from 1, so (2, 3) is the last element. The write
  // through the pointer from At must show up in Elements.
  TSafeArray m(TVarType::I4, {{1, 2}, {1, 3}});
  *m.At(2, 3) = TVariant(23);
  EXPECT_EQ(m.Elements().back().AsInteger(), 23);
  // Subscripts outside the bounds give a null pointer: 3 is past the two rows, and 0 in the next
  // check lies below the lower bound of 1.
  EXPECT_EQ(m.At(3, 1), nullptr);
  EXPECT_EQ(m.At(1, 0), nullptr);
  EXPECT_EQ(m.At(1), nullptr) << "no 1-D access to a 2-D array";
}

}  // namespace

namespace {

// Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. After a
// failed decode the caller still gets a variant and goes on. The null argument means there is no
// resolver, so dispatch references cannot be decoded here.
TVariant Decode(const std::string& text) {
  TVariant v;
  std::string error;
  EXPECT_TRUE(VariantFromJson(json::parse(text), nullptr, v, error)) << text << ": " << error;
  return v;
}

// Types that plain JSON can tell apart travel bare; the others are wrapped in an object whose "vt"
// names the type. NaN and the infinities are sent as strings because JSON numbers cannot express
// them.
TEST(AutomationWire, ValuesHaveTheirJsonForms) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  TSafeArray m(TVarType::R8, {{1, 2}, {1, 3}});
  // Fills the storage in order with 1 to 6. The expected rows [1,2,3] and [4,5,6] therefore also
  // fix the layout: the last subscript varies fastest.
  for (int k = 0; k < 6; ++k) m.Elements()[k] = TVariant(static_cast<double>(k + 1));
  const struct {
    const char* Label;
    TVariant Value;
    // Compared as exact text, so keys must be listed alphabetically, the order in which
    // nlohmann::json keeps and dumps them, and without spaces.
    const char* Json;
  } cases[] = {
      {"Empty", TVariant(), "null"},
      {"Null", TVariant::Null(), R"({"vt":"null"})"},
      {"true", TVariant(true), "true"},
      {"I4", TVariant(-7), "-7"},
      {"R8", TVariant(2.0), "2.0"},
      {"text", TVariant("×10¹⁵ ° µ"), "\"×10¹⁵ ° µ\""},
      {"I2", TVariant::I2(3), R"({"v":3,"vt":"i2"})"},
      {"UI2", TVariant::UI2(65535), R"({"v":65535,"vt":"ui2"})"},
      {"UI4", TVariant::UI4(4000000000u), R"({"v":4000000000,"vt":"ui4"})"},
      {"R4", TVariant::R4(0.5f), R"({"v":0.5,"vt":"r4"})"},
      {"NaN", TVariant(nan), R"({"v":"NaN","vt":"r8"})"},
      {"+Infinity", TVariant(inf), R"({"v":"Infinity","vt":"r8"})"},
      {"-Infinity", TVariant(-inf), R"({"v":"-Infinity","vt":"r8"})"},
      {"date", TVariant::Date(45275.25),
       R"({"iso":"2023-12-15T06:00:00","v":45275.25,"vt":"date"})"},
      {"stream", TVariant::Stream({'Z', 'v', 'k'}), R"({"base64":"WnZr","vt":"stream"})"},
      {"array 1..3",
       TVariant(
           TSafeArray::Vector(TVarType::R8, 1, {TVariant(10.0), TVariant(20.0), TVariant(30.0)})),
       R"({"data":[10.0,20.0,30.0],"lbound":1,"vt":"r8"})"},
      {"array 1..0", TVariant(TSafeArray(TVarType::R8, {{1, 0}})),
       R"({"data":[],"lbound":1,"vt":"r8"})"},
      {"array 0..-1", TVariant(TSafeArray(TVarType::Variant, {{0, 0}})),
       R"({"data":[],"lbound":0,"vt":"variant"})"},
      {"2-D", TVariant(m), R"({"data":[[1.0,2.0,3.0],[4.0,5.0,6.0]],"lbound":[1,1],"vt":"r8"})"},
      {"bytes",
       TVariant(TSafeArray::Vector(TVarType::UI1, 0, {TVariant::Integer(TVarType::UI1, 255)})),
       R"({"base64":"/w==","lbound":0,"vt":"ui1"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    EXPECT_EQ(VariantToJson(c.Value).dump(), c.Json);
    TVariant back = Decode(c.Json);
    // The round trip must restore the type as well as the value. For the NaN case this holds only
    // if variant equality treats two NaNs as equal, unlike the comparison of plain doubles.
    EXPECT_TRUE(back == c.Value) << VarTypeName(back.Type());
  }
}

TEST(AutomationWire, ReadsWhatWritersMaySendAndRefusesTheRest) {
  // 5000000000 is above 2147483647, the largest I4, so the type changes rather than the number
  // being cut off.
  EXPECT_EQ(Decode("5000000000").Type(), TVarType::R8) << "beyond I4: a real";
  // The writer sends both "v" and "iso" for a date, but the ISO text alone is enough for the
  // reader.
  EXPECT_TRUE(Decode(R"({"vt":"date","iso":"1899-12-30T00:00:00"})") == TVariant::Date(0));
  EXPECT_TRUE(Decode(R"({"vt":"r4","v":"NaN"})").Type() == TVarType::R4);
  const TVariant list = Decode("[1, \"a\"]");
  // Must be fatal, because the checks below treat the variant as an array. A bare JSON list has no
  // "lbound" and gets a lower bound of 0.
  ASSERT_EQ(list.Type(), TVarType::Array);
  EXPECT_EQ(list.Array().LowerBound(), 0);
  EXPECT_EQ(list.Array().Size(), 2u);
  const char* bad[] = {
      R"({"vt":"i2","v":40000})",                // out of range
      R"({"vt":"xyz","v":1})",                   // no such type
      R"({"lbound":[1,1],"data":[[1],[1,2]]})",  // ragged rows
      R"({"lbound":"a","data":[]})",
      R"({"vt":"stream","base64":"**"})",
      R"({"vt":"dispatch","endpoint":"x","object":1})",  // no resolver here
  };
  // Every text is valid JSON, so the refusal has to come from VariantFromJson. The error string is
  // new in each round, which shows that this very call filled it.
  for (const char* text : bad) {
    TVariant v;
    std::string error;
    EXPECT_FALSE(VariantFromJson(json::parse(text), nullptr, v, error)) << text;
    EXPECT_FALSE(error.empty());
  }
}

TEST(AutomationWire, LinesAreSplitAndOverlongOnesDropped) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  TLineReader reader;
  // One write carries a complete line ended by CR LF plus the beginning of a second one, so the
  // reader has to strip both end characters and hold back the rest.
  ASSERT_TRUE(WriteAll(fds[0], "{\"a\":1}\r\n{\"b\"", 1000));
  EXPECT_EQ(reader.Read(fds[1]), TLineReader::TRead::Data);
  std::string line;
  // Set to true beforehand so that the later check proves NextLine cleared it for a line of normal
  // length.
  bool overlong = true;
  ASSERT_TRUE(reader.NextLine(line, overlong));
  EXPECT_EQ(line, "{\"a\":1}");
  EXPECT_FALSE(overlong);
  EXPECT_FALSE(reader.NextLine(line, overlong)) << "the second line is not complete";
  ::close(fds[0]);
  // With the writing end closed, the read reports the end of the stream, even though an unfinished
  // second line was received earlier.
  EXPECT_EQ(reader.Read(fds[1]), TLineReader::TRead::Closed);
  ::close(fds[1]);
}

}  // namespace

namespace {

const TInterfaceInfo& Table() {
  // Built on the first call and kept for the whole run, which lets resolved members hold pointers
  // into it.
  static const TInterfaceInfo info = [] {
    TInterfaceInfo i;
    i.Name = "ITest";
    // The argument tests pick entries by position, 0 for Emin and 3 for Add, so new members belong
    // at the end. OLEUser appears twice under one DISPID, once for get and once for put, to make
    // the resolver choose by kind.
    i.Members = {
        {"Emin", TMemberKind::GetPut, 210, {}, TVarType::R8, "Value"},
        {"Count", TMemberKind::Method, 1, {}, TVarType::I4, "Value"},
        {"Version", TMemberKind::Get, 2, {}, TVarType::BStr, "Value"},
        {"Add",
         TMemberKind::Method,
         3,
         {{"A", TVarType::R8, TParamDir::In, false, {}},
          {"B", TVarType::R8, TParamDir::In, true, TVariant(1.0)}},
         TVarType::R8,
         "Value"},
        {"OLEUser", TMemberKind::Get, 201, {}, TVarType::BStr, "Value"},
        {"OLEUser", TMemberKind::Put, 201, {}, TVarType::BStr, ""},
    };
    return i;
  }();
  return info;
}

TEST(AutomationDispatch, MembersResolveByNameInAnyCaseOrByDispId) {
  const struct {
    const char* Label;
    const char* Name;
    // Counts only when Name is empty; the cases that look up by name pass 0.
    std::int32_t DispId;
    TInvokeKind Kind;
    std::size_t Args;
    const char* Member;  // null: fails
    // The kind the request is resolved to, which may differ from the one asked for: a get on the
    // method Count becomes a call, and a call on the property Version becomes a get.
    TInvokeKind As;
    const char* Message;
  } cases[] = {
      {"lower-case name", "emin", 0, TInvokeKind::Get, 0, "Emin", TInvokeKind::Get, ""},
      {"DISPID 210", "", 210, TInvokeKind::Put, 1, "Emin", TInvokeKind::Put, ""},
      {"get on a method", "count", 0, TInvokeKind::Get, 0, "Count", TInvokeKind::Call, ""},
      {"call on a get", "Version", 0, TInvokeKind::Call, 0, "Version", TInvokeKind::Get, ""},
      {"get and put apart", "oleuser", 0, TInvokeKind::Put, 1, "OLEUser", TInvokeKind::Put, ""},
      {"put on get-only", "Version", 0, TInvokeKind::Put, 1, nullptr, TInvokeKind::Put,
       "Member not found. 'Version' is read only."},
      {"put on a method", "Count", 0, TInvokeKind::Put, 1, nullptr, TInvokeKind::Put,
       "Member not found. 'Count' is a method, not a property."},
      {"unknown name", "Emax", 0, TInvokeKind::Get, 0, nullptr, TInvokeKind::Get, "Unknown name."},
      {"unknown DISPID", "", 999, TInvokeKind::Get, 0, nullptr, TInvokeKind::Get,
       "Member not found. No member has the DISPID 999."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    TResolvedMember r;
    TAutomationError e;
    const bool ok = ResolveMember(Table(), c.Name, c.DispId, c.Kind, c.Args, r, e);
    ASSERT_EQ(ok, c.Member != nullptr);
    if (ok) {
      // Compares with the table's spelling, so a request for "emin" must lead to the entry "Emin".
      EXPECT_EQ(r.Member->Name, c.Member);
      EXPECT_EQ(r.Kind, c.As);
    } else {
      EXPECT_EQ(e.Description, c.Message);
    }
  }
}

TEST(AutomationDispatch, ArgumentsAreCountedCompletedAndConverted) {
  TResolvedMember add{&Table().Members[3], TInvokeKind::Call};
  TAutomationError e;
  // One text argument for a member with two parameters: PrepareArguments changes the list in
  // place, turning "2" into the real 2.0 and appending 1.0 for the omitted B.
  std::vector<TVariant> args{TVariant("2")};
  ASSERT_TRUE(PrepareArguments(add, args, e));
  ASSERT_EQ(args.size(), 2u);
  EXPECT_TRUE(args[0] == TVariant(2.0));
  EXPECT_TRUE(args[1] == TVariant(1.0)) << "the default of the optional parameter";
  // One below and one above the accepted range. A is required and B optional, so 1 or 2 arguments
  // are valid.
  for (std::size_t n : {0u, 3u}) {
    std::vector<TVariant> wrong(n, TVariant(1));
    TAutomationError count;
    EXPECT_FALSE(PrepareArguments(add, wrong, count));
    EXPECT_EQ(count.Description, "Invalid number of parameters. 'Add' takes 1 to 2 (A, B), " +
                                     std::to_string(n) + " given.");
    EXPECT_EQ(count.Code, kErrBadParamCount);
    EXPECT_EQ(count.Member, "Add");
  }
  std::vector<TVariant> text{TVariant("x")};
  TAutomationError mismatch;
  EXPECT_FALSE(PrepareArguments(add, text, mismatch));
  EXPECT_EQ(mismatch.Description, "Type mismatch. Argument 1 of 'Add' takes r8, not the text \"x\".");
  // Argument positions in errors count from 1, so the first argument is 1 rather than 0.
  EXPECT_EQ(mismatch.Argument, 1);
  EXPECT_EQ(mismatch.Expected, "r8");
  // Emin declares no parameters, yet a put must carry the value to store, so an empty list is
  // refused.
  TResolvedMember put{&Table().Members[0], TInvokeKind::Put};
  std::vector<TVariant> none;
  TAutomationError putCount;
  EXPECT_FALSE(PrepareArguments(put, none, putCount)) << "a put needs its value";
}

}  // namespace
