// The import of measured spectra: every reader after a good file, then the
// same file damaged or with one impossible value. A file gives what it holds,
// or one error box names the cause and the setup, the incident ion and the
// spectrum stay as they were, field by field.
#include "formats/spectra/SpectrumImportFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/StringUtils.h"
#include "formats/spectra/CAMFile.h"
#include "formats/spectra/Rebin.h"
#include "formats/spectra/SpectrumValues.h"
#include "physics/nuclear/Element.h"
#include "platform/MessagePresenter.h"
#include "simulation/Setup.h"
#include "simulation/ValidateSetup.h"
#include "tests/common/TestEnvironment.h"

namespace {

namespace pf = zorvik::platform;
using zorvik::test::TTestFolder;

// The search goes on behind the inserted Value, so a Value that itself holds Token is not replaced
// again. Token must not be empty: an empty one is found at every position and the loop would not
// end.
std::string Replace(std::string Text, const std::string& Token, const std::string& Value) {
  std::size_t at = Text.find(Token);
  while (at != std::string::npos) {
    Text.replace(at, Token.size(), Value);
    at = Text.find(Token, at + Value.size());
  }
  return Text;
}

// The CAM reading server's object over a small text stand-in: "CAM", the
// real and the live time, then the counts of channels 1, 2, ...
class TTextCAMRuvanto : public TCAMRuvantoObject {
 public:
  bool OpenFileDataSource(const std::string& FileName) override {
    // On some platforms a directory opens as a stream without an error, so it is ruled out by name
    // as well.
    std::ifstream in(FileName, std::ios::binary);
    if (!in || std::filesystem::is_directory(FileName)) return false;
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    // The tag and both times must be there; counts may be missing. FWords is replaced only after
    // this check, so a refused file leaves the words of the one before.
    if (words.size() < 3 || words[0] != "CAM") return false;
    // The tag is dropped: word 0 is now the real time, word 1 the live time, and the counts begin
    // at word 2.
    FWords.assign(words.begin() + 1, words.end());
    return true;
  }
  std::string GetLastError() override { return "The file is no CAM file."; }
  bool GetParam_Double(std::uint32_t Code, double& Value) override {
    // A code other than the two times gets index 9, which lies past the five words of the good
    // file (60 50 4 7 8), so the parameter is reported as not there.
    const std::size_t i = Code == CAMRealTime ? 0 : Code == CAMLiveTime ? 1 : 9;
    return i < FWords.size() && TryStrToNumber(FWords[i], Value);
  }
  // The good CAM file must import although these two getters deliver nothing, so the reader may
  // not depend on them.
  bool GetParam_Float(std::uint32_t, float&) override { return false; }
  bool GetParam_Long(std::uint32_t, std::int32_t&) override { return false; }
  bool GetSpectrum(std::vector<double>& Values, std::int32_t& LowerBound) override {
    // Channel 0 is filled with 0 because the counts of the file begin at channel 1. The words 4 7
    // 8 thus become 0 4 7 8, as the CAM entry of Formats() expects.
    Values.assign(1, 0.0);
    for (std::size_t i = 2; i < FWords.size(); ++i) {
      double v = 0;
      // One word that is no number fails the whole spectrum; Values then holds just the counts
      // before it.
      if (!TryStrToNumber(FWords[i], v)) return false;
      Values.push_back(v);
    }
    LowerBound = 0;
    return true;
  }
  bool CloseFileDataSource() override { return true; }

 private:
  std::vector<std::string> FWords;
};

// A good file of each format; @C@ stands for one count (good value 7), @L@
// for the live time (good value 50, the real time being 60 where the format
// gives one) and @E@ for the beam energy in MeV (good value 2.0).
struct TFormatCase {
  int Format;
  std::string Content;
  std::vector<double> Good;  // channels 0.. after the good file
};

std::string Lines(int N, const std::string& Line) {
  std::string text;
  for (int i = 0; i < N; ++i) text += Line + "\r\n";
  return text;
}

// Given to both RUMP formats. It is the one text with @E@, so the energy variants run for these
// two formats alone.
const std::string RUMPText =
    "BEAM 4He+\r\nMEV @E@\r\nCONV 2.0 10\r\nGEOM IBM\r\nTHETA 5\r\nPHI 15\r\nOMEGA 5\r\n"
    "CHARGE 10\r\nSWALLOW\r\n4 @C@ 6 8\r\n";

// The tokens in a content decide which damage is tried on it: @C@ is in each entry, @L@ only where
// the format gives a live time. Good starts at channel 0, so formats whose first count belongs to
// channel 1 have a leading 0 there.
std::vector<TFormatCase> Formats() {
  return {
      {SpectrumDataFormat_Quom, "3\r\n" + Lines(9, "header") + "5 @C@ 9\r\n", {0, 5, 7, 9}},
      {SpectrumDataFormat_ASCII, "0 5\n1 @C@\n2 9\n", {5, 7, 9}},
      {SpectrumDataFormat_CAM, "CAM\n60 @L@\n4 @C@ 8\n", {0, 4, 7, 8}},
      {SpectrumDataFormat_ISI, Lines(15, "isi header") + "1 @C@ 3\r\n", {0, 1, 7, 3}},
      {SpectrumDataFormat_RUMPRBS, RUMPText, {4, 7, 6, 8}},
      {SpectrumDataFormat_User, "# counts\n3\n@C@\n5\n", {3, 7, 5}},
      {SpectrumDataFormat_MCERD, "0.010 5\n0.020 @C@\n0.030 9\n", {0, 5, 7, 9}},
      {SpectrumDataFormat_Swallow, "Header\nswallow\n2 @C@ 6\n", {2, 7, 6}},
      {SpectrumDataFormat_Energy, "# E (keV) counts\n0 100\n10 @C@\n20 102\n", {100, 7, 102}},
      {SpectrumDataFormat_IDF,
       "<?xml version=\"1.0\"?><idf xmlns=\"http://idf.schemas.itn.pt\"><sample><spectra>"
       "<spectrum><beam><beamparticle>4He</beamparticle></beam>"
       "<process><log><realtime units=\"s\">60</realtime><livetime units=\"s\">@L@</livetime>"
       "</log></process><data><simpledata><x>0 1 2</x><y>5 @C@ 9</y></simpledata></data>"
       "</spectrum></spectra></sample></idf>",
       {5, 7, 9}},
      {SpectrumDataFormat_AVA,
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><mcadata xmlns=\"urn:zorvik-test:mcadata\">"
       "<spectrum elapsed_real=\"60\" elapsed_live=\"@L@\">0 5 @C@ 10</spectrum></mcadata>",
       {0, 5, 7, 10}},
      {SpectrumDataFormat_MPA,
       "[MPA]\r\nmpafmt=asc\r\n[ADC1]\r\nrange=4\r\nactive=1\r\nrealtime=60.000000\r\n"
       "livetime=@L@\r\n[DATA0,4 ]\r\n0\r\n3\r\n@C@\r\n5\r\n",
       {0, 3, 7, 5}},
      {SpectrumDataFormat_ASCIIOneColumn, "# counts\n5\n@C@\n15\n", {5, 7, 15}},
      {SpectrumDataFormat_IAEA, "$MEAS_TIM:\r\n@L@ 60\r\n$DATA:\r\n0 3\r\n4\r\n@C@\r\n2\r\n1\r\n",
       {4, 7, 2, 1}},
      {SpectrumDataFormat_RUMPSpectrum, RUMPText, {4, 7, 6, 8}},
  };
}

// Tokens that were already replaced are gone, so a damaged text goes through here last and gets
// good values for the rest: after @L@ became 70, this still sets @C@ to 7.
std::string GoodText(const std::string& Content) {
  return Replace(Replace(Replace(Content, "@C@", "7"), "@L@", "50"), "@E@", "2.0");
}

// What a refused import must leave exactly as it was.
struct TSnapshot {
  std::vector<double> Values;
  std::string Names;
  std::vector<double> Counts;
  std::string SpectrumName;
  // Compares member by member and exactly, without a tolerance. A value that is nan makes a
  // snapshot differ even from itself, so it cannot pass as unchanged.
  bool operator==(const TSnapshot&) const = default;
};

TSnapshot Snapshot(const TSetup& S, const TElement& P, const TSpectrum& Spectrum) {
  // Only what is listed here is watched by the tests; a new setup field that an import can change
  // has to be added. The casts are needed because a braced list of doubles refuses integers and
  // flags that are not constants.
  return {{S.E0, S.Alpha(), S.Beta(), S.Theta(), S.Calibration.Geta(), S.Calibration.Getb(),
           S.Calibration.Getc(), S.NdO, S.TReal, S.TLive, S.PulseRiseTime, S.PURTime,
           static_cast<double>(S.PUROn), static_cast<double>(S.CalculateLiveTimeCorrection),
           S.SSDEnergyResolution.GetFWHM(), static_cast<double>(P.Z), P.M,
           static_cast<double>(Spectrum.HighChannel())},
          P.Name,
          Spectrum.GetVarArray(),
          Spectrum.Name};
}

// One damaged variant of a good file.
struct TBad {
  std::string What;
  std::string Token;  // empty: a change of the whole file
  // With a Token, the text put in its place; without one, a keyword such as half or cr that the
  // test turns into a change of the whole file.
  std::string Value;
};

class SpectrumImportFile : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    pf::InstallMessagePresenter(&Boxes);
    ASSERT_TRUE(Elements.ReadData(std::string(ZORVIK_FIXTURES_DIR) + "/layer/ATOMDATA.DAT"));
    // The global points into this fixture, so TearDown has to clear it before the members are
    // destroyed.
    ListOfElements = &Elements;
    FOldPath = Path;
    FPath.UserDllPath = std::string(ZORVIK_TEST_PLUGINS_DIR) + "/sample/";
    Path = &FPath;
    RegisterCAMRuvantoCreator([](std::string&) -> std::unique_ptr<TCAMRuvantoObject> {
      return std::make_unique<TTextCAMRuvanto>();
    });
  }
  // Undoes SetUp in reverse order. The globals that refer to members of the fixture are reset
  // here, while those members still exist.
  void TearDown() override {
    RegisterCAMRuvantoCreator(nullptr);
    Path = FOldPath;
    ListOfElements = nullptr;
    pf::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
  }
  std::string Write(const std::string& Name, const std::string& Content) const {
    const std::string name = Folder.Dir() + Name;
    // Binary mode keeps the line ends exactly as the test wrote them. The unnamed stream is closed
    // at the end of the statement, so the file is complete before a reader opens it.
    std::ofstream(name, std::ios::binary | std::ios::trunc) << Content;
    return name;
  }
  // Counts error boxes only: a successful import may still show a warning or a hint, as the SPE
  // test below expects.
  int ErrorBoxes() const {
    int n = 0;
    for (const pf::MessageBoxContent& box : Boxes.Boxes())
      if (box.Icon == pf::MessageIcon::Error) ++n;
    return n;
  }
  // Joins all boxes whatever their icon, both to search for a cause and to explain a failed check.
  std::string BoxTexts() const {
    std::string texts;
    for (const pf::MessageBoxContent& box : Boxes.Boxes())
      texts += box.Title + ": " + box.Text + "\n";
    return texts;
  }

  pf::RecordingMessagePresenter Boxes;
  TListOfElements Elements;
  TPath FPath;
  TPath* FOldPath = nullptr;
  TTestFolder Folder{"import"};
};

TEST_F(SpectrumImportFile, EveryReaderGivesWhatTheFileHoldsOrRefusesItAndChangesNothing) {
  std::vector<TBad> bads = {
      {"cut to half", "", "half"},       {"cut to one byte", "", "byte"},
      {"empty", "", ""},                 {"binary", "", "binary"},
      {"a directory", "", "directory"},  {"line ends CR only", "", "cr"},
      {"live above real", "@L@", "70"},
  };
  // 0 and 3e9 are counts a measurement can give and must survive if the file is taken; 3e9 is
  // above 2147483647, the largest signed 32-bit number.
  for (const char* v : {"-5", "0", "1e308", "-1e308", "nan", "inf", "abc", "3e9"})
    bads.push_back({std::string("count ") + v, "@C@", v});
  for (const char* v : {"-5", "1e308", "nan"})
    bads.push_back({std::string("energy ") + v + " MeV", "@E@", v});

  for (const TFormatCase& f : Formats()) {
    SCOPED_TRACE("format " + std::to_string(f.Format));
    // These three live through all variants of one format. Every variant must therefore start from
    // the state the good file gave.
    TSetup setup;
    TElement projectile(2, true);
    TSpectrum spectrum;
    int change = 0;
    const std::string good = Write("good" + std::to_string(f.Format), GoodText(f.Content));
    Boxes.Clear();
    // A fatal check: without a good import there is no known state to compare the damaged files
    // with.
    ASSERT_EQ(ImportSpectrumFile(good, f.Format, setup, projectile, spectrum, change),
              TImportResult::Imported)
        << BoxTexts();
    for (std::size_t k = 0; k < f.Good.size(); ++k) EXPECT_EQ(spectrum.Get_Data(static_cast<int>(k)), f.Good[k]);
    EXPECT_EQ(ErrorBoxes(), 0) << BoxTexts();

    for (const TBad& bad : bads) {
      // Without the token the file would be written undamaged and the variant would test nothing.
      if (!bad.Token.empty() && f.Content.find(bad.Token) == std::string::npos) continue;
      SCOPED_TRACE(bad.What);
      std::string name = Folder.Dir() + "bad" + std::to_string(f.Format);
      // All variants of a format use the same name. The directory left by one of them would keep
      // the next from being written as a file.
      std::filesystem::remove_all(name);
      const std::string text = GoodText(f.Content);
      if (!bad.Token.empty()) {
        // Write() puts the folder in front itself, so it is cut off here. The damage goes in
        // before GoodText fills the other tokens.
        Write(name.substr(Folder.Dir().size()), GoodText(Replace(f.Content, bad.Token, bad.Value)));
      } else if (bad.Value == "half") {
        Write(name.substr(Folder.Dir().size()), text.substr(0, text.size() / 2));
      } else if (bad.Value == "byte") {
        Write(name.substr(Folder.Dir().size()), text.substr(0, 1));
      } else if (bad.Value == "binary") {
        std::string bytes;
        // A fixed pattern, the same in each run. As 37 is odd, any 256 successive steps give all
        // 256 byte values, zero and control characters included.
        for (int i = 0; i < 600; ++i) bytes += static_cast<char>((i * 37 + 11) % 256);
        Write(name.substr(Folder.Dir().size()), bytes);
      } else if (bad.Value == "directory") {
        std::filesystem::create_directories(name);
      } else if (bad.Value == "cr") {
        std::string cr;
        for (std::size_t i = 0; i < text.size(); ++i)
          if (text[i] == '\n') {
            // CR LF and a lone LF both end up as one CR: the CR of a pair was copied already and
            // its LF is dropped.
            if (cr.empty() || cr.back() != '\r') cr += '\r';
          } else {
            cr += text[i];
          }
        Write(name.substr(Folder.Dir().size()), cr);
      } else {
        Write(name.substr(Folder.Dir().size()), "");
      }

      Boxes.Clear();
      const TSnapshot before = Snapshot(setup, projectile, spectrum);
      // The import works on a copy, so spectrum keeps the good counts. Setup and projectile are
      // passed directly and are compared with the snapshot instead.
      TSpectrum read = spectrum;
      change = 0;
      const TImportResult result =
          ImportSpectrumFile(name, f.Format, setup, projectile, read, change);
      // No question is answered in this test, so a damaged file has to end as refused or imported.
      ASSERT_NE(result, TImportResult::Cancelled);
      if (result == TImportResult::Refused) {
        EXPECT_EQ(ErrorBoxes(), 1) << BoxTexts();
        EXPECT_EQ(Snapshot(setup, projectile, read), before) << BoxTexts();
        EXPECT_EQ(change, NoSetupChange);
        // A refusal changed nothing, so the good file need not be imported again before the next
        // variant.
        continue;
      }
      // Taken: every value read is possible.
      EXPECT_EQ(ErrorBoxes(), 0) << BoxTexts();
      EXPECT_EQ(FirstImpossibleChannel(read), -1);
      EXPECT_EQ(TimesProblem(setup.TReal, setup.TLive), "");
      // Stands for RUMPRBS alone. RUMPSpectrum gets the same text but is not held to the checks of
      // energy and gain below.
      const bool rump = f.Format == SpectrumDataFormat_RUMPRBS;
      if (rump) {
        EXPECT_TRUE(TValidateSetup::IsValidE0(setup.E0, projectile.Z));
      }
      if (rump || f.Format == SpectrumDataFormat_MCERD || f.Format == SpectrumDataFormat_Energy) {
        EXPECT_TRUE(TValidateSetup::IsValidEnergyPerChannel(setup.Calibration.Geta()));
      }
      // Counts that a measurement can give arrive whole and unchanged.
      if (bad.Token == "@C@" && (bad.Value == "0" || bad.Value == "3e9")) {
        const double v = bad.Value == "0" ? 0 : 3e9;
        bool found = false;
        // The whole spectrum is searched because the damaged count sits in a different channel
        // from format to format: channel 1 for ASCII, channel 2 for Quom.
        for (int i = 0; i <= read.HighChannel(); ++i) found = found || read.Get_Data(i) == v;
        EXPECT_TRUE(found) << read.Sum();
      }
      // The next variant starts from the good file again.
      ASSERT_EQ(ImportSpectrumFile(good, f.Format, setup, projectile, spectrum, change),
                TImportResult::Imported);
    }
  }
}

// A refused import shows one box: the reader's own when it gave one, else
// the cause; a failed read never leaves half its values in the setup (a
// damaged SPE file used to zero the times).
TEST_F(SpectrumImportFile, ARefusedReadShowsOneBoxWithItsCause) {
  struct TCase {
    int Format;
    std::string Content;  // "@dir" for a directory
    std::string Cause;
  };
  // The numbers in the causes follow from the files: MEV -5 is reported as -5000 keV, the first
  // number after CONV is the energy per channel, and $MEAS_TIM gives the live time before the real
  // time, so 90 -100 is a bad real time.
  const std::vector<TCase> cases = {
      {SpectrumDataFormat_RUMPRBS, "@dir", "Is a directory"},
      {SpectrumDataFormat_RUMPSpectrum, "@dir", "Is a directory"},
      {SpectrumDataFormat_MPA, "", "The file is empty."},
      {SpectrumDataFormat_MPA, "@dir", "Is a directory"},
      {SpectrumDataFormat_IAEA, "$MEAS_TIM:\r\n90 100\r\n", ""},
      {SpectrumDataFormat_AVA, "<mcadata><spectrum>1 2 3", ""},
      {SpectrumDataFormat_ASCII, "@dir", "Is a directory"},
      {SpectrumDataFormat_Energy, "no numbers\n", "0 pairs of energy and counts"},
      {SpectrumDataFormat_MCERD, "0.01 5\n", "does not contain useful spectrum data"},
      {SpectrumDataFormat_RUMPRBS, "BEAM 4He+\r\nMEV -5\r\nSWALLOW\r\n1 2 3\r\n",
       "Incident energy of -5000.000 keV is not valid. It must be larger than 1.0 keV."},
      {SpectrumDataFormat_RUMPRBS, "BEAM 4He+\r\nMEV 2\r\nCONV 0 10\r\nSWALLOW\r\n1 2 3\r\n",
       "Energy per channel of 0.00000 keV/channel is not valid."},
      {SpectrumDataFormat_ASCII, "0 5\n1 -5\n", "line 2: count -5"},
      {SpectrumDataFormat_IAEA, "$MEAS_TIM:\r\n90 -100\r\n$DATA:\r\n0 1\r\n4\r\n5\r\n",
       "Real time of -100.000 s is not valid."},
      {99, "0 5\n", "is unknown: the formats are 0 to 14."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Format) + " " + c.Content);
    const std::string name = Folder.Dir() + "refused";
    // The cases share one name, and a directory from an earlier case would block the file of the
    // next.
    std::filesystem::remove_all(name);
    if (c.Content == "@dir")
      std::filesystem::create_directories(name);
    else
      Write("refused", c.Content);
    TSetup setup;
    // Times, energy and the count in channel 3 are set to values of their own, so that a reader
    // which clears or half fills them shows up in the comparison.
    setup.TReal = 100;
    setup.TLive = 90;
    setup.E0 = 1234;
    TElement projectile(2, true);
    TSpectrum spectrum("earlier");
    spectrum.Set_Data(3, 9);
    const TSnapshot before = Snapshot(setup, projectile, spectrum);
    Boxes.Clear();
    int change = 0;
    EXPECT_EQ(ImportSpectrumFile(name, c.Format, setup, projectile, spectrum, change),
              TImportResult::Refused);
    EXPECT_EQ(Snapshot(setup, projectile, spectrum), before);
    // Exactly one box: none would hide the refusal, and two would mean that reader and import both
    // reported it.
    ASSERT_EQ(ErrorBoxes(), 1) << BoxTexts();
    EXPECT_NE(BoxTexts().find(c.Cause), std::string::npos) << BoxTexts();
    EXPECT_NE(BoxTexts().find(name), std::string::npos) << BoxTexts();
  }
}

// The SPE calibration block: offset, gain and quadratic term become b, a and
// c (MeV converted); a gain that is not positive is not taken, with a hint;
// data that end early are kept with a warning naming both channels.
TEST_F(SpectrumImportFile, SPECalibrationAndShortData) {
  struct TCase {
    std::string Calibration;
    double a, b, c;
    bool Hint;
  };
  // 1.0 0.5 0 gives b = 1 and a = 0.5; in MeV, 0.001 and 0.0005 give the same after times 1000.
  // With two terms c becomes 0 and does not keep the earlier 0.25. The last two cases keep 3, 7
  // and 0.25, but only the negative gain causes the hint.
  const std::vector<TCase> cases = {
      {"$MCA_CAL:\r\n3\r\n1.0 0.5 0 keV\r\n", 0.5, 1, 0, false},
      {"$MCA_CAL:\r\n3\r\n0.001 0.0005 0 MeV\r\n", 0.5, 1, 0, false},
      {"$MCA_CAL:\r\n2\r\n1.0 0.5\r\n", 0.5, 1, 0, false},
      {"$MCA_CAL:\r\n3\r\n1.0 -0.5 0 keV\r\n", 3, 7, 0.25, true},
      {"", 3, 7, 0.25, false},
  };
  // The header announces channels 0 to 1023, but only 512 counts follow, so the last one given
  // belongs to channel 511.
  std::string data = "$DATA:\r\n0 1023\r\n";
  for (int i = 0; i < 512; ++i) data += std::to_string(i % 5) + "\r\n";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Calibration);
    TSetup setup;
    // Differ from the numbers in the files, so a calibration that was kept can be told from one
    // that was taken.
    setup.Calibration.Seta(3);
    setup.Calibration.Setb(7);
    setup.Calibration.Setc(0.25);
    TElement projectile(2, true);
    TSpectrum spectrum;
    int change = 0;
    Boxes.Clear();
    const std::string name =
        Write("cal.spe", "$MEAS_TIM:\r\n50 60\r\n" + c.Calibration + data);
    ASSERT_EQ(ImportSpectrumFile(name, SpectrumDataFormat_IAEA, setup, projectile, spectrum,
                                 change),
              TImportResult::Imported)
        << BoxTexts();
    // Compared with room for rounding, since the MeV case is converted by arithmetic.
    EXPECT_DOUBLE_EQ(setup.Calibration.Geta(), c.a);
    EXPECT_DOUBLE_EQ(setup.Calibration.Getb(), c.b);
    EXPECT_DOUBLE_EQ(setup.Calibration.Getc(), c.c);
    // The same value is expected in every case, also where the calibration is not taken.
    EXPECT_EQ(change, 36);
    // The spectrum keeps the announced length although the data stop at channel 511.
    EXPECT_EQ(spectrum.HighChannel(), 1023);
    EXPECT_NE(BoxTexts().find("end after channel 511, before the announced last channel 1023"),
              std::string::npos)
        << BoxTexts();
    EXPECT_EQ(BoxTexts().find("Energy calibration not taken") != std::string::npos, c.Hint)
        << BoxTexts();
  }
}

// A cancelled question imports nothing and says nothing.
TEST_F(SpectrumImportFile, ACancelledRebinningImportsNothing) {
  // Answers the rebinning question with cancel without opening a window.
  class TCancel : public TRebinForm {
   protected:
    int ShowWindow() override { return mrCancel; }
  };
  // The registration is global and TearDown does not remove it, so the test has to do that itself
  // before it ends.
  RegisterRebinForm([]() -> std::unique_ptr<TRebinForm> { return std::make_unique<TCancel>(); });
  TSetup setup;
  TElement projectile(2, true);
  TSpectrum spectrum("earlier");
  const TSnapshot before = Snapshot(setup, projectile, spectrum);
  int change = 0;
  // The energies 0, 10 and 25 have steps of 10 and 15, which brings up the question; the evenly
  // spaced energy file of Formats() is imported without it. This check is not fatal, so the form
  // is unregistered below even when it fails.
  EXPECT_EQ(ImportSpectrumFile(Write("uneven.txt", "0 1\n10 2\n25 3\n"), SpectrumDataFormat_Energy,
                               setup, projectile, spectrum, change),
            TImportResult::Cancelled);
  RegisterRebinForm(nullptr);
  EXPECT_EQ(Snapshot(setup, projectile, spectrum), before);
  // No box of any kind, not even a warning: the user cancelled and knows it.
  EXPECT_TRUE(Boxes.Boxes().empty()) << BoxTexts();
}

}  // namespace
