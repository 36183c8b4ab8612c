/*
 * Checks the layer that reproduces Fortran input and output: format strings are parsed, records
 * are read into an InList of variables or written from an OutList of values, and RunTime puts
 * numbered units on top of that. The first tests drive the parser and the field conversion
 * directly with records held in memory. The later ones use files in a working folder and follow a
 * result file from Open through Write to Commit, which is the step that makes it visible.
 * RunProgram closes the chain by turning a thrown EngineStop into console lines and an exit
 * status.
 */
#include "engines/reaction/runtime/RunTime.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "engines/reaction/runtime/Program.h"
#include "tests/engines/reaction/EngineTestSupport.h"

namespace {

using engine::EngineStop;
using engine::FormatError;
using engine::InList;
using engine::OutList;

// The position is kept in the caller's used, captured by reference, so used has to outlive the
// source. Two reads given the same source continue one after the other, and a test can see how
// many records were taken. An empty optional marks the end of the file. Calling Records again sets
// used back to 0.
engine::RecordSource Records(std::vector<std::string> recs, std::size_t& used) {
  used = 0;
  return [recs = std::move(recs), &used]() -> std::optional<std::string> {
    if (used >= recs.size()) return std::nullopt;
    return recs[used++];
  };
}

// Each element starts at -99, so a value the read leaves out shows up in the comparison instead of
// passing for the 0 of a blank field. usedOut may stay null when the number of records does not
// matter.
std::vector<double> ReadReals(const std::string& fmt, const std::vector<std::string>& recs, int n,
                              std::size_t* usedOut = nullptr) {
  std::vector<double> v(static_cast<std::size_t>(n), -99.0);
  std::size_t used = 0;
  engine::FormattedRead(engine::ParseFormat(fmt), Records(recs, used), InList()(v.data(), n));
  if (usedOut) *usedOut = used;
  return v;
}

// Each finished record arrives through the callback, so the size of the result is the number of
// lines written and an empty string is a blank line.
std::vector<std::string> Write(const std::string& fmt, const OutList& values) {
  std::vector<std::string> out;
  engine::FormattedWrite(
      engine::ParseFormat(fmt), [&](std::string r) { out.push_back(r); }, values);
  return out;
}

TEST(FormatRead, RealFieldsTable) {
  struct Case {
    const char* fmt;
    const char* text;
    double value;
  };
  // Without a point the last five digits of an F10.5 field are decimals: 12345 becomes 12345 /
  // 10^5 = 0.12345. The 1P scale factor divides by ten on input, so 1.5 is read as 0.15, but it
  // leaves 1.5E1 at 15.
  const Case cases[] = {
      {"(F10.5)", "12345", 0.12345},       // implied decimals
      {"(F10.5)", "     12345", 0.12345},  // blanks are ignored
      {"(F10.5)", "", 0.0},                // short record: blank field
      {"(F10.5)", "          ", 0.0},      // all-blank field
      {"(F10.5)", "  -1.5    ", -1.5},     // explicit point wins
      {"(E10.5)", "  1.5E+02 ", 150.0},
      {"(E10.5)", "    1.5-02", 0.015},  // exponent without letter
      {"(E10.5)", "  2.5D1   ", 25.0},
      {"(F10.3)", " 1 2. 5   ", 12.5},     // embedded blanks are ignored
      {"(1P,F10.5)", "    1.5   ", 0.15},  // a field without exponent is scaled
      {"(1P,E10.5)", "    1.5E1 ", 15.0},  // one with exponent is not
      {"(2X,F5.2)", "xx 1.25", 1.25},      // nX skips columns
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fmt) + " \"" + c.text + "\"");
    EXPECT_DOUBLE_EQ(ReadReals(c.fmt, {c.text}, 1)[0], c.value);
  }
}

TEST(FormatRead, RepeatsReversionAndRecords) {
  std::size_t used = 0;
  // Eight values in a six-per-line format take two records.
  auto v = ReadReals("(6F10.5)",
                     {"       1.0       2.0       3.0       4.0       5.0       6.0",
                      "       7.0       8.0", "unread"},
                     8, &used);
  // Six values come from the first record; the format then starts again on the second for the
  // other two.
  EXPECT_EQ(used, 2u);
  EXPECT_DOUBLE_EQ(v[6], 7.0);
  EXPECT_DOUBLE_EQ(v[7], 8.0);

  // 15 of the 16 fields; the record is used up, the next read starts on the next one.
  std::vector<int> fields(15);
  std::string line;
  // Sixteen fields of five columns, each with the last digit of its number. If the second read
  // went on in the same record it would find the 6 of field 16 instead of the 7 on the next one.
  for (int i = 1; i <= 16; ++i) line += std::string(4, ' ') + std::to_string(i % 10);
  auto src = Records({line, "    7"}, used);
  engine::FormattedRead(engine::ParseFormat("(16I5)"), src, InList()(fields.data(), 15));
  EXPECT_EQ(fields[0], 1);
  EXPECT_EQ(fields[14], 5);
  int next = 0;
  engine::FormattedRead(engine::ParseFormat("(16I5)"), src, InList()(next));
  EXPECT_EQ(next, 7);

  // Reversion to the last top-level group: five records per line.
  int za[7];
  float val[7], code[7];
  InList list;
  // The items are interleaved in the order of the descriptors I7, F11.6 and F7.1. Each call adds
  // to list itself, as the returned value is dropped here.
  for (int i = 0; i < 7; ++i) list(za[i])(val[i])(code[i]);
  std::string l1, l2;
  // One group takes 7 + 11 + 7 = 25 columns, so five fill 125 columns and the sixth starts the
  // second record.
  for (int i = 1; i <= 5; ++i) l1 += "   " + std::to_string(1000 + i) + "   1.500000  100.5";
  for (int i = 6; i <= 7; ++i) l2 += "   " + std::to_string(1000 + i) + "  -2.250000 9999.0";
  engine::FormattedRead(engine::ParseFormat("(5(I7,F11.6,F7.1))"), Records({l1, l2}, used), list);
  EXPECT_EQ(za[4], 1005);
  EXPECT_EQ(za[6], 1007);
  EXPECT_FLOAT_EQ(val[6], -2.25f);
  EXPECT_FLOAT_EQ(code[5], 9999.0f);

  // Reversion to an inner group leaves the leading fields to the first record.
  auto w =
      ReadReals("(2F5.1,(5E10.5))",
                {"  1.0  2.0       3.0       4.0       5.0       6.0       7.0", "       8.0"}, 8);
  // The first record gives 2 + 5 = 7 values. The eighth is read from the second record with E10.5;
  // had the format started over at 2F5.1, the blank columns 1-5 would have given 0 instead of 8.
  EXPECT_DOUBLE_EQ(w[6], 7.0);
  EXPECT_DOUBLE_EQ(w[7], 8.0);
}

TEST(FormatRead, TextAndMixedRecord) {
  int eje = 0, res = 0, twoj = 0;
  std::string parity;
  float ex = 0;
  std::size_t used = 0;
  // The codes stand in columns 1-5 and 6-10, the parity sign in 15, the small integer in 16-17 and
  // the energy in 18-27. The text item is four characters long, so the one character read by A1 is
  // padded with blanks.
  engine::FormattedRead(engine::ParseFormat("(2I5,4X,A1,I2,F10.5)"),
                        Records({"    1 6012    - 3   4.43900"}, used),
                        InList()(eje)(res)(parity, 4)(twoj)(ex));
  EXPECT_EQ(eje, 1);
  EXPECT_EQ(res, 6012);
  EXPECT_EQ(parity, "-   ");
  EXPECT_EQ(twoj, 3);
  EXPECT_FLOAT_EQ(ex, 4.439f);

  std::string words[2];
  // A8 cuts the title every eight columns without regard to words, and the letter in column 17 is
  // left over because the list has two items.
  engine::FormattedRead(engine::ParseFormat("(10A8)"), Records({"Title of the deck"}, used),
                        InList()(words[0], 8)(words[1], 8));
  EXPECT_EQ(words[0], "Title of");
  EXPECT_EQ(words[1], " the dec");
}

TEST(FormatRead, FieldThatDoesNotFitIsAnError) {
  std::size_t used = 0;
  int i = 0;
  float x = 0;
  // A point or a letter in an integer field is refused; 1.5 is not truncated to 1.
  EXPECT_THROW(
      engine::FormattedRead(engine::ParseFormat("(I5)"), Records({"  1.5"}, used), InList()(i)),
      FormatError);
  EXPECT_THROW(
      engine::FormattedRead(engine::ParseFormat("(I5)"), Records({"  12a"}, used), InList()(i)),
      FormatError);
  EXPECT_THROW(engine::FormattedRead(engine::ParseFormat("(F10.5)"), Records({"   abc    "}, used),
                                     InList()(x)),
               FormatError);
  EXPECT_THROW(
      engine::FormattedRead(engine::ParseFormat("(F10.5)"), Records({}, used), InList()(x)),
      FormatError);  // end of file
  EXPECT_THROW(
      engine::FormattedRead(engine::ParseFormat("(A4)"), Records({"abcd"}, used), InList()(x)),
      FormatError);  // text descriptor for a number
  // An unknown descriptor and an unclosed bracket are found by the parser, before a record is
  // asked for.
  EXPECT_THROW(engine::ParseFormat("(I5,Q3)"), FormatError);
  EXPECT_THROW(engine::ParseFormat("(I5"), FormatError);
}

TEST(FormatWrite, FieldsTable) {
  struct Case {
    const char* fmt;
    OutList values;
    const char* text;
  };
  // A number too wide for its field becomes asterisks, as 123456 in I5. With 1P one digit stands
  // before the point and the exponent drops by one to match. Rounding can raise the exponent:
  // 9.99996 to four decimals gives 1.0000E+01, not 10.0000E+00. A three-digit exponent pushes out
  // the letter, as in 1.0000-120. Output ends at the first descriptor left without a value, and
  // text shorter than its field is set to the right.
  const Case cases[] = {
      {"(I5)", {123456}, "*****"},
      {"(I5)", {-42}, "  -42"},
      {"(F10.5)", {0.12345f}, "   0.12345"},
      {"(F6.2)", {-0.5}, " -0.50"},
      {"(F4.2)", {0.5}, "0.50"},
      {"(F3.2)", {0.5}, ".50"},  // no room for the leading zero
      {"(F6.0)", {6012.0f}, " 6012."},
      {"(F5.1)", {12345.0}, "*****"},
      {"(E12.5)", {12.5}, " 0.12500E+02"},
      {"(E10.4)", {0.0}, "0.0000E+00"},
      {"(1P,E11.4)", {-0.000123456}, "-1.2346E-04"},
      {"(1PE11.4)", {9.99996}, " 1.0000E+01"},
      {"(1P,D12.4)", {1.0e-120}, "  1.0000-120"},
      {"(F11.4,2(1P,E11.4))", {1.5, 12345.678, 0.001}, "     1.5000 1.2346E+04 1.0000E-03"},
      {"(F11.4,2(1P,E11.4))", {1.5, 12345.678}, "     1.5000 1.2346E+04"},
      {"(5X,'Total Hi2=',1P,D12.4,'  npoint=',I4)",
       {2.5, 3},
       "     Total Hi2=  2.5000D+00  npoint=   3"},
      {"('*',1X,A1,' + ',I3,A2)", {"p   ", 12, "C   "}, "* p +  12C "},
      {"(A6)", {"ab"}, "    ab"},
      {"(3I3)", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fmt);
    auto out = Write(c.fmt, c.values);
    // This has to be an ASSERT, since out[0] below needs the record to exist. Even (3I3) without
    // values gives one record, an empty one.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], c.text);
  }
}

TEST(FormatWrite, RecordsAndReversion) {
  // Each slash ends a record and the end of the format ends one more, so two slashes give three
  // blank lines.
  EXPECT_EQ(Write("(/,/)", {}), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(Write("(I3,/,I3)", {1, 2}), (std::vector<std::string>{"  1", "  2"}));
  EXPECT_EQ(Write("(2I3)", {1, 2, 3}), (std::vector<std::string>{"  1  2", "  3"}));
  // Going back to the start of the format repeats its literal text as well, once for each new
  // record.
  EXPECT_EQ(Write("('x=',I2)", {1, 2}), (std::vector<std::string>{"x= 1", "x= 2"}));
  EXPECT_THROW(Write("(I3)", {1.5}), FormatError);
  // The value has no descriptor to go to, and starting the format again would meet the same text
  // without end.
  EXPECT_THROW(Write("('only text')", {1}), FormatError);
  EXPECT_THROW(Write("(I3,('x'))", {1, 2}), FormatError);  // reverts to a group without data
}

TEST(ListDirected, ReadAndWrite) {
  float a = 0;
  // Seven characters are kept, 12.3456, the same cut that the command-line angle gets at start-up.
  engine::ReadListFrom(std::string("12.34567").substr(0, 7), InList()(a));
  EXPECT_FLOAT_EQ(a, 12.3456f);

  std::size_t used = 0;
  int n = 0;
  double x[5] = {0, 0, 0, 0, -1};
  // 3 goes to n and 1.5 to x[0], then 2*2.5d0 fills x[1] and x[2]. The slash ends the read, so the
  // 9 is ignored and the third record stays unread.
  engine::ListRead(Records({"  3, 1.5", "2*2.5d0 /  9", "next"}, used), InList()(n)(x, 5));
  EXPECT_EQ(n, 3);
  EXPECT_DOUBLE_EQ(x[0], 1.5);
  EXPECT_DOUBLE_EQ(x[2], 2.5);
  EXPECT_DOUBLE_EQ(x[3], 0.0);  // after "/": unchanged
  EXPECT_DOUBLE_EQ(x[4], -1.0);
  EXPECT_EQ(used, 2u);

  int k = 0;
  // ReadListFrom has just this one string, so a blank one is an error and not a reason to go on to
  // another record.
  EXPECT_THROW(engine::ReadListFrom("       ", InList()(a)), FormatError);
  EXPECT_THROW(engine::ReadListFrom("1.5", InList()(k)), FormatError);
  EXPECT_THROW(engine::ReadListFrom("abc", InList()(a)), FormatError);

  std::string line = engine::ListWrite({7, 2.5f, "text"});
  EXPECT_EQ(line, " 7 2.5 text");
  EXPECT_EQ(engine::ListWrite({}), " ");
}

TEST(RunTimeUnits, FilesOpenReadRewindAndWrite) {
  reaction::test::WorkingFolder wf;
  std::ostringstream console;
  engine::RunTime rt(console);
  wf.Write("deck.dat", "    1\r\n    2\r\n");
  rt.Open(5, "deck.dat", engine::FileStatus::Old);
  int i = 0;
  rt.Read(5, "(I5)", InList()(i));
  EXPECT_EQ(i, 1);
  rt.Read(5, "(I5)", InList()(i));
  EXPECT_EQ(i, 2);
  try {
    rt.Read(5, "(I5)", InList()(i));
    FAIL() << "no error at the end of the file";
  } catch (const EngineStop& e) {
    // The number is that of the last record read, 2, not of the missing third.
    EXPECT_EQ(e.Lines().at(0), "Input error on unit 5 (deck.dat), record 2: end of file");
    EXPECT_EQ(e.Code(), 0);
  }
  rt.Rewind(5);
  rt.Read(5, "(I5)", InList()(i));
  EXPECT_EQ(i, 1);

  try {
    rt.Open(7, "absent.dat", engine::FileStatus::Old);
    FAIL() << "a missing OLD file opened";
  } catch (const EngineStop& e) {
    EXPECT_EQ(e.Lines().at(0), "absent.dat: file not found");
  }
  // Unknown puts the error off: opening the missing file succeeds and the first read stops the
  // run, whereas Old above stops at the open.
  rt.Open(8, "absent.dat", engine::FileStatus::Unknown);
  EXPECT_THROW(rt.Read(8, "(I5)", InList()(i)), EngineStop);
  EXPECT_FALSE(wf.Exists("absent.dat"));  // opening creates nothing
  rt.Open(9, "skipped.dat", engine::FileStatus::None, true);
  EXPECT_THROW(rt.Read(9, "(I5)", InList()(i)), EngineStop);  // empty: end of file

  // Console, an unopened unit and a result file, which appears only at the commit.
  rt.Write(engine::kConsole, "(' x=',I3)", {5});
  // The default unit ends up in the same console stream, in order with the write before it. Unit
  // 18, which has not been opened, goes to a file named fort.18.
  rt.WriteList(engine::kDefaultUnit, {1});
  rt.Write(18, "(F5.2)", {1.25});
  wf.Write("result.txt", "previous");
  rt.Open(77, (wf.Path() / "result.txt").string());
  rt.Write(77, "(A)", {"new result"});
  // The new line is held back until Commit, so the former content is still in place here.
  EXPECT_EQ(wf.Read("result.txt"), "previous");
  rt.Commit();
  EXPECT_EQ(console.str(), " x=  5\n 1\n");
  EXPECT_EQ(wf.Read("fort.18"), " 1.25\n");
  EXPECT_EQ(wf.Read("result.txt"), "new result\n");
}

TEST(RunTimeUnits, StoppedRunKeepsThePreviousResult) {
  reaction::test::WorkingFolder wf;
  wf.Write("result.txt", "previous");
  std::ostringstream console;
  engine::RunTime rt(console);
  // The stop is thrown after the write, so a result is already in progress when RunProgram catches
  // it.
  int status = engine::RunProgram(rt, [&] {
    rt.Open(77, "result.txt");
    rt.Write(77, "(A)", {"partial"});
    throw EngineStop({"", "Stop in TEST because of a fault"});
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(console.str(), "\nStop in TEST because of a fault\nStop - Program terminated.\n");
  EXPECT_EQ(wf.Read("result.txt"), "previous");
  // The count is taken while rt still exists, so removing a temporary file cannot have been left
  // to its destructor.
  std::size_t files = 0;
  for (auto& e : std::filesystem::directory_iterator(wf.Path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);  // no temporary file left
}

TEST(RunProgramStatus, NormalFatalAndReturnCode) {
  std::ostringstream console;
  engine::RunTime rt(console);
  EXPECT_EQ(engine::RunProgram(rt, [] {}), 0);
  EXPECT_EQ(console.str(), "Stop - Program terminated.\n");
  console.str("");
  // A stop with a code of its own returns that code in full and prints it in place of the "Program
  // terminated" line.
  EXPECT_EQ(engine::RunProgram(rt, [] { throw EngineStop({}, 7776); }), 7776);
  EXPECT_EQ(console.str(), "Return code 7776\n");

  // The parent of the process sees the code modulo 256.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::ostringstream quiet;
    engine::RunTime child(quiet);
    // _exit leaves the child at once, so it neither runs the remaining tests nor flushes buffers
    // copied from the parent. The status keeps eight bits: 7776 = 30 * 256 + 96, so the parent
    // sees 96.
    _exit(engine::RunProgram(child, [] { throw EngineStop({}, 7776); }));
  }
  int ws = 0;
  ASSERT_EQ(waitpid(pid, &ws, 0), pid);
  ASSERT_TRUE(WIFEXITED(ws));
  EXPECT_EQ(WEXITSTATUS(ws), 7776 % 256);
}

}  // namespace
