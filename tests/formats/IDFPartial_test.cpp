/*
 * Checks that single parts of a model (a layer, target, foil, window, setup or calculation) can be
 * saved alone and loaded again, both through files and through text in memory. The fixture
 * supplies an element table, a filled model and a test folder. The tests also separate two
 * outcomes: a valid IDF that lacks the requested part succeeds and gives defaults, while input
 * that is no IDF fails and leaves the part as it was. The last tests read single items from whole
 * data files and check what a failed save leaves behind.
 */
#include "formats/idf/IDFPartial.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/MessageDlgX.h"
#include "formats/idf/IDFFile.h"
#include "tests/common/TestEnvironment.h"
#include "tests/formats/IDFFileTestSupport.h"
#include "tests/formats/IDFModelTestSupport.h"
#include "tests/formats/IDFTestSupport.h"

using zorvik::test::ExpectSameFileSettings;
using zorvik::test::ExpectSameLayerContent;
using zorvik::test::ExpectSameSetup;
using zorvik::test::ExpectSameStack;
using zorvik::test::FillModel;
using zorvik::test::TemplateFile;
using zorvik::test::TModel;
using zorvik::test::TTestFolder;

namespace {

// Adds a filled model and a folder to the element table fixture. Order matters at both ends: the
// base class installs the global element list before the model is filled, and the model is
// destroyed before that list is set to null.
class IDFPartialFiles : public zorvik::test::TIDFModelTest {
 protected:
  void SetUp() override {
    TIDFModelTest::SetUp();
    Model = std::make_unique<TModel>();
    FillModel(*Model);
  }
  void TearDown() override {
    // The explicit reset is needed because members are otherwise destroyed after TearDown, when
    // ListOfElements is already null.
    Model.reset();
    TIDFModelTest::TearDown();
  }
  // No separator is added, so the folder path has to end with one.
  std::string Name(const std::string& File) const { return Folder.Dir() + File; }

  std::unique_ptr<TModel> Model;
  TTestFolder Folder{"partial"};
};

// Each part written to a file and to a text, and read back from both.
TEST_F(IDFPartialFiles, EveryPartRoundTripsThroughFileAndText) {
  const TModel& M = *Model;
  // One row per part keeps the write and read calls together with the matching comparison. The
  // lambdas capture by reference, so they may only be called inside this test.
  struct TKind {
    const char* name;
    std::function<bool(const std::string&)> writeFile;
    std::function<bool(std::string&)> writeText;
    // Reads from a file (FromText false) or a text into fresh objects and
    // compares them with the model.
    std::function<bool(const std::string&, bool)> readAndCompare;
  };
  const TKind kinds[] = {
      {"layer",
       [&](const std::string& f) {
         return WriteIDFLayerToFile(TemplateFile(), f, M.Target.Layer[1].get());
       },
       [&](std::string& t) {
         return WriteIDFLayerToMemory(TemplateFile(), t, M.Target.Layer[1].get());
       },
       [&](const std::string& s, bool text) {
         TLayer layer;
         // The comparison runs even when the read fails; the result is returned so that the loop
         // can report it separately.
         const bool ok = text ? ReadIDFLayerFromMemory(s, layer) : ReadIDFLayerFromFile(s, layer);
         ExpectSameLayerContent(layer, *M.Target.Layer[1]);
         return ok;
       }},
      {"target",
       [&](const std::string& f) { return WriteIDFTargetToFile(TemplateFile(), f, M.Target); },
       [&](std::string& t) { return WriteIDFTargetToMemory(TemplateFile(), t, M.Target); },
       [&](const std::string& s, bool text) {
         TTarget target(ttTarget);
         const bool ok =
             text ? ReadIDFTargetFromMemory(s, target) : ReadIDFTargetFromFile(s, target);
         ExpectSameStack(target, M.Target);
         return ok;
       }},
      {"foil", [&](const std::string& f) { return WriteIDFFoilToFile(TemplateFile(), f, M.Foil); },
       [&](std::string& t) { return WriteIDFFoilToMemory(TemplateFile(), t, M.Foil); },
       [&](const std::string& s, bool text) {
         TTarget foil(ttFoil);
         const bool ok = text ? ReadIDFFoilFromMemory(s, foil) : ReadIDFFoilFromFile(s, foil);
         ExpectSameStack(foil, M.Foil);
         return ok;
       }},
      {"window",
       [&](const std::string& f) { return WriteIDFWindowToFile(TemplateFile(), f, M.Window); },
       [&](std::string& t) { return WriteIDFWindowToMemory(TemplateFile(), t, M.Window); },
       [&](const std::string& s, bool text) {
         TTarget window(ttWindow);
         const bool ok =
             text ? ReadIDFWindowFromMemory(s, window) : ReadIDFWindowFromFile(s, window);
         ExpectSameStack(window, M.Window);
         return ok;
       }},
      {"setup",
       [&](const std::string& f) {
         return WriteIDFSetupToFile(TemplateFile(), f, M.Setup, M.Projectile);
       },
       [&](std::string& t) {
         return WriteIDFSetupToMemory(TemplateFile(), t, M.Setup, M.Projectile);
       },
       [&](const std::string& s, bool text) {
         TSetup setup;
         TElement projectile;
         // The reader keeps the times the setup has.
         setup.TReal = M.Setup.TReal;
         setup.TLive = M.Setup.TLive;
         const bool ok = text ? ReadIDFSetupFromMemory(s, setup, projectile)
                              : ReadIDFSetupFromFile(s, setup, projectile);
         ExpectSameSetup(setup, M.Setup);
         zorvik::test::ExpectSameElement(projectile, M.Projectile);
         return ok;
       }},
      {"calculation",
       [&](const std::string& f) { return WriteIDFCalcToFile(TemplateFile(), f, M.Calc); },
       [&](std::string& t) { return WriteIDFCalcToMemory(TemplateFile(), t, M.Calc); },
       [&](const std::string& s, bool text) {
         TCalc calc;
         const bool ok = text ? ReadIDFCalcFromMemory(s, calc) : ReadIDFCalcFromFile(s, calc);
         ExpectSameFileSettings(calc, M.Calc);
         return ok;
       }},
  };
  for (const TKind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    // Each part gets its own file, such as part.layer, so no reader can succeed on the output of
    // another part.
    const std::string file = Name(std::string("part.") + kind.name);
    // A failed write ends the test at once, because the read that follows would have nothing to
    // work on.
    ASSERT_TRUE(kind.writeFile(file));
    EXPECT_TRUE(kind.readAndCompare(file, false));
    std::string text;
    ASSERT_TRUE(kind.writeText(text));
    EXPECT_TRUE(kind.readAndCompare(text, true));
  }
  // Messages are recorded instead of shown by the base fixture, so an empty text here means that
  // none is pending after all the round trips.
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
}

// The layer and target formats overlap. A layer file read as a target gives a stack with that one
// layer, and the layer reader accepts a whole data file.
TEST_F(IDFPartialFiles, LayerFilesAndTheTargetReader) {
  std::string text;
  ASSERT_TRUE(WriteIDFLayerToMemory(TemplateFile(), text, Model->Target.Layer[1].get()));
  TTarget target(ttTarget);
  ASSERT_TRUE(ReadIDFTargetFromMemory(text, target));
  ASSERT_EQ(target.NumLayers, 1);
  ExpectSameLayerContent(*target.Layer[1], *Model->Target.Layer[1]);

  // No layer given: a default layer, which has no elements and is skipped.
  ASSERT_TRUE(WriteIDFLayerToMemory(TemplateFile(), text, nullptr));
  TLayer layer;
  // A stale thickness that must return to 0: finding no usable layer still counts as success, and
  // the object passed in is reset, not left alone.
  layer.D = 5;
  EXPECT_TRUE(ReadIDFLayerFromMemory(text, layer));
  EXPECT_EQ(layer.NumElements, 0);
  EXPECT_EQ(layer.D, 0);

  // A whole data file gives its first layer.
  std::string whole;
  ASSERT_TRUE(WriteIDFToMemory(TemplateFile(), whole, Model->P));
  // The same layer object is used again, now empty, so its content can only come from the data
  // file.
  EXPECT_TRUE(ReadIDFLayerFromMemory(whole, layer));
  ExpectSameLayerContent(layer, *Model->Target.Layer[1]);
}

// A file holding only a setup is read as a foil and as a calculation. Both reads return true, so
// the result tells that the document is an IDF, not that the part was in it.
TEST_F(IDFPartialFiles, OtherPartsOfAFileAreDefaults) {
  std::string text;
  ASSERT_TRUE(WriteIDFSetupToMemory(TemplateFile(), text, Model->Setup, Model->Projectile));
  TTarget foil(ttFoil);
  // The foil starts with one layer and the calculation below with EMin 3, so the checks prove that
  // old content is replaced by defaults.
  foil.AddLayer(Model->Foil.Layer[1].get());
  EXPECT_TRUE(ReadIDFFoilFromMemory(text, foil));
  EXPECT_EQ(foil.NumLayers, 0);
  TCalc calc;
  calc.EMin = 3;
  EXPECT_TRUE(ReadIDFCalcFromMemory(text, calc));
  ExpectSameFileSettings(calc, TCalc());
}

// Real and live time belong to the caller here and are not taken from the file. The energy of 1500
// shows that the rest of the setup was read.
TEST_F(IDFPartialFiles, TheSetupReaderKeepsRealAndLiveTime) {
  std::string text;
  ASSERT_TRUE(WriteIDFSetupToMemory(TemplateFile(), text, Model->Setup, Model->Projectile));
  TSetup setup;
  TElement projectile;
  setup.TReal = 11;
  setup.TLive = 10;
  ASSERT_TRUE(ReadIDFSetupFromMemory(text, setup, projectile));
  EXPECT_EQ(setup.TReal, 11);
  EXPECT_EQ(setup.TLive, 10);
  EXPECT_EQ(setup.E0, 1500);

  // Also when the read fails.
  zorvik::test::TDoc other = zorvik::test::TDoc::FromText("<?xml version=\"1.0\"?><IDF/>");
  // Changed from 11 so that the check after the failed read cannot be met by an older value. The
  // live time is still the 10 set at the start.
  setup.TReal = 7;
  EXPECT_FALSE(ReadIDFSetupFromDoc(other.get(), "", setup, projectile));
  EXPECT_EQ(setup.TReal, 7);
  EXPECT_EQ(setup.TLive, 10);
}

// Covers plain text, XML with the wrong root element and a file that does not exist. Unlike an IDF
// without the part, these must leave the target with its one layer and the layer with its
// thickness of 9.
TEST_F(IDFPartialFiles, InputThatIsNoIDFGivesFalseSilentlyAndTouchesNothing) {
  const std::string bad = Name("bad.xtarget");
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before a
  // reader opens the file.
  std::ofstream(bad) << "layer 1: Si 100";
  TTarget target(ttTarget);
  target.AddLayer(Model->Target.Layer[1].get());
  EXPECT_FALSE(ReadIDFTargetFromFile(bad, target));
  EXPECT_FALSE(ReadIDFTargetFromMemory("<?xml version=\"1.0\"?><idff/>", target));
  EXPECT_FALSE(ReadIDFTargetFromFile(Name("absent.xtarget"), target));
  EXPECT_EQ(target.NumLayers, 1);
  TLayer layer;
  layer.D = 9;
  EXPECT_FALSE(ReadIDFLayerFromMemory("no xml", layer));
  EXPECT_EQ(layer.D, 9);
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
}

TEST_F(IDFPartialFiles, SensitivityAndMeasuredSpectrumOfADataFile) {
  const std::vector<double> E{300, 900, 1800}, S{0.5, 0.75, 0.95};
  // The model is changed before the data file is written, since the checks below expect the curve
  // and the pile-up settings to come back from that file.
  Model->Setup.DetectorSensitivity.AddArray(E, S);
  Model->Setup.PUROn = true;
  Model->Setup.PURTime = 5e-7;
  const std::string name = Name("run.xzvk");
  ASSERT_TRUE(WriteIDFToFile(TemplateFile(), name, Model->P, false));

  TSensitivity sensitivity;
  ASSERT_TRUE(ReadIDFSensitivityFile(name, sensitivity));
  ASSERT_EQ(sensitivity.NumPoints(), 3);
  // Points count from 1 in TSensitivity but from 0 in the vectors: E[2] is the second energy, 900,
  // and S[3] the last value, 0.95.
  EXPECT_EQ(sensitivity.E[2], 900);
  EXPECT_EQ(sensitivity.S[3], 0.95);
  EXPECT_EQ(sensitivity.FileName, name);

  TSpectrum spectrum;
  double real = 0, live = 0, rise = 0, purTime = 0;
  bool pur = false;
  ASSERT_TRUE(ReadIDFSpectrumFromFile(name, spectrum, real, live, rise, pur, purTime));
  zorvik::test::ExpectSameSpectrum(spectrum, *Model->Spectra.ExpSpectrum);
  EXPECT_EQ(real, 600);
  EXPECT_EQ(live, 540);
  // The tolerance is one part in 10^12 of the value, so rounding in the last digits is accepted
  // but a wrong unit or a lost digit is not.
  EXPECT_NEAR(rise, 1e-6, 1e-18);
  EXPECT_TRUE(pur);
  EXPECT_NEAR(purTime, 5e-7, 1e-19);

  // A file that is no IDF: reported by the whole-file reader, and the
  // sensitivity of a default setup.
  const std::string bad = Name("bad.xzvk");
  std::ofstream(bad) << "no xml";
  // The object still holds the three points from the read above. After the failure it has none,
  // unlike the part readers, which keep what they were given.
  EXPECT_FALSE(ReadIDFSensitivityFile(bad, sensitivity));
  EXPECT_EQ(sensitivity.NumPoints(), 0);
  EXPECT_NE(MessageDlgX->GetLastMessage().find("Unable to read file"), std::string::npos);
  EXPECT_FALSE(ReadIDFSpectrumFromFile(bad, spectrum, real, live, rise, pur, purTime));
  // Reading the message above also cleared it, so an empty text here shows that the spectrum
  // reader fails without reporting anything.
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
}

// A save can fail at either end: the destination cannot be replaced because it is a folder, or the
// template cannot be read. In the first case the folder must remain, in the second the old file
// must keep its text.
TEST_F(IDFPartialFiles, AFailedSaveKeepsThePreviousFile) {
  const std::string name = Name("keep.xcalc");
  std::ofstream(name) << "previous";
  // The file name is a folder: nothing can replace it, and nothing is removed.
  std::filesystem::create_directories(Name("folder.xcalc"));
  EXPECT_FALSE(WriteIDFCalcToFile(TemplateFile(), Name("folder.xcalc"), Model->Calc));
  EXPECT_TRUE(std::filesystem::is_directory(Name("folder.xcalc")));
  // The destination is valid here and only the template is missing, so the existing file must not
  // be emptied or removed before the new content is ready.
  EXPECT_FALSE(WriteIDFCalcToFile(Name("missing-template.xml"), name, Model->Calc));
  std::ifstream in(name);
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "previous");
}

}  // namespace
