/*
 * Exercises reading and writing of complete IDF documents through files, strings and XML trees.
 * Many tests fill a model, write it, then inspect nodes of the result or read it into a second
 * model; others feed in small handwritten documents or provoke failures. Failure tests put
 * recognisable values into a model, string or file beforehand and check what is left of them. The
 * data folder, the registered chooser and the last message of MessageDlgX are shared by the whole
 * process, so the fixture resets the first two around each test. Saves that need resource limits
 * or another user run in a child process.
 */
#include "formats/idf/IDFFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/MessageDlgX.h"
#include "formats/MultipleSelect.h"
#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFNodes.h"
#include "formats/idf/IDFQuantities.h"
#include "formats/idf/IDFSections.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/Unprivileged.h"
#include "tests/formats/IDFFileTestSupport.h"
#include "tests/formats/IDFModelTestSupport.h"
#include "tests/formats/IDFTestSupport.h"

using ::testing::HasSubstr;
using zorvik::test::FillModel;
using zorvik::test::IDFText;
using zorvik::test::TDoc;
using zorvik::test::TemplateFile;
using zorvik::test::TModel;
using zorvik::test::TTestFolder;
using zorvik::test::Walk;
namespace fs = std::filesystem;

namespace {

// Reads the raw bytes, so comparisons also notice changed line ends. A file that cannot be opened
// gives an empty string, just as an empty file does.
std::string FileText(const std::string& Name) {
  std::ifstream in(Name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The simulation elements of the first spectrum: type and target particle.
std::vector<std::string> Simulations(xmlDocPtr Doc) {
  std::vector<std::string> list;
  for (int n = 1;; ++n) {
    // Simulations are numbered from 1, and the first number without a node ends the list.
    xmlNodePtr s = IDFSimulationPtr(Doc, IDFSpectrumPtr(Doc, 1), n);
    if (!s) break;
    std::string entry = IDFGetContent(Walk(s, "i:simulationtype"));
    // The particle is optional: a total simulation gives "total", while the partial spectrum of
    // oxygen gives "partialelement O".
    if (xmlNodePtr p = Walk(s, "i:initialtargetparticle")) entry += " " + IDFGetContent(p);
    list.push_back(entry);
  }
  return list;
}

// Gives each test its own folder and a clean data folder setting. The base class is set up first
// and torn down last, so the resets here run while its environment is in place.
class IDFWholeFile : public zorvik::test::TIDFModelTest {
 protected:
  void SetUp() override {
    TIDFModelTest::SetUp();
    SetIDFDataFolder("");
  }
  void TearDown() override {
    // Without this, a chooser registered by one test would still answer in the tests that follow.
    RegisterMultipleSelectForm(nullptr);
    SetIDFDataFolder("");
    TIDFModelTest::TearDown();
  }
  TTestFolder Folder{"whole"};
};

TEST_F(IDFWholeFile, EverythingComesBackFromAFileAndFromText) {
  TModel model;
  FillModel(model);
  const std::string name = Folder.Dir() + "sample.xzvk";
  // The last argument switches the backup of an existing file; it is off here.
  ASSERT_TRUE(WriteIDFToFile(TemplateFile(), name, model.P, false));

  TDoc doc = TDoc::FromFile(name);
  EXPECT_EQ(IDFFileType(doc.get()), IDFDocument_Own);
  // The order is part of the expectation: total first, pile-up second, then the element spectra in
  // the order in which they were added. Other tests rely on these positions when they address a
  // simulation by number.
  EXPECT_EQ(Simulations(doc.get()),
            (std::vector<std::string>{"total", "pileup", "partialelement O", "partialelement Si"}));

  TModel read;
  ASSERT_TRUE(ReadIDFFromFile(name, read.P));
  // The measured spectrum is named by its legend.
  zorvik::test::ExpectSameModel(read, model);
  // Reading a file also makes its folder the data folder, with the trailing slash included.
  EXPECT_EQ(IDFDataFolder(), Folder.Dir());

  std::string text;
  // The same model goes through a string, which must give the same result as the file.
  ASSERT_TRUE(WriteIDFToMemory(TemplateFile(), text, model.P));
  TModel pasted;
  ASSERT_TRUE(ReadIDFFromMemory(text, pasted.P));
  zorvik::test::ExpectSameModel(pasted, model);
  // Neither the two writes nor the two reads may have left a message behind.
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
}

TEST_F(IDFWholeFile, ElementGraphicsShorterThanTheElementSpectraUseDefaults) {
  TModel model;
  FillModel(model);  // two element spectra, one graphics entry
  // Z is set within the same statement, through the pointer returned by AddSpectrum, since the
  // spectrum made here is gone afterwards.
  model.Spectra.AddSpectrum(zorvik::test::MakeSpectrum("C", 400, 3).get())->Z = 6;
  ASSERT_EQ(model.Graphic.ElementColor.size(), 1u);
  xmlDocPtr raw = nullptr;
  ASSERT_TRUE(WriteIDFToDoc(raw, TemplateFile(), "", model.P));
  TDoc doc(raw);
  EXPECT_EQ(Simulations(doc.get()),
            (std::vector<std::string>{"total", "pileup", "partialelement O", "partialelement Si",
                                      "partialelement C"}));
  xmlNodePtr spectrum = IDFSpectrumPtr(doc.get(), 1);
  struct {
    int n;
    const char* color;
    const char* shape;
    const char* visible;
    const char* active;
  } const cases[] = {{3, "teal", "cross", "true", "false"},
                     {4, "red", "circle", "false", "true"},
                     {5, "red", "circle", "false", "true"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    xmlNodePtr graphics = Walk(IDFSimulationPtr(doc.get(), spectrum, c.n), "z:graphics");
    EXPECT_EQ(IDFGetContent(Walk(graphics, "z:linecolor")), c.color);
    EXPECT_EQ(IDFGetContent(Walk(graphics, "z:symbol/z:shape")), c.shape);
    EXPECT_EQ(IDFGetContent(Walk(graphics, "z:symbol/z:visible")), c.visible);
    EXPECT_EQ(IDFGetContent(Walk(graphics, "z:active")), c.active);
  }
}

TEST_F(IDFWholeFile, GammaModeWritesLinesAsTheTotalSimulation) {
  TModel model;
  FillModel(model, 1);
  std::string text;
  ASSERT_TRUE(WriteIDFToMemory(TemplateFile(), text, model.P));
  TDoc doc = TDoc::FromText(text);
  xmlNodePtr spectrum = IDFSpectrumPtr(doc.get(), 1);
  // The model does hold a measured spectrum, but in gamma mode the document gets no data node for
  // it.
  EXPECT_EQ(IDFDataPtr(doc.get(), spectrum), nullptr);
  EXPECT_EQ(Simulations(doc.get()), std::vector<std::string>{"total"});
  EXPECT_EQ(IDFGetContent(Walk(spectrum, "i:reactions/i:technique")), "PIGE");
  xmlNodePtr smoothed = IDFSmoothedDataPtr(doc.get(), spectrum);
  // The smoothed counts and the element spectra switch come out without content, although
  // FillModel sets both.
  EXPECT_EQ(IDFGetContent(Walk(smoothed, "i:simpledata/i:y")), "");
  EXPECT_EQ(IDFGetContent(Walk(spectrum, "z:subspectra/z:elementspectra")), "");

  TModel read;
  ASSERT_TRUE(ReadIDFFromMemory(text, read.P));
  EXPECT_EQ(read.P.SimulationMode, 1);
  // The setup comes from the total simulation.
  zorvik::test::ExpectSameSetup(read.Setup, model.Setup);
  // Both lines come back in the order of entry: energy 1 is the first line added, count 2 belongs
  // to the second.
  ASSERT_EQ(read.PIGEList.NumGammas, 2);
  EXPECT_DOUBLE_EQ(read.PIGEList.EGamma[1], 1778.969);
  EXPECT_DOUBLE_EQ(read.PIGEList.CountsGamma[2], 35.5);
  EXPECT_TRUE(read.Spectra.Spectrum.empty());
  zorvik::test::ExpectSameRegions(read.Regions, model.Regions);
}

TEST_F(IDFWholeFile, TheTotalSimulationIsReadAfterTheMeasuredSpectrum) {
  TModel model;
  FillModel(model);
  xmlDocPtr raw = nullptr;
  ASSERT_TRUE(WriteIDFToDoc(raw, TemplateFile(), "", model.P));
  TDoc doc(raw);
  // A setting that only the total simulation carries: an override.
  xmlNodePtr total = IDFSimulationPtr(doc.get(), IDFSpectrumPtr(doc.get(), 1), 1);
  xmlNodePtr dual = ZORVIKNewChildNode(Walk(total, "i:physics"), "dualscatteringoverride");
  IDFWriteContent(ZORVIKNewChildNode(dual, "psiintervals"), 33);
  TModel read;
  ASSERT_TRUE(ReadIDFFromDoc(doc.get(), "", read.P));
  // The value 33 was added to simulation 1 alone, so finding it in the setup proves that this
  // simulation's physics is read and is not overridden by the settings of the measured spectrum.
  EXPECT_EQ(read.Setup.DS_PsiIntervals, 33);
}

TEST_F(IDFWholeFile, ForeignChannelModesShiftEveryCalibration) {
  struct {
    const char* mode;
    double shift;  // channels
  } const cases[] = {{"left", 0}, {"middle", 0.5}, {"right", 1}, {nullptr, 0.5}, {"odd", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode ? c.mode : "none");
    // A null mode leaves the element out altogether, which is a different case from an element
    // with an unknown word.
    const std::string mode = c.mode ? std::string("<channelmode>") + c.mode + "</channelmode>" : "";
    TDoc doc = TDoc::FromText(IDFText(
        "<sample><spectra><spectrum><calibrations><energycalibrations>"
        "<energycalibration><calibrationparameters>"
        "<calibrationparameter units=\"keV\">20</calibrationparameter>"
        "<calibrationparameter units=\"keV/channel\">2</calibrationparameter>"
        "</calibrationparameters></energycalibration>"
        "<energycalibration><calibrationion>Si</calibrationion><calibrationparameters>"
        "<calibrationparameter units=\"keV\">10</calibrationparameter>"
        "<calibrationparameter units=\"keV/channel\">4</calibrationparameter>"
        "</calibrationparameters></energycalibration>"
        "</energycalibrations></calibrations><data>" +
        mode +
        "<simpledata><x>0 1</x><y>5 6</y></simpledata></data></spectrum></spectra></sample>"));
    TModel read;
    ASSERT_TRUE(ReadIDFFromDoc(doc.get(), "", read.P));
    const TCalibration& cal = read.Setup.Calibration;
    EXPECT_DOUBLE_EQ(cal.Getb(), 20 - c.shift * 2);
    // ElementCalibration is indexed by atomic number, 14 being Si. Its shift uses its own slope of
    // 4 and not the default slope of 2.
    EXPECT_DOUBLE_EQ(cal.ElementCalibration[14].b, 10 - c.shift * 4);
    // Elements without a calibration of their own carry the default.
    EXPECT_DOUBLE_EQ(cal.ElementCalibration[8].b, cal.Getb());
    EXPECT_EQ(read.Spectra.ExpSpectrum->HighChannel(), 1);
  }
}

// A chooser that records what it was shown and answers as set.
class TTestChooser : public TMultipleSelectForm {
 public:
  // These are static because the reader creates the chooser itself through Create, and the test
  // never holds the object. They outlive each chooser, so the test sets or resets them before use.
  static inline int Answer = mrOK;
  static inline int Line = 0;
  static inline int Shown = 0;
  static inline std::vector<std::string> Seen;
  static inline std::string Label;
  static std::unique_ptr<TMultipleSelectForm> Create() { return std::make_unique<TTestChooser>(); }

 protected:
  // Answers at once instead of opening a window. The items and the label are copied out here,
  // while the object still exists.
  int ShowWindow() override {
    ++Shown;
    Seen = Items();
    Label = MultipleLabelText();
    SetItemIndex(Line);
    return Answer;
  }
};

TEST_F(IDFWholeFile, AForeignFileWithSeveralSpectraAsksTheChooser) {
  // The two spectra differ in beam energy and in number of channels, so either value tells which
  // one was read.
  const std::string body =
      "<sample><spectra>"
      "<spectrum><beam><beamenergy units=\"keV\">1000</beamenergy></beam>"
      "<data><simpledata><x>0 1</x><y>1 1</y></simpledata></data></spectrum>"
      "<spectrum><beam><beamenergy units=\"keV\">3000</beamenergy></beam>"
      "<data><simpledata><x>0 1 2</x><y>2 2 2</y></simpledata></data></spectrum>"
      "</spectra></sample>";
  TDoc doc = TDoc::FromText(IDFText(body));
  ASSERT_EQ(IDFFileType(doc.get()), IDFDocument_Foreign);
  RegisterMultipleSelectForm(TTestChooser::Create);
  TTestChooser::Shown = 0;

  // Headless (messages only recorded): the first spectrum without asking.
  MessageDlgX->ShowMessage = false;
  TModel first;
  // The name serves only as text for the chooser's label; the document is already in memory.
  ASSERT_TRUE(ReadIDFFromDoc(doc.get(), "/data/two.xml", first.P));
  EXPECT_EQ(TTestChooser::Shown, 0);
  EXPECT_EQ(first.Setup.E0, 1000);

  MessageDlgX->ShowMessage = true;
  TTestChooser::Line = 1;
  TTestChooser::Answer = TMultipleSelectForm::mrOK;
  TModel second;
  ASSERT_TRUE(ReadIDFFromDoc(doc.get(), "/data/two.xml", second.P));
  EXPECT_EQ(TTestChooser::Shown, 1);
  EXPECT_EQ(TTestChooser::Seen.size(), 2u);
  EXPECT_EQ(TTestChooser::Label, "The file \"/data/two.xml\" contains multiple spectra.");
  EXPECT_EQ(second.Setup.E0, 3000);
  EXPECT_EQ(second.Spectra.ExpSpectrum->HighChannel(), 2);

  // Cancelled: no model is read, the legend goes outside the chart.
  TTestChooser::Answer = TMultipleSelectForm::mrCancel;
  TModel cancelled;
  cancelled.Setup.E0 = 1234;
  cancelled.P.LegendOutside = false;
  // Cancelling counts as success. A caller cannot tell from the result that nothing was read; the
  // untouched energy and the null spectrum show it.
  EXPECT_TRUE(ReadIDFFromDoc(doc.get(), "/data/two.xml", cancelled.P));
  EXPECT_EQ(cancelled.Setup.E0, 1234);
  EXPECT_TRUE(cancelled.P.LegendOutside);
  EXPECT_EQ(cancelled.Spectra.ExpSpectrum, nullptr);
}

TEST_F(IDFWholeFile, MissingCrossSectionFilesAreAWarningNotAFailure) {
  TModel model;
  FillModel(model);
  xmlDocPtr raw = nullptr;
  ASSERT_TRUE(WriteIDFToDoc(raw, TemplateFile(), "", model.P));
  TDoc doc(raw);
  xmlNodePtr physics =
      Walk(IDFSimulationPtr(doc.get(), IDFSpectrumPtr(doc.get(), 1), 1), "i:physics");
  // Adds a cross section that refers to a data file which does not exist. The rest of the document
  // stays as written, so a failure could only come from this entry.
  xmlNodePtr crossSection = IDFNewChildNode(Walk(physics, "i:crosssections"), "crosssection");
  xmlNodePtr reaction = IDFNewChildNode(crossSection, "reaction");
  IDFWriteContent(IDFNewChildNode(reaction, "initialtargetparticle"), std::string("28Si"));
  xmlNodePtr file = IDFNewChildNode(crossSection, "crosssectionfile");
  IDFWriteContent(IDFNewChildNode(file, "filename"), std::string("Si\\nowhere.r33"));
  IDFWriteContent(IDFNewChildNode(file, "fileformat"), std::string("r33"));
  TModel read;
  EXPECT_TRUE(ReadIDFFromDoc(doc.get(), "", read.P));
  const std::string message = MessageDlgX->GetLastMessage();
  // rfind with position 0 looks only at the start, so this checks the beginning of the message.
  // The recorded text is the caption, a space and then the message body.
  EXPECT_EQ(message.rfind("Missing cross-section data files The following cross-section data "
                          "files could not be found:\r\n",
                          0),
            0u)
      << message;
  // Only the bare file name is searched for, which leaves open how the message writes the
  // backslash path.
  EXPECT_NE(message.find("nowhere.r33"), std::string::npos);
  // The warning did not stop the read: the beam energy has arrived.
  EXPECT_EQ(read.Setup.E0, 1500);
}

TEST_F(IDFWholeFile, InputThatIsNoIDFDocumentIsReportedAndTouchesNothing) {
  // The first two fail as XML; the third is well-formed, so there it is the root element that must
  // be rejected.
  struct {
    const char* what;
    std::string text;
  } const cases[] = {{"not XML", "this is no XML"},
                     {"truncated", IDFText("<sample><spectra>").substr(0, 80)},
                     {"other root", "<?xml version=\"1.0\"?><IDF/>"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TModel model;
    // Neither value may change, so a failed read must be detected before the model is reset or
    // filled.
    model.Setup.E0 = 777;
    model.P.LegendOutside = false;
    EXPECT_FALSE(ReadIDFFromMemory(c.text, model.P));
    EXPECT_EQ(model.Setup.E0, 777);
    EXPECT_FALSE(model.P.LegendOutside);
    EXPECT_EQ(MessageDlgX->GetLastMessage(),
              "Unable to read file Unable to read file \"\".\r\nThe file does not exist, or it "
              "is not a valid IBA data format (IDF) file.");
  }
  TModel model;
  EXPECT_FALSE(ReadIDFFromFile(Folder.Dir() + "absent.xzvk", model.P));
  EXPECT_NE(MessageDlgX->GetLastMessage().find("absent.xzvk"), std::string::npos);
}

// A file that is there but cannot be read says why; a folder, too.
TEST_F(IDFWholeFile, AFileThatCannotBeReadIsReportedWithTheReason) {
  TModel model;
  model.Setup.E0 = 777;
  // A folder with the extension of a data file exists but cannot be read as one, so the reason
  // must differ from that of a missing file.
  fs::create_directory(Folder.Path() / "folder.xzvk");
  EXPECT_FALSE(ReadIDFFromFile(Folder.Dir() + "folder.xzvk", model.P));
  EXPECT_EQ(model.Setup.E0, 777);
  EXPECT_THAT(MessageDlgX->GetLastMessage(), HasSubstr("Is a directory"));

  zorvik::test::TSharedFolder shared;
  const std::string name = (shared.Path() / "private.xzvk").string();
  ASSERT_TRUE(WriteIDFToFile(TemplateFile(), name, model.P, false));
  ::chmod(name.c_str(), 0600);
  // Mode 0600 already shuts out the ordinary user that a superuser's test switches to. When the
  // test runs as an ordinary user, that user owns the file, so its own read permission has to go
  // as well.
  if (::geteuid() != 0) ::chmod(name.c_str(), 0);
  // Result 1 means the read succeeded against expectation, 2 that the message has the wrong
  // reason, and 0 that permission was named and the file was not called missing.
  const int result = zorvik::test::RunUnprivileged([&] {
    MessageDlgX->GetLastMessage();
    if (ReadIDFFromFile(name, model.P)) return 1;
    const std::string message = MessageDlgX->GetLastMessage();
    return message.find("Permission denied") != std::string::npos &&
                   message.find("does not exist") == std::string::npos
               ? 0
               : 2;
  });
  if (result == zorvik::test::kNotRunUnprivileged) GTEST_SKIP() << "privileges cannot be dropped";
  EXPECT_EQ(result, 0);
}

// A save over a write-protected file is refused with the reason, and the
// file stays as it was.
TEST_F(IDFWholeFile, ASaveOverAWriteProtectedFileIsRefused) {
  TModel model;
  FillModel(model);
  const std::string name = Folder.Dir() + "protected.xzvk";
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // mode changes.
  std::ofstream(name) << "previous version";
  ::chmod(name.c_str(), 0444);
  // A superuser could open a file of mode 0444 for writing, and this test does not switch users.
  // The refusal therefore cannot depend on a failed open alone.
  EXPECT_FALSE(WriteIDFToFile(TemplateFile(), name, model.P, false));
  EXPECT_THAT(MessageDlgX->GetLastMessage(), HasSubstr("The file is write-protected."));
  std::ifstream in(name);
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "previous version");
}

TEST_F(IDFWholeFile, AnUnreadableTemplateWritesAndDeletesNothing) {
  TModel model;
  FillModel(model);
  const std::string name = Folder.Dir() + "keep.xzvk";
  std::ofstream(name) << "previous version";
  const std::string missing = Folder.Dir() + "no-template.xml";
  SetIDFDataFolder(Folder.Dir());  // where the backup goes
  // A backup is requested as well, but the unreadable template must stop the save before the
  // existing file is moved or overwritten.
  EXPECT_FALSE(WriteIDFToFile(missing, name, model.P, true));
  EXPECT_EQ(FileText(name), "previous version");
  EXPECT_EQ(MessageDlgX->GetLastMessage(),
            "Unable to read template file Unable to read the template file " + missing +
                ".\r\nThis is not a valid IBA data format (IDF) file or the file could not be "
                "found.");
  std::string text = "old";
  EXPECT_FALSE(WriteIDFToMemory(missing, text, model.P));
  // Unlike the file, the string does not keep its old content: a failed write leaves it empty.
  EXPECT_EQ(text, "");
  xmlDocPtr doc = nullptr;
  EXPECT_FALSE(WriteIDFToDoc(doc, missing, "", model.P));
  EXPECT_EQ(doc, nullptr);
}

TEST_F(IDFWholeFile, BackupGoesToTheFolderOfTheLastDataFileAndTheCurrentFolderStays) {
  const std::filesystem::path cwd = std::filesystem::current_path();
  TModel model;
  FillModel(model);
  std::filesystem::create_directories(Folder.Path() / "a");
  std::filesystem::create_directories(Folder.Path() / "b");
  const std::string first = Folder.Dir() + "a/first.xzvk";
  const std::string second = Folder.Dir() + "b/second.xzvk";
  ASSERT_TRUE(WriteIDFToFile(TemplateFile(), first, model.P, true));
  // There was no earlier version of the first file, so there was nothing to back up.
  EXPECT_FALSE(std::filesystem::exists(Folder.Path() / "a" / "backup.xzvk"));
  TModel read;
  ASSERT_TRUE(ReadIDFFromFile(first, read.P));
  EXPECT_EQ(std::filesystem::current_path(), cwd);
  EXPECT_EQ(IDFDataFolder(), Folder.Dir() + "a/");

  std::ofstream(second) << "older second";
  // The data folder is still a/ from the read above when the backup is made; only afterwards does
  // the save move it to b/. Changing it earlier would put the backup beside the second file.
  ASSERT_TRUE(WriteIDFToFile(TemplateFile(), second, model.P, true));
  // The backup of the second file lands in the folder of the file last used.
  EXPECT_EQ(FileText(Folder.Dir() + "a/backup.xzvk"), "older second");
  EXPECT_FALSE(std::filesystem::exists(Folder.Path() / "b" / "backup.xzvk"));
  EXPECT_EQ(IDFDataFolder(), Folder.Dir() + "b/");
  EXPECT_EQ(std::filesystem::current_path(), cwd);

  // Without the switch nothing is copied.
  const std::string before = FileText(second);
  std::filesystem::remove(Folder.Path() / "b" / "backup.xzvk");
  ASSERT_TRUE(WriteIDFToFile(TemplateFile(), second, model.P, false));
  // The data folder is b/ by now, so this is where a backup would have appeared.
  EXPECT_FALSE(std::filesystem::exists(Folder.Path() / "b" / "backup.xzvk"));
}

// Runs Save in a child process; its exit code is 0 when Save returned false.
// Prepare runs in the child first (limits, another user).
template <class TPrepare, class TSave>
int SaveInChild(TPrepare Prepare, TSave Save) {
  // Limits, ignored signals and a dropped user id cannot simply be undone, so they are confined to
  // a child. It leaves through _exit, which skips destructors and exit handlers belonging to the
  // parent's test run.
  const pid_t pid = ::fork();
  if (pid == 0) {
    Prepare();
    ::_exit(Save() ? 1 : 0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Code 1 means the save succeeded, and Prepare may exit with codes of its own. Death by a signal
  // is moved above 100 to keep it apart: signal 11 gives 111.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(IDFWholeFile, FailedSavesLeaveThePreviousFileIntact) {
  TModel model;
  FillModel(model);
  // The template is copied beside the data, so that another user can read it.
  const std::string templ = Folder.Dir() + "IDF_Template.xml";
  std::filesystem::copy_file(TemplateFile(), templ);
  const std::string name = Folder.Dir() + "measurement.xzvk";
  ASSERT_TRUE(WriteIDFToFile(templ, name, model.P, false));
  const std::string previous = FileText(name);
  // The same model is saved again below, so a file larger than 4096 bytes makes sure that the
  // limit is hit partway through the write.
  ASSERT_GT(previous.size(), 4096u);

  {
    SCOPED_TRACE("a disk that is full after 4 kB");
    const int code = SaveInChild(
        [] {
          // By default, SIGXFSZ would kill the child. With the signal ignored, the write fails
          // with an error that the save can report by returning false.
          std::signal(SIGXFSZ, SIG_IGN);
          const rlimit limit{4096, 4096};
          ::setrlimit(RLIMIT_FSIZE, &limit);
        },
        [&] { return WriteIDFToFile(templ, name, model.P, false); });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(FileText(name), previous);
  }
  {
    SCOPED_TRACE("a folder without write permission");
    ::chmod(Folder.Path().parent_path().c_str(), 0755);
    ::chmod(Folder.Str().c_str(), 0555);
    // The folder mode 0555 forbids creating, renaming or deleting entries, while the old file
    // itself remains readable. The group is given up before the user, because the right to change
    // it goes with the superuser id.
    const int code = SaveInChild(
        [&] {
          // The superuser writes anywhere: the save runs as an ordinary user,
          // who can still read the template and the old file.
          if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
          // Codes 2 to 4 mark a scene that could not be set up. Without these checks, a save that
          // failed only because the template was unreadable would pass as the expected refusal.
          if (::access(templ.c_str(), R_OK) != 0 || ::access(name.c_str(), R_OK) != 0) ::_exit(3);
          if (::access(Folder.Str().c_str(), W_OK) == 0) ::_exit(4);
        },
        [&] { return WriteIDFToFile(templ, name, model.P, false); });
    ::chmod(Folder.Str().c_str(), 0755);
    EXPECT_EQ(code, 0);
    // By now the folder is writable again, so the comparison and the count below look at it under
    // normal permissions.
    EXPECT_EQ(FileText(name), previous);
  }
  // No temporary file is left behind.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Folder.Path())) {
    (void)entry;
    ++files;
  }
  // The two entries are the copied template and the measurement; any remainder of a failed save
  // would raise the count.
  EXPECT_EQ(files, 2);
}

}  // namespace
