// The log viewer's window end to end with the real main program as
// automation server: the example calculated once with the log on and read,
// the log renamed and read directly, files that cannot be used, the choice
// of quantities per chart window and their update.
#include "apps/pellwyn/LogViewForm.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "apps/drevolta/dialogs/DataSelectForm.h"
#include "apps/pellwyn/LogViewLogic.h"
#include "core/MessageDlgX.h"
#include "platform/MessagePresenter.h"
#include "tests/automation/ZorvikServerFixture.h"
#include "tests/gui/Screenshot.h"

namespace zorvik::test {
namespace {

namespace mp = zorvik::platform;
namespace fs = std::filesystem;
using pellwyn::TLogViewForm;
using TXYChartForm = drevolta::TXYChartForm;
using TSet = TXYChartData::TSet;

constexpr const char* kDetected = "Detected energy [keV]";
constexpr const char* kResolution = "Energy resolution (straggling + detector) [keV FWHM]";

std::string ReadText(const std::string& Name) {
  std::ifstream in(Name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class PellwynReal : public TZorvikServerTest {
 protected:
  void SetUp() override {
    TZorvikServerTest::SetUp();
    MessageDlgXInitialization();
    mp::InstallMessagePresenter(&Boxes);
    fs::copy_file(ZORVIK_EXAMPLE, File);
  }
  void TearDown() override {
    // The viewer releases its Zorvik, which then ends.
    Form.reset();
    mp::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
    TZorvikServerTest::TearDown();
  }
  // The viewer, connected; its calls get a limit so that a fault fails the
  // test instead of hanging it, and its Zorvik must end after the test.
  TLogViewForm& NewForm() {
    Form = std::make_unique<TLogViewForm>();
    TZorvikConnection& z = Form->Connection;
    EXPECT_TRUE(z.Connected()) << BoxesText();
    for (pa::TAutoObject* o : {&z.ZORVIK, &z.Calc, &z.Target, &z.Foil, &z.Window})
      if (!o->Empty()) o->SetCallTimeout(300000);
    if (z.Connected()) FPids.insert(PidOf(Endpoint(z.ZORVIK)));
    Form->resize(1200, 800);
    Form->show();
    return *Form;
  }
  std::string BoxesText() const {
    std::string t;
    for (const auto& b : Boxes.Boxes()) t += b.Title + "|" + b.Text + "\n";
    return t;
  }
  // The one box shown since the last Clear.
  void ExpectOneBox(mp::MessageIcon Icon, const std::string& Title, const std::string& Text) {
    ASSERT_EQ(Boxes.Boxes().size(), 1u) << BoxesText();
    EXPECT_EQ(Boxes.Boxes()[0].Icon, Icon);
    EXPECT_EQ(Boxes.Boxes()[0].Title, Title);
    EXPECT_EQ(Boxes.Boxes()[0].Text, Text);
    Boxes.Clear();
  }
  std::string Caption() const { return Form->windowTitle().toStdString(); }
  // Titles of the columns read.
  std::vector<std::string> Titles() const {
    std::vector<std::string> t;
    for (int i = 0; i < Form->Data.NumberOfColums(); ++i) t.push_back(Form->Data.GetTitle(i));
    return t;
  }
  // The title of the quantity of the first reaction whose text contains Reaction.
  std::string TitleOf(const std::string& Reaction, const std::string& Quantity) const {
    for (int i = 0; i < Form->Data.NumberOfColums(); ++i)
      if (Form->Data.Get_Reaction(i).find(Reaction) != std::string::npos &&
          Form->Data.Get_DataType(i) == Quantity)
        return Form->Data.GetTitle(i);
    ADD_FAILURE() << "no column " << Reaction << " " << Quantity;
    return {};
  }
  const TDataColumn& ColumnOf(const std::string& Title) const {
    const int i = Form->Data.Index(Title);
    EXPECT_GE(i, 0) << Title;
    return *Form->Data.Column[static_cast<std::size_t>(std::max(i, 0))];
  }
  // "&Select data..." with the dialog answered: the leaves of these titles
  // moved to the selection (none: the selection kept), then OK.
  void SelectData(const std::vector<std::string>& Chosen) {
    bool answered = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = Form->findChild<drevolta::TDataSelectForm*>("DataSelectForm");
      ASSERT_NE(dialog, nullptr);
      EXPECT_TRUE(dialog->isVisible());
      for (QTreeWidgetItemIterator it(dialog->AvailableTreeView); *it; ++it) {
        QTreeWidgetItem* item = *it;
        if (item->childCount() > 0) continue;
        const QTreeWidgetItem* top = item;
        while (top->parent()) top = top->parent();
        const std::string title = top->text(0).toStdString() + " : " + item->text(0).toStdString();
        for (const std::string& c : Chosen)
          if (c == title) item->setSelected(true);
      }
      dialog->AddButton->click();
      dialog->OKButton->click();
      answered = true;
    });
    Form->Selectdata1Click();
    EXPECT_TRUE(answered);
  }
  std::vector<std::string> SeriesTitles(const TXYChartForm& Chart) const {
    std::vector<std::string> t;
    for (const auto& s : Chart.Data().Sets) t.push_back(s.Title);
    return t;
  }
  const TSet* SetOf(const TXYChartForm& Chart, const std::string& Title) const {
    for (const auto& s : Chart.Data().Sets)
      if (s.Title == Title) return &s;
    return nullptr;
  }
  void Activate(TXYChartForm* Chart) {
    Form->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(Chart->parentWidget()));
  }
  static void Settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  }

  mp::RecordingMessagePresenter Boxes;
  std::string File = FWork.Dir() + "AuOnSi.xzvk";
  std::string Log = FWork.Dir() + "Zorvik.log";
  std::unique_ptr<TLogViewForm> Form;
};

TEST_F(PellwynReal, TheExampleCalculatedOnceThenItsLogReadDirectly) {
  TLogViewForm& f = NewForm();
  TZorvikConnection& z = f.Connection;
  EXPECT_EQ(Get(z.ZORVIK, "OLEUser").AsString(), "Pellwyn");
  EXPECT_TRUE(z.Setup.Empty());
  EXPECT_FALSE(z.Window.Empty());
  EXPECT_EQ(Caption(), "Pellwyn");
  Put(z.Calc, "LogFile", {pa::TVariant(false)});
  Put(z.Calc, "CreateSpectrum", {pa::TVariant(true)});

  f.OpenFile(File);
  EXPECT_TRUE(Boxes.Boxes().empty()) << BoxesText();
  EXPECT_EQ(Get(z.ZORVIK, "FileName").AsString(), File);
  // The log switch is left on, the spectrum switch untouched.
  EXPECT_TRUE(Get(z.Calc, "LogFile").AsBool());
  EXPECT_TRUE(Get(z.Calc, "CreateSpectrum").AsBool());
  ASSERT_TRUE(fs::exists(Log));
  EXPECT_EQ(Caption(), "Pellwyn - " + File);
  EXPECT_EQ(f.FActiveFileName, File);
  ASSERT_EQ(f.DataWindow.size(), 1u);
  TXYChartForm* chart = f.DataWindow[0];
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->windowTitle().toStdString(), "Data1");
  EXPECT_EQ(chart->Number, 0);
  EXPECT_EQ(chart->GetXAxisTitle(), "Depth (10¹⁵ atoms/cm²)");
  EXPECT_EQ(chart->GetYAxisTitle(), "");
  EXPECT_EQ(chart->Data().Count(), 0);
  EXPECT_EQ(f.ActiveChart(), chart);
  // Logged quantities, effective stopping powers and depth resolutions.
  const std::vector<std::string> titles = Titles();
  ASSERT_GT(titles.size(), 100u);
  bool stopping = false, resolution = false;
  for (int i = 0; i < f.Data.NumberOfColums(); ++i) {
    stopping |= f.Data.Get_Category(i) == cat_Stopping;
    resolution |= f.Data.Get_Category(i) == cat_DepthResolution;
  }
  EXPECT_TRUE(stopping);
  EXPECT_TRUE(resolution);
  const TDataColumn& gold = ColumnOf(TitleOf("Au", kDetected));
  EXPECT_EQ(gold.MinX(), 0);
  EXPECT_NEAR(gold.MaxX(), 590, 1e-6);

  // The same log under another name, its extension in capitals: read
  // without asking Zorvik, which would have written a new log.
  const std::string renamed = FWork.Dir() + "run.LOG";
  fs::rename(Log, renamed);
  f.OpenFile(renamed);
  EXPECT_TRUE(Boxes.Boxes().empty()) << BoxesText();
  EXPECT_FALSE(fs::exists(Log)) << "Zorvik calculated";
  EXPECT_EQ(Get(z.ZORVIK, "FileName").AsString(), File);
  EXPECT_EQ(Caption(), "Pellwyn - " + renamed);
  EXPECT_EQ(Titles(), titles);
  // The earlier window is freed, its entry kept empty; the new one counts on.
  ASSERT_EQ(f.DataWindow.size(), 2u);
  EXPECT_TRUE(f.DataWindow[0].isNull());
  ASSERT_FALSE(f.DataWindow[1].isNull());
  EXPECT_EQ(f.DataWindow[1]->windowTitle().toStdString(), "Data2");
  EXPECT_EQ(f.MdiArea->subWindowList().size(), 1);
}

TEST_F(PellwynReal, FilesThatCannotBeUsedCloseTheDocument) {
  TLogViewForm& f = NewForm();
  TZorvikConnection& z = f.Connection;
  f.OpenFile(File);
  ASSERT_TRUE(Boxes.Boxes().empty()) << BoxesText();
  const std::string good = FWork.Dir() + "good.log";
  fs::copy_file(Log, good);

  // Zorvik saves the example with substrate roughness on.
  const std::string rough = FWork.Dir() + "rough.xzvk";
  Put(z.Target, "HasSubstrateRoughness", {pa::TVariant(true)});
  ASSERT_TRUE(Call(z.ZORVIK, "SaveAs", {pa::TVariant(rough)}).AsBool());
  fs::remove(Log);
  f.OpenFile(rough);
  ExpectOneBox(
      mp::MessageIcon::Error, "Problem using file",
      "A problem occured using file " + rough + ".\r\nPellwyn does not support target roughness.");
  EXPECT_TRUE(Get(z.Target, "HasSubstrateRoughness").AsBool()) << "nothing is switched off";
  EXPECT_FALSE(fs::exists(Log)) << "nothing is calculated";
  EXPECT_EQ(Caption(), "Pellwyn");
  EXPECT_EQ(f.FActiveFileName, "");
  EXPECT_EQ(f.Data.NumberOfColums(), 0);

  // A text file that Zorvik refuses to open.
  const std::string text = FWork.Dir() + "notes.xzvk";
  std::ofstream(text) << "Beam time notes, not a data file.\n";
  f.OpenFile(text);
  ExpectOneBox(
      mp::MessageIcon::Error, "Problem opening file",
      "A problem occured while opening file " + text + ".\r\nThe file could not be opened.");
  EXPECT_EQ(Caption(), "Pellwyn");

  // Logs that cannot be read: the reader's reason with the file's name.
  std::string bad = ReadText(good);
  const auto begin = bad.find("Begin data");
  ASSERT_NE(begin, std::string::npos);
  const auto row = bad.find('\n', bad.find('\n', begin) + 1) + 1;  // after the ruler
  // The value after the depth: past the blanks, the depth and the blanks.
  const auto depth = bad.find_first_not_of(' ', row);
  const auto value = bad.find_first_not_of(' ', bad.find(' ', depth));
  bad.replace(value, bad.find(' ', value) - value, "x1.5");
  const std::string corrupt = FWork.Dir() + "corrupt.log";
  std::ofstream(corrupt, std::ios::binary) << bad;
  struct Case {
    std::string file;
  } cases[] = {{FWork.Dir() + "missing.log"}, {corrupt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    f.OpenFile(c.file);
    ASSERT_EQ(Boxes.Boxes().size(), 1u) << BoxesText();
    EXPECT_EQ(Boxes.Boxes()[0].Title, "Unable to read file");
    EXPECT_NE(Boxes.Boxes()[0].Text.find(c.file), std::string::npos) << Boxes.Boxes()[0].Text;
    Boxes.Clear();
    EXPECT_EQ(Caption(), "Pellwyn");
    EXPECT_EQ(f.Data.NumberOfColums(), 0);
  }
  // The window stays usable.
  f.OpenFile(good);
  EXPECT_TRUE(Boxes.Boxes().empty()) << BoxesText();
  EXPECT_EQ(Caption(), "Pellwyn - " + good);
  EXPECT_GT(f.Data.NumberOfColums(), 0);
}

TEST_F(PellwynReal, UpdateWithoutDocumentCalculatesZorviksFileWithoutReopening) {
  TLogViewForm& f = NewForm();
  f.OpenFile(File);
  ASSERT_TRUE(Boxes.Boxes().empty()) << BoxesText();
  const double surface2000 = ColumnOf(TitleOf("Au", kDetected)).MaxY();

  f.NewItemClick();
  EXPECT_EQ(Caption(), "Pellwyn");
  EXPECT_EQ(f.Data.NumberOfColums(), 0);
  // The viewer holds no setup object: the test's reaches the same process.
  pa::TAutoObject setup = Create("Zorvik.Setup");
  ASSERT_EQ(Endpoint(setup), Endpoint(f.Connection.ZORVIK));
  Put(setup, "Energy", {pa::TVariant(1500.0)});
  fs::remove(Log);

  f.UpdateDataClick();
  EXPECT_TRUE(Boxes.Boxes().empty()) << BoxesText();
  EXPECT_EQ(f.FActiveFileName, File);
  EXPECT_EQ(Caption(), "Pellwyn - " + File);
  EXPECT_TRUE(fs::exists(Log));
  // Reopening would have brought back the file's 2000 keV.
  EXPECT_EQ(Get(setup, "Energy").AsDouble(), 1500);
  const double surface1500 = ColumnOf(TitleOf("Au", kDetected)).MaxY();
  EXPECT_LT(surface1500, 0.8 * surface2000);
  EXPECT_GT(surface1500, 0.7 * surface2000);
}

TEST_F(PellwynReal, ChosenQuantitiesPerChartWindowAndTheirUpdate) {
  TLogViewForm& f = NewForm();
  f.Selectdata1Click();
  ExpectOneBox(mp::MessageIcon::Warning, "No data available",
               "No data available. Use File:Open... to open an zvk-, xzvk- or log-file.");
  EXPECT_TRUE(f.DataWindow.empty());

  f.OpenFile(File);
  ASSERT_TRUE(Boxes.Boxes().empty()) << BoxesText();
  // Closed by the menu: the next window counts on.
  f.CloseAllWindowsItemClick();
  EXPECT_EQ(f.ActiveChart(), nullptr);
  SelectData({});
  ASSERT_EQ(f.DataWindow.size(), 2u);
  ASSERT_NE(f.ActiveChart(), nullptr);
  EXPECT_EQ(f.ActiveChart()->windowTitle().toStdString(), "Data2");
  EXPECT_EQ(f.ActiveChart()->Data().Count(), 0);

  const std::string runLog = FWork.Dir() + "run.LOG";
  fs::copy_file(Log, runLog);
  f.OpenFile(runLog);
  ASSERT_TRUE(Boxes.Boxes().empty()) << BoxesText();
  TXYChartForm* first = f.ActiveChart();
  ASSERT_NE(first, nullptr);
  const std::string detected = TitleOf("Au", kDetected), resolution = TitleOf("Au", kResolution);
  SelectData({resolution, detected});
  // Exactly these, in the tree's order; gold's end at the interface.
  ASSERT_EQ(SeriesTitles(*first), (std::vector<std::string>{detected, resolution}));
  EXPECT_NEAR(first->MaxX(), 590, 1e-6);
  EXPECT_EQ(first->MinX(), 0);
  // The marks of what is plotted, and a choice that only removes.
  std::vector<bool> marks = f.MarkSelected();
  EXPECT_TRUE(marks[static_cast<std::size_t>(f.Data.Index(detected))]);
  EXPECT_EQ(std::count(marks.begin(), marks.end(), true), 2);
  const std::vector<TSet> before = first->Data().Sets;
  const std::vector<double> otherY = {5, 6};
  first->AddData({0, 100}, otherY, {false, false}, "Other");

  // A second window with the silicon's quantities.
  f.WindowNewItemClick();
  TXYChartForm* second = f.ActiveChart();
  ASSERT_NE(second, first);
  const std::string siDetected = TitleOf("Si", kDetected);
  const std::string siResolution = TitleOf("Si", FinalResolutionTitle);
  SelectData({siDetected, siResolution});
  EXPECT_EQ(SeriesTitles(*second).size(), 2u);
  EXPECT_NEAR(second->MinX(), 590, 1e-6);
  f.MdiArea->tileSubWindows();
  Settle();
  SaveScreenshot(f, "pellwyn-main-two-charts");

  // The log of the example at 1500 keV over "run.LOG", then "&Update data".
  pa::TAutoObject setup = Create("Zorvik.Setup");
  ASSERT_EQ(Endpoint(setup), Endpoint(f.Connection.ZORVIK));
  Put(setup, "Energy", {pa::TVariant(1500.0)});
  ASSERT_TRUE(Call(f.Connection.ZORVIK, "CalculateSpectrum").AsBool());
  fs::copy_file(Log, runLog, fs::copy_options::overwrite_existing);
  Activate(first);
  f.UpdateDataClick();
  EXPECT_TRUE(Boxes.Boxes().empty()) << BoxesText();
  EXPECT_EQ(Caption(), "Pellwyn - " + runLog);
  ASSERT_EQ(SeriesTitles(*first), (std::vector<std::string>{detected, resolution, "Other"}));
  const TSet* updated = SetOf(*first, detected);
  ASSERT_NE(updated, nullptr);
  EXPECT_EQ(updated->y, ColumnOf(detected).y) << "the points of the new log";
  EXPECT_LT(updated->y.front(), 0.8 * before[0].y.front());
  EXPECT_NEAR(updated->x.back(), 590, 1e-6);
  EXPECT_EQ(SetOf(*first, "Other")->y, otherY);
  EXPECT_EQ(SetOf(*second, siDetected)->y, ColumnOf(siDetected).y);

  // A window closed by its own close box frees it and empties its entry.
  const std::size_t n = f.DataWindow.size();
  qobject_cast<QMdiSubWindow*>(second->parentWidget())->close();
  Settle();
  EXPECT_EQ(f.DataWindow.size(), n);
  EXPECT_TRUE(f.DataWindow[n - 1].isNull());
  EXPECT_EQ(f.MdiArea->subWindowList().size(), 1);
}

}  // namespace
}  // namespace zorvik::test
