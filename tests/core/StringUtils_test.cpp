/*
 * Checks joining, quoting, searching, parsing and number formatting of text, mostly by running
 * tables of inputs and expected outputs through one helper at a time and printing the input on a
 * mismatch. Outputs are often preset to odd values, so a test can tell a written result from an
 * untouched one. The decimal separator is state shared by the whole process, so the tests that
 * change it hand it back when they end. Two tests also switch environment variables or the process
 * locale to a comma locale, and undo that by scope or by an explicit call. The last group drives a
 * reader through a text step by step, where each call depends on the position the previous one
 * left.
 */
#include "core/StringUtils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/CommaLocale.h"

// glibc keeps the search path of every locale opened through LOCPATH; the
// locale test below needs LOCPATH, so that allocation is no leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }

namespace {

// The number of parts must be 2, 3, 4 or 7, the only sizes that Join passes on.
struct JoinCase {
  std::vector<std::string> parts;
  std::string expected;
};

// Bridges a run-time list to calls with a fixed number of arguments, so that one table can cover
// several argument counts.
std::string Join(const std::vector<std::string>& p) {
  switch (p.size()) {
    case 2:
      return ConcatWords(p[0], p[1]);
    case 3:
      return ConcatWords(p[0], p[1], p[2]);
    case 4:
      return ConcatWords(p[0], p[1], p[2], p[3]);
    case 7:
      return ConcatWords(p[0], p[1], p[2], p[3], p[4], p[5], p[6]);
    default:
      // No row expects this text, so a row with a size not listed above fails instead of passing
      // unnoticed.
      return "unsupported";
  }
}

TEST(ConcatWords, JoinRule) {
  // Parts are trimmed first, then a blank goes between neighbours unless a character at the joint
  // forbids it. "It is", "10", "%", "." gets a blank before "10" but none before "%" or ".",
  // giving "It is 10%.". An empty part adds neither text nor a second blank, so "b", "", "c"
  // becomes "b c".
  const JoinCase cases[] = {
      {{"Layer 1 ", " is empty"}, "Layer 1 is empty"},
      {{"Value", ", please"}, "Value, please"},
      {{"(", "see below"}, "(see below"},
      {{"[", "x"}, "[x"},
      {{"45", "°"}, "45°"},
      {{"3", "× 2"}, "3× 2"},
      {{"3 ×", "2"}, "3 ×2"},
      {{"", "  b"}, "b"},
      {{"a  ", ""}, "a"},
      {{"a", "b", "", "c"}, "a b c"},
      {{"It is", "10", "%", "."}, "It is 10%."},
      {{"Why", "?"}, "Why?"},
      {{"a", "!"}, "a!"},
      {{"a", ":"}, "a:"},
      {{"a", ";"}, "a;"},
      {{"(a", ")"}, "(a)"},
      {{"[a", "]"}, "[a]"},
      {{"a", "-b"}, "a -b"},
      // A character above 255 never suppresses the blank.
      {{"a", "\u2212b"}, "a \u2212b"},
      {{"x\u2013", "y"}, "x\u2013 y"},
      {{"a\t", "\r\nb"}, "a b"},
      {{"1", "2", "3", "4", "5", "6", "7"}, "1 2 3 4 5 6 7"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Join(c.parts), c.expected) << c.parts[0] << "|" << c.parts[1];
}

TEST(ConcatWords, DoAddBlankTakesTrimmedParts) {
  // The answer needs both sides: an empty side, a "%" opening the right part or a "(" ending the
  // left one rules the blank out.
  EXPECT_TRUE(DoAddBlank("a", "b"));
  EXPECT_FALSE(DoAddBlank("", "b"));
  EXPECT_FALSE(DoAddBlank("a", ""));
  EXPECT_FALSE(DoAddBlank("a", "%"));
  EXPECT_FALSE(DoAddBlank("(", "a"));
}

TEST(Quoting, DQuotedStrAndQuotedFileName) {
  // Every second argument is the quoted one. It is trimmed before the quotes go on, so the blanks
  // around the name do not end up inside them.
  EXPECT_EQ(DQuotedStr("File", " data.txt ", "not found"), "File 'data.txt' not found");
  EXPECT_EQ(DQuotedStr("File", "", "not found"), "File not found");
  // A name made of blanks is empty after trimming, so the quotes disappear along with it rather
  // than leaving ''.
  EXPECT_EQ(DQuotedStr("File", "   ", "not found"), "File not found");
  EXPECT_EQ(DQuotedStr("Select", "SRIM", "."), "Select 'SRIM'.");
  EXPECT_EQ(DQuotedStr("Click", "Setup", "and select", "Ion", "."),
            "Click 'Setup' and select 'Ion'.");
  // The empty second quoted argument drops out in the middle, and its neighbours "b" and "c" are
  // joined by a single blank.
  EXPECT_EQ(DQuotedStr("a", "1", "b", "", "c", "3", "d"), "a '1' b c '3' d");
  EXPECT_EQ(DQuotedStr("a", "1", "b", "2", "c", "3", "d", "4", "e"), "a '1' b '2' c '3' d '4' e");
  const std::string q = QuotedFileName("a b.txt");
  EXPECT_EQ(q, "\"a b.txt\"");
  // Seven characters of the name plus the two quotes; the blank inside the name is kept.
  EXPECT_EQ(q.size(), 9u);
}

TEST(Scripts, SuperAndSubScript) {
  // The superscripts of 1, 2 and 3 are U+00B9, U+00B2 and U+00B3, away from the block at U+2070
  // that holds the others, so one fixed offset from the digit cannot produce them.
  EXPECT_EQ(SuperScript("-12"), "\u207B\u00B9\u00B2");
  EXPECT_EQ(SuperScript("+0345"), "\u207A\u2070\u00B3\u2074\u2075");
  // Characters without a mapping pass through, so only the "2" changes here.
  EXPECT_EQ(SuperScript("cm2/g"), "cm\u00B2/g");
  EXPECT_EQ(SuperScript("µ"), "µ");
  EXPECT_EQ(SuperScript(U'x'), U'x');
  // Subscript digits are contiguous from U+2080, unlike the superscripts, but the table spells
  // them out so that the expectation does not repeat an offset calculation.
  const char32_t sub[] = {0x2080, 0x2081, 0x2082, 0x2083, 0x2084,
                          0x2085, 0x2086, 0x2087, 0x2088, 0x2089};
  for (int d = 0; d < 10; ++d) EXPECT_EQ(SubScript(U'0' + d), sub[d]);
  EXPECT_EQ(SubScript(U'+'), 0x208Au);
  EXPECT_EQ(SubScript(U'-'), 0x208Bu);
  EXPECT_EQ(SubScript(U'a'), U'a');
}

TEST(Lookup, StringFromStringsAndDynArray) {
  std::vector<std::string> list;
  // An empty list has no valid index, so even 0 gives the fallback text.
  EXPECT_EQ(StringFromStrings(list, 0), "Unknown");
  // The return value is the index of the added string, which can be handed straight to
  // StringFromStrings.
  EXPECT_EQ(AddStringToDynArray(list, "RBS"), 0);
  EXPECT_EQ(AddStringToDynArray(list, "ERDA"), 1);
  EXPECT_EQ(StringFromStrings(list, 0), "RBS");
  EXPECT_EQ(StringFromStrings(list, 1), "ERDA");
  // Both ends are guarded: one below the first index and one past the last give the fallback
  // instead of reading outside the list.
  EXPECT_EQ(StringFromStrings(list, -1), "Unknown");
  EXPECT_EQ(StringFromStrings(list, 2), "Unknown");
}

TEST(Search, PosX) {
  // The result is the 1-based position of the n-th match, or 0 when there is none. Matches may
  // overlap: "aa" occurs in "aaaa" at 1, 2 and 3, so n = 3 gives 3 and n = 4 gives 0. An empty
  // search text and an n below 1 also give 0.
  struct {
    const char* sub;
    const char* s;
    int n;
    int expected;
  } cases[] = {
      {"a", "banana", 2, 4},
      {"aa", "aaaa", 2, 2},
      {"aa", "aaaa", 3, 3},
      {"aa", "aaaa", 4, 0},
      {"a", "banana", 4, 0},
      {"a", "banana", 0, 0},
      {"a", "banana", -1, 0},
      {"", "banana", 1, 0},
      {".", "7.0.3.9", 3, 6},
      {"x", "", 1, 0},
      // Positions count characters, not bytes.
      {"b", "\u00e4\u00f6b", 1, 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PosX(c.sub, c.s, c.n), c.expected) << c.sub << " in " << c.s;
}

TEST(Search, SplitString) {
  std::string l, m, r;
  // Only the first separator splits; the second "=" stays in the right part.
  SplitString("=", "x=1=2", l, m, r);
  EXPECT_EQ(l, "x");
  EXPECT_EQ(m, "=");
  EXPECT_EQ(r, "1=2");
  // The three strings still hold the previous result, so the empty checks below show that a miss
  // clears the middle and right parts and puts the whole text on the left.
  SplitString(">", "no separator", l, m, r);
  EXPECT_EQ(l, "no separator");
  EXPECT_EQ(m, "");
  EXPECT_EQ(r, "");
  // An empty separator counts as not found, not as a match at the start.
  SplitString("", "abc", l, m, r);
  EXPECT_EQ(l, "abc");
  EXPECT_EQ(m, "");
}

TEST(Search, ContainsStr) {
  // Starting at 7, a value that no check below expects, shows that both outputs are written on a
  // hit as well as on a miss.
  int index = 7, position = 7;
  // The leading empty entry must be skipped, since an empty text would otherwise match anywhere.
  // "b" stands at position 1 of "banana", yet "an" wins because it comes earlier in the list.
  const std::vector<std::string> list = {"", "xyz", "an", "b"};
  EXPECT_TRUE(ContainsStr("banana", list, index, position));
  EXPECT_EQ(index, 2);  // the first element in list order, not in the text
  EXPECT_EQ(position, 2);
  EXPECT_FALSE(ContainsStr("cherry", list, index, position));
  // A miss is index -1 with position 0, since 0 is a valid index but not a valid 1-based position.
  EXPECT_EQ(index, -1);
  EXPECT_EQ(position, 0);
  EXPECT_FALSE(ContainsStr("anything", {""}));
  EXPECT_TRUE(ContainsStr("Canberra CAM", {"AVA", "CAM"}));
  EXPECT_TRUE(ContainsStr("\u00e4\u00e4an", list, index, position));
  // Two two-byte characters precede "an", so a count of bytes would give 5 here.
  EXPECT_EQ(position, 3);
}

TEST(Search, StrToSubStr) {
  struct {
    const char* s;
    const char* first;
    const char* rest;
  } cases[] = {
      {"  ENERGY   2000 keV ", "ENERGY", "2000 keV"},
      {"single", "single", ""},
      {"  single\t", "single", ""},
      {"", "", ""},
      {"a\tb c", "a\tb", "c"},  // only the blank separates words
  };
  for (const auto& c : cases) {
    // The marks show that both outputs are overwritten even when the input is empty or has just
    // one word.
    std::string first = "?", rest = "?";
    StrToSubStr(c.s, first, rest);
    EXPECT_EQ(first, c.first) << c.s;
    EXPECT_EQ(rest, c.rest) << c.s;
  }
}

TEST(Numbers, TryStrToNumberSyntax) {
  // Blanks are accepted before a number but not after it, and the whole text must be a plain
  // decimal number. Too small a value underflows to 0 and still succeeds (1e-400), while one too
  // large is refused (1e400), as are hexadecimal, "inf" and "nan".
  struct {
    const char* s;
    bool ok;
    double value;
  } cases[] = {
      {"1.5", true, 1.5}, {"  -2", true, -2},  {"+3e2", true, 300}, {"1E-3", true, 1e-3},
      {".5", true, 0.5},  {"5.", true, 5},     {"1e-400", true, 0}, {"", false, 0},
      {" ", false, 0},    {"1,5", false, 0},   {"1.5 ", false, 0},  {"1e", false, 0},
      {"e5", false, 0},   {"-", false, 0},     {"0x10", false, 0},  {"inf", false, 0},
      {"nan", false, 0},  {"1e400", false, 0}, {"12abc", false, 0}, {"1.2.3", false, 0},
  };
  for (const auto& c : cases) {
    // A failed conversion must leave the variable alone, so -99 has to survive in the rows marked
    // false.
    double v = -99;
    EXPECT_EQ(TryStrToNumber(c.s, v), c.ok) << c.s;
    EXPECT_EQ(v, c.ok ? c.value : -99) << c.s;
  }
}

TEST(Numbers, StrToVal) {
  // Result is 0 for success and -1 for a bad word or no number at all. Reading stops at the bad
  // word: "1 2 x 4" gives -1 with two values, and the 4 is not reached. A sixth number is ignored
  // without an error because there are five outputs.
  struct {
    const char* s;
    int result;
    int count;
    std::vector<double> values;
  } cases[] = {
      {"1.5, 2;3", 0, 3, {1.5, 2, 3}},
      {"1 2 x 4", -1, 2, {1, 2}},
      {"1 2 3 4 5 6", 0, 5, {1, 2, 3, 4, 5}},
      {"", -1, 0, {}},
      {"   \t ", -1, 0, {}},
      {"\t7\r\n", 0, 1, {7}},
      {"1e3\v-2", 0, 2, {1000, -2}},
      {"x 1", -1, 0, {}},
  };
  for (const auto& c : cases) {
    double v[5] = {-1, -1, -1, -1, -1};
    // The count must be written even when nothing was read, so it starts at a value that no row
    // expects.
    int count = -9;
    EXPECT_EQ(StrToVal(c.s, v[0], v[1], v[2], v[3], v[4], count), c.result) << c.s;
    EXPECT_EQ(count, c.count) << c.s;
    for (int i = 0; i < 5; ++i) {
      const double expected = i < c.count ? c.values[static_cast<std::size_t>(i)] : -1;
      EXPECT_EQ(v[i], expected) << c.s << " output " << i;  // untouched beyond Count
    }
  }
}

TEST(Numbers, StrToKeywordParam) {
  std::string key;
  double value = -1;
  bool error = true;
  StrToKeywordParam("ENERGY 2000", key, value, error);
  EXPECT_EQ(key, "ENERGY");
  EXPECT_EQ(value, 2000);
  EXPECT_FALSE(error);
  // Preset again so that the 0 expected after the failed conversion cannot be a leftover.
  value = -1;
  StrToKeywordParam("ENERGY abc", key, value, error);
  EXPECT_TRUE(error);
  EXPECT_EQ(value, 0);
  // A missing number is an error, but the keyword is still delivered.
  StrToKeywordParam("Theta", key, value, error);
  EXPECT_EQ(key, "Theta");
  EXPECT_TRUE(error);

  double v1 = -1, v2 = -1;
  // Words after the second number are ignored and are no error.
  StrToKeywordParam2("Range 10 20.5 extra", key, v1, v2, error);
  EXPECT_EQ(key, "Range");
  EXPECT_EQ(v1, 10);
  EXPECT_EQ(v2, 20.5);
  EXPECT_FALSE(error);
  // The two numbers are converted independently: the bad first one becomes 0 and sets the error,
  // while the second is still read as 3.
  StrToKeywordParam2("Range x 3", key, v1, v2, error);
  EXPECT_TRUE(error);
  EXPECT_EQ(v1, 0);
  EXPECT_EQ(v2, 3);
  StrToKeywordParam2("Range 4", key, v1, v2, error);
  EXPECT_TRUE(error);
  EXPECT_EQ(v1, 4);
  EXPECT_EQ(v2, 0);
}

TEST(Numbers, ParseValue) {
  // The number starts after the key, with blanks in between allowed, and ends at the next blank.
  // In "LT=12.5 CT=3" the key "CT=" is therefore found behind another pair and gives 3. A key that
  // is absent, empty or followed by no number fails.
  struct {
    const char* s;
    const char* key;
    bool ok;
    double value;
  } cases[] = {
      {"LT=12.5 CT=3", "CT=", true, 3},  {"LT=12.5 CT=3", "LT=", true, 12.5},
      {"LT= 12.5", "LT=", true, 12.5},   {"LT=    12.5   CT=3", "LT=", true, 12.5},
      {"LT=12.5 CT=3", "RT=", false, 0}, {"LT=abc", "LT=", false, 0},
      {"LT=", "LT=", false, 0},          {"LT=1", "", false, 0},
  };
  for (const auto& c : cases) {
    double v = -1;
    EXPECT_EQ(ParseValue(c.s, c.key, v), c.ok) << c.s << " / " << c.key;
    // The value is compared only on success; the 0 in the failing rows is a filler.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.s;
    }
  }
}

class FloatToStrXTest : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so a separator set in one test does not reach the next.
  void TearDown() override { SetUserDecimalSeparator(""); }
};

// Both texts come from the same call and differ only in the separator, so one row serves both
// settings.
struct FormatCase {
  int decimals;
  double value;
  const char* point;
  const char* comma;
};

// Values from 1 to below 1e6 get the requested decimals. From 0.001 to below 1 the decimals grow
// so that decimals + 1 significant digits remain: with 2, 0.05 gives 0.0500 and 0.005 gives
// 0.00500. Outside that range the exponent form takes over, as for 0.0005 and 1e6. Zero is fixed
// and drops its minus sign. With no decimals, 2.5e6 shows as 2E+06 because the tie goes to the
// even digit.
const FormatCase kFormatCases[] = {
    {2, 12.3456, "12.35", "12,35"},
    {2, 0.5, "0.500", "0,500"},
    {2, 0.05, "0.0500", "0,0500"},
    {2, 0.005, "0.00500", "0,00500"},
    {2, 0.0005, "5.00E-04", "5,00E-04"},
    {2, 2.5e6, "2.50E+06", "2,50E+06"},
    {2, 0, "0.00", "0,00"},
    {2, -0.0, "0.00", "0,00"},
    {2, 1, "1.00", "1,00"},
    {2, -12.3456, "-12.35", "-12,35"},
    {2, -0.0005, "-5.00E-04", "-5,00E-04"},
    {1, 0.1, "0.10", "0,10"},
    {1, 2, "2.0", "2,0"},
    {3, 12.5, "12.500", "12,500"},
    {0, 150, "150", "150"},
    {0, 0, "0", "0"},
    {0, 0.5, "0.5", "0,5"},
    {0, 2.5e6, "2E+06", "2E+06"},
    {2, 999999.99, "999999.99", "999999,99"},
    {2, 1e6, "1.00E+06", "1,00E+06"},
    {2, 0.001, "0.00100", "0,00100"},
    {2, 1e-20, "1.00E-20", "1,00E-20"},
    {2, 1e100, "1.00E+100", "1,00E+100"},
    // At most 15 significant digits in fixed notation.
    {20, 1.0 / 3.0, "0.333333333333333000000", "0,333333333333333000000"},
    {12, 12345.678901234567, "12345.678901234600", "12345,678901234600"},
};

TEST_F(FloatToStrXTest, MagnitudeRulesUnderPointAndComma) {
  SetUserDecimalSeparator(".");
  for (const auto& c : kFormatCases)
    EXPECT_EQ(FloatToStrX(c.decimals, c.value), c.point) << c.decimals << " " << c.value;
  SetUserDecimalSeparator(",");
  for (const auto& c : kFormatCases)
    EXPECT_EQ(FloatToStrX(c.decimals, c.value), c.comma) << c.decimals << " " << c.value;
}

TEST_F(FloatToStrXTest, NotFiniteValues) {
  // These texts contain no separator and ignore the number of decimals, so no separator is set
  // first.
  EXPECT_EQ(FloatToStrX(2, std::nan("")), "NAN");
  EXPECT_EQ(FloatToStrX(2, HUGE_VAL), "INF");
  EXPECT_EQ(FloatToStrX(2, -HUGE_VAL), "-INF");
}

// Numbers are formatted on several threads while the separator changes:
// each text is whole, under the one separator or the other.
TEST_F(FloatToStrXTest, ThreadsFormatWhileTheSeparatorChanges) {
  std::atomic<bool> done{false};
  // Workers only count mismatches; the single check follows after they have ended.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  // The workers capture the locals by reference, so they must be joined before this function
  // returns.
  for (int t = 0; t < 3; ++t)
    threads.emplace_back([&] {
      while (!done.load())
        for (const auto& c : kFormatCases) {
          const std::string text = FloatToStrX(c.decimals, c.value);
          // The separator may change between the call and this comparison, so either text is
          // accepted; a half-changed one matches neither.
          if (text != c.point && text != c.comma) ++wrong;
        }
    });
  for (int k = 0; k < 2000; ++k) SetUserDecimalSeparator(k % 2 ? "," : "");
  // Set after the last change, so the workers may format during the whole run of changes; each
  // finishes its current pass over the table before it stops.
  done = true;
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : FName(name) {
    // The old text is copied before setenv runs, because the pointer from getenv may no longer be
    // valid after the variable changes.
    if (const char* old = std::getenv(name)) FOld = old, FHad = true;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (FHad)
      ::setenv(FName, FOld.c_str(), 1);
    else
      ::unsetenv(FName);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers here pass literals.
  const char* FName;
  std::string FOld;
  // Tells a variable that was set to an empty text from one that was not set, which the destructor
  // must remove instead.
  bool FHad = false;
};

// The separator follows the user's locale from the environment; the
// process's own number conversions keep the point.
TEST_F(FloatToStrXTest, FollowsTheUserLocale) {
  {
    // LC_ALL outranks LC_NUMERIC and LANG, so the result does not depend on the settings of the
    // machine running the test.
    ScopedEnv all("LC_ALL", "C");
    EXPECT_EQ(UserDecimalSeparator(), ".");
    EXPECT_EQ(FloatToStrX(2, 0.5), "0.500");
  }
  const zorvik::test::TCommaLocale german;
  // Skips only the comma part; the checks under the C locale have already run.
  if (!german.Built()) GTEST_SKIP() << "localedef cannot build de_DE.UTF-8 here";
  {
    // LOCPATH tells glibc where to look for the freshly built locale, so it must be in place
    // before the separator is asked for.
    ScopedEnv path("LOCPATH", german.Dir());
    ScopedEnv all("LC_ALL", german.Name);
    EXPECT_EQ(UserDecimalSeparator(), ",");
    EXPECT_EQ(FloatToStrX(2, 12.3456), "12,35");
    EXPECT_EQ(FloatToStrX(2, 2.5e6), "2,50E+06");
    // Numbers of files are unaffected.
    EXPECT_EQ(FormatReal23(1.5), " 1.50000000000000E+0000");
    double v = 0;
    EXPECT_TRUE(TryStrToNumber("1.25", v));
    EXPECT_EQ(v, 1.25);
  }
}

// A windowing toolkit sets the process's own locale from the environment.
// The formats must then give what they give under the C locale: the set
// separator for shown numbers, "." for stored ones.
TEST_F(FloatToStrXTest, TheProcessLocaleChangesNoFormat) {
  const zorvik::test::TCommaLocale german;
  if (!german.Built()) GTEST_SKIP() << "localedef cannot build de_DE.UTF-8 here";
  // Gathers the output of the formatters in a fixed order, so two runs under different process
  // locales can be compared as whole lists.
  const auto texts = [] {
    std::vector<std::string> t;
    for (const auto& c : kFormatCases) {
      t.push_back(FloatToStrX(c.decimals, c.value));
      t.push_back(FloatToStrX(c.decimals, c.value, "."));
    }
    t.push_back(FloatToStrGeneral(1234.5678));
    t.push_back(FormatReal23(-1234.5678));
    t.push_back(FormatFixedWidth(1234.5678, 10, 2));
    return t;
  };
  // Pinned, so that a difference between the two lists can come only from the process locale.
  SetUserDecimalSeparator(".");
  const std::vector<std::string> inC = texts();
  {
    ScopedEnv path("LOCPATH", german.Dir());
    // Must succeed, or the comparison would set the C locale against itself and prove nothing.
    ASSERT_NE(std::setlocale(LC_NUMERIC, german.Name), nullptr);
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5");  // the locale is in force
    const std::vector<std::string> inGerman = texts();
    // Put back before the check, since the process locale would otherwise carry over into later
    // tests.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(inGerman, inC);
  }
  // Equal lists could still be equally wrong, so one known text is checked as well: 12.3456 with
  // two decimals.
  EXPECT_EQ(inC[0], "12.35");
}

TEST(FormatReal23, TwentyThreeCharacters) {
  // The 23 characters are a sign column, one digit, the point, 14 decimals, "E", the exponent sign
  // and four exponent digits: 1+1+1+14+1+1+4. The sign column is blank for positive values and for
  // negative zero. Rounding may raise the exponent, as 999.9999999999999 becomes 1.0 with E+0003.
  // Values that are not finite are right-aligned to the same width.
  struct {
    double value;
    const char* text;
  } cases[] = {
      {1, " 1.00000000000000E+0000"},
      {1.5, " 1.50000000000000E+0000"},
      {-0.002, "-2.00000000000000E-0003"},
      {0, " 0.00000000000000E+0000"},
      {-0.0, " 0.00000000000000E+0000"},
      {1e12, " 1.00000000000000E+0012"},
      {1234.56789012346, " 1.23456789012346E+0003"},
      {1.00782503207, " 1.00782503207000E+0000"},
      {999.9999999999999, " 1.00000000000000E+0003"},
      {1e-300, " 1.00000000000000E-0300"},
      {-1.7976931348623157e308, "-1.79769313486232E+0308"},
      {HUGE_VAL, "                   +Inf"},
      {-HUGE_VAL, "                   -Inf"},
      {std::nan(""), "                    Nan"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatReal23(c.value), c.text);
    EXPECT_EQ(FormatReal23(c.value).size(), 23u);
  }
}

TEST(FloatToStrGeneral, ShortestFormFixedFrom1EMinus5To15IntegerDigits) {
  // Trailing zeros are dropped, and the exponent has neither a plus sign nor padding.
  // 123456789012345 has 15 integer digits and stays fixed, while 1e15 has 16 and becomes 1E15. At
  // the low end 1e-5 is still fixed, but 0.001 / 238, about 4.2e-6, is not.
  const struct {
    double value;
    const char* separator;
    const char* text;
  } cases[] = {
      {0, ".", "0"},
      {-0.0, ".", "0"},
      {1, ".", "1"},
      {1000.5, ",", "1000,5"},
      {-2.5, ".", "-2.5"},
      {0.1 + 0.2, ".", "0.3"},  // 15 significant digits
      {1.0 / 3, ".", "0.333333333333333"},
      {0.001 / 4.0026, ".", "0.000249837605556388"},
      {0.001 / 12, ".", "0.0000833333333333333"},  // fixed down to 1e-5
      {1e-5, ".", "0.00001"},
      {0.001 / 238, ".", "4.20168067226891E-6"},
      {2.5e-7, ",", "2,5E-7"},
      {-3e-300, ".", "-3E-300"},
      {123456789012345, ".", "123456789012345"},
      {1e15, ".", "1E15"},
      {1.5e20, ".", "1.5E20"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStrGeneral(c.value, c.separator), c.text) << c.value;
  EXPECT_EQ(FloatToStrGeneral(std::numeric_limits<double>::quiet_NaN()), "NAN");
  EXPECT_EQ(FloatToStrGeneral(-std::numeric_limits<double>::infinity()), "-INF");
}

TEST(FloatToStrGeneral, GivenSignificantDigits) {
  // The digit count limits both the precision and the longest fixed integer part: with 3, 170
  // stays fixed but 1234 turns into 1.23E3. The form is chosen after rounding.
  const struct {
    double value;
    int digits;
    const char* separator;
    const char* text;
  } cases[] = {
      {2000, 6, ".", "2000"},
      {1500.5, 6, ",", "1500,5"},
      {170, 3, ".", "170"},
      {12.3456, 3, ".", "12.3"},
      {0.05, 3, ".", "0.05"},
      {999999, 6, ".", "999999"},
      {999999.5, 6, ".", "1E6"},  // rounds up to seven integer digits
      {1234567, 6, ".", "1.23457E6"},
      {1234, 3, ".", "1.23E3"},  // more integer digits than significant ones
      {-0.000123456, 6, ".", "-0.000123456"},
      {0.00001, 6, ".", "0.00001"},
      {9.9999996e-6, 6, ".", "0.00001"},  // rounded into the fixed range
      {2.5e-7, 6, ",", "2,5E-7"},
      {1e300, 6, ".", "1E300"},
      {0, 6, ".", "0"},
      {1.0 / 3, 1, ".", "0.3"},
      {1.0 / 3, 20, ".", "0.333333333333333"},  // at most 15 digits
  };
  for (const auto& c : cases)
    EXPECT_EQ(FloatToStrGeneral(c.value, c.digits, c.separator), c.text)
        << c.value << " with " << c.digits;
  EXPECT_EQ(FloatToStrGeneral(std::numeric_limits<double>::infinity(), 6), "INF");
}

TEST(FormatFixedWidth, RightAlignedAndWidenedWhenTooLong) {
  // The width is a minimum: 1234567.891 takes 11 characters and is not cut to 7, whereas 15.000
  // gets one blank to reach 7.
  struct {
    double value;
    int width, decimals;
    const char* text;
  } cases[] = {
      {15, 7, 3, " 15.000"},    {0, 6, 2, "  0.00"},
      {-1.5, 8, 2, "   -1.50"}, {1234567.891, 7, 3, "1234567.891"},
      {2.0006, 6, 3, " 2.001"}, {0.12345, 0, 4, "0.1235"},
      {180, 6, 2, "180.00"},    {1e6, 1, 0, "1000000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatFixedWidth(c.value, c.width, c.decimals), c.text) << c.value;
}

TEST(FormatReal23, ReadsBackToFifteenDigits) {
  const double values[] = {3.141592653589793, -2.718281828459045e-7, 6.02214076e23, 1e-5};
  for (double x : values) {
    double back = 0;
    ASSERT_TRUE(TryStrToNumber(FormatReal23(x), back));
    // Rounding to 14 decimals of the mantissa shifts a value by at most about 5e-15 of its size,
    // which lies within this tolerance but rules out a test for equality.
    EXPECT_NEAR(back, x, std::fabs(x) * 1e-14);
  }
}

TEST(FreeFormatReader, NumbersAcrossBlanksTabsAndLineEnds) {
  TFreeFormatReader r("  1.5\t2\r\n\r\n  -3e2 rest of line\n4 5\n");
  double a = 0, b = 0, c = 0;
  ASSERT_TRUE(r.ReadReal(a));
  ASSERT_TRUE(r.ReadReal(b));
  ASSERT_TRUE(r.ReadReal(c));
  EXPECT_EQ(a, 1.5);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, -300);
  EXPECT_EQ(r.LineNumber(), 3);
  r.ReadLn();  // the rest of the line is skipped
  int i = 0;
  ASSERT_TRUE(r.ReadInteger(i));
  EXPECT_EQ(i, 4);
  // Looks past blanks for the line end without consuming the next word, so the 5 can still be
  // read.
  EXPECT_FALSE(r.SeekEoln());
  ASSERT_TRUE(r.ReadInteger(i));
  EXPECT_EQ(i, 5);
  EXPECT_TRUE(r.SeekEoln());
  EXPECT_TRUE(r.SeekEof());
  EXPECT_FALSE(r.ReadReal(a));
  // The failed read at the end of the text leaves the earlier value in place.
  EXPECT_EQ(a, 1.5);
}

TEST(FreeFormatReader, BadWordsAndLines) {
  // A rejected word is still consumed, so the next call goes on with the following one: "1,5" and
  // "2.5x" fail, then 7 is read.
  TFreeFormatReader r("1,5 2.5x 7\n 2000000000000 12\n");
  double v = -1;
  EXPECT_FALSE(r.ReadReal(v));  // a comma is no decimal point
  EXPECT_FALSE(r.ReadReal(v));
  EXPECT_EQ(v, -1);
  int i = 0;
  EXPECT_TRUE(r.ReadInteger(i));
  EXPECT_EQ(i, 7);
  EXPECT_FALSE(r.ReadInteger(i));  // beyond the integer range
  EXPECT_TRUE(r.ReadInteger(i));
  EXPECT_EQ(i, 12);

  // "\r\n", "\r" and "\n" each end a line. Trailing blanks and empty lines are kept, and the last
  // line counts without a line end.
  TFreeFormatReader lines("first line \r\nsecond\rthird\n\nlast");
  std::string line;
  std::vector<std::string> all;
  while (lines.ReadLine(line)) all.push_back(line);
  EXPECT_EQ(all, (std::vector<std::string>{"first line ", "second", "third", "", "last"}));

  TFreeFormatReader z("26 Fe 7.87\n");
  ASSERT_TRUE(z.ReadInteger(i));
  EXPECT_EQ(i, 26);
  // Takes the rest of the line from directly behind the number, blank included, and stops before
  // the line end. That is why Eoln holds and Eof does not until ReadLn moves on.
  EXPECT_EQ(z.ReadString(), " Fe 7.87");
  EXPECT_TRUE(z.Eoln());
  EXPECT_FALSE(z.Eof());
  z.ReadLn();
  EXPECT_TRUE(z.Eof());
}

TEST(FreeFormatReader, OpensFiles) {
  // The process id keeps test processes running at the same time from sharing a file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("zorvik-reader-" + std::to_string(::getpid()));
  {
    std::ofstream out(file, std::ios::binary);
    // The UTF-8 byte order mark must be skipped, or the first word would not read as a number. The
    // text goes out as a separate literal because a "1" directly after \xBF would be taken into
    // the hex escape.
    out << "\xEF\xBB\xBF"
        << "1 2 3\r\n";
  }
  TFreeFormatReader r;
  ASSERT_TRUE(r.Open(file.string()));
  double sum = 0, v = 0;
  while (r.ReadReal(v)) sum += v;
  EXPECT_EQ(sum, 6);
  std::filesystem::remove(file);
  // Reopening the same reader on a missing file fails and leaves it at the end of its input.
  EXPECT_FALSE(r.Open(file.string()));
  EXPECT_TRUE(r.Eof());
}

}  // namespace
