// The main window's documents in strings and streams, files dropped on it,
// the thumbnails of the chart and of the gamma lines, and the choice of a
// spectrum when a foreign file holds several.

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/Status.h"
#include "formats/Startup.h"
#include "gui/main/FileDialogs.h"
#include "gui/main/MainForm.h"
#include "gui/main/Preferences.h"
#include "gui/main/RBSChart.h"
#include "gui/main/RBSColors.h"
#include "gui/main/MultipleSelectForm.h"
#include "gui/main/ReaderDialogs.h"
#include "gui/main/StreamUtils.h"
#include "physics/transport/Target.h"
#include "platform/MessagePresenter.h"
#include "platform/ProgramIdentity.h"
#include "simulation/Globals.h"
#include "simulation/PIGEList.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Regions.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/Unprivileged.h"
#include "tests/gui/Screenshot.h"

namespace {

namespace fs = std::filesystem;
namespace pf = zorvik::platform;
using namespace zorvik::gui;

// The shipped example. SetUp copies it into the test's own folder and opens the copy, so the
// saving done by these tests cannot change the original.
const std::string kExample = std::string(ZORVIK_SOURCE_DIR) + "/examples/AuOnSi.xzvk";

// Reads the bytes unchanged, which the comparison of picture files needs. A file that cannot be
// opened gives an empty string.
std::string FileText(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A stream that delivers fewer bytes than its size.
class TShortStream : public TMemoryStream {
 public:
  // Half of what is asked for arrives: a request for 100 bytes brings 50. Write is inherited
  // unchanged, so the stream does hold the full text, and a reader notices the loss just by
  // looking at the number returned.
  std::size_t Read(void* Buffer, std::size_t Count) override {
    return TMemoryStream::Read(Buffer, Count / 2);
  }
};

// The counts as a plain vector, so that two states of the chart can be compared channel by channel
// with one check.
std::vector<double> ExpCounts(const TRBSChart& Chart) {
  std::vector<double> c;
  for (int i = 0; i < Chart.ExpSeries->Count(); ++i) c.push_back(Chart.ExpSeries->Counts(i));
  return c;
}

// The program's model with settings of the test's own, boxes recorded and
// answered, the example open in a shown main window.
class MainFormDocumentsTest : public ::testing::Test {
 protected:
  // The model comes first, then the preferences and the recorder for boxes, and the main window
  // last, because it uses them all. The example is opened when the window has been shown and has
  // handled its events.
  void SetUp() override {
    pf::SetProgramArguments({pf::ExecutablePath()});
    pf::DeclareMainProgram(true);
    ZorvikStartup();
    MessageDlgX->GetLastMessage();
    PreferencesInitialization();
    pf::InstallMessagePresenter(&Presenter);
    MessageDlgX->ShowMessage = true;
    Path->LogFilePath = Folder.Dir();
    // A file dialog is answered at once as if it had been cancelled, so no test can hang in one.
    SetFileChooser([](QWidget*, TFileDialogRequest&) { return false; });
    Form = std::make_unique<TMainForm>();
    Form->resize(900, 600);
    Form->show();
    QCoreApplication::processEvents();
    Document = Folder.Dir() + "AuOnSi.xzvk";
    fs::copy_file(kExample, Document);
    ASSERT_TRUE(Form->OpenZVKFile(Document, -1));
    ASSERT_TRUE(Presenter.Boxes().empty());
  }
  void TearDown() override {
    // The window goes before the hooks and the model it works with. The dialogs are unregistered
    // here for all tests, although just one of them registers them.
    Form.reset();
    UnregisterReaderDialogs();
    SetFileChooser(nullptr);
    pf::InstallMessagePresenter(nullptr);
    PreferencesFinalization();
    // The simulation mode is a global too and is put back by hand below, since the gamma line test
    // switches it to 1 and later tests expect 0.
    ZorvikShutdown();
    ::SimulationMode = 0;
    pf::SetProgramArguments({});
    pf::DeclareMainProgram(false);
  }
  std::vector<std::string> BoxTitles() const {
    std::vector<std::string> titles;
    for (const pf::MessageBoxContent& b : Presenter.Boxes()) titles.push_back(b.Title);
    return titles;
  }
  // The document as text without its time of creation, for comparisons of
  // the whole document.
  std::string Saved() {
    std::string text;
    EXPECT_TRUE(Form->SaveZVKString(text));
    return WithoutCreateTime(text);
  }
  // Erases from the opening tag up to the closing one, which itself stays:
  // <createtime>12</createtime> becomes </createtime>. If one of the tags is missing, the text is
  // returned unchanged. Two saves of the same document may differ in this time alone.
  static std::string WithoutCreateTime(std::string Text) {
    const std::size_t from = Text.find("<createtime>");
    const std::size_t to = Text.find("</createtime>");
    if (from != std::string::npos && to != std::string::npos) Text.erase(from, to - from);
    return Text;
  }
  // Plays the entering drag and the drop in the order Qt sends them, and expects both to be
  // accepted. Opening happens in the event processing at the end, and with it any question about
  // unsaved changes. An answer must therefore be queued before this is called.
  void Drop(const QList<QUrl>& Urls) {
    QMimeData data;
    data.setUrls(Urls);
    const QPoint at = Form->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The file is opened after the drop has ended.
    QCoreApplication::processEvents();
  }

  zorvik::test::TIsolatedSettings Env;
  zorvik::test::TTestFolder Folder{"documents"};
  pf::RecordingMessagePresenter Presenter;
  std::unique_ptr<TMainForm> Form;
  std::string Document;
};

TEST_F(MainFormDocumentsTest, AStringThatCannotBeReadLeavesTheDocument) {
  const std::string before = Saved();
  const QString caption = Form->windowTitle();
  const std::vector<double> counts = ExpCounts(*Form->RBSChart());
  // Set to unsaved, so that a refused text which marks the document as saved would be noticed at
  // the end.
  DataSaved = false;

  // A type the memory readers do not know: nothing happens at all.
  EXPECT_FALSE(Form->OpenZVKString(before, 5));
  EXPECT_FALSE(Form->OpenZVKString(before, -1));
  EXPECT_TRUE(Presenter.Boxes().empty());

  // A legacy text holding XML: the legacy reader says so, XML is not tried.
  EXPECT_FALSE(Form->OpenZVKString(before, 0));
  EXPECT_EQ(BoxTitles(), std::vector<std::string>{"Unable to read file"});

  // A stream that cannot be read whole.
  auto shortStream = std::make_shared<TShortStream>();
  // The whole text goes in, but a read gives back half of it.
  shortStream->Write(before.data(), before.size());
  EXPECT_FALSE(Form->OpenZVKStream(shortStream, 2));
  EXPECT_FALSE(Form->OpenZVKStream(nullptr, 2));
  // Text that is no document at all.
  Presenter.Clear();
  // This text comes whole, so the refusal is due to its content, and it is reported in a box.
  EXPECT_FALSE(Form->OpenZVKString("no document", 2));
  EXPECT_EQ(BoxTitles(), std::vector<std::string>{"Unable to read file"});

  // Checked once after all the failed attempts: the saved text, the chart, the caption, the file
  // name, the flag and the status bar must be as before.
  EXPECT_EQ(Saved(), before);
  EXPECT_EQ(ExpCounts(*Form->RBSChart()), counts);
  EXPECT_EQ(Form->windowTitle(), caption);
  EXPECT_EQ(Form->ZVKFileName(), Document);
  EXPECT_FALSE(DataSaved);
  EXPECT_EQ(Form->StatusBarPanel(0)->text(), "Ready");
}

TEST_F(MainFormDocumentsTest, ADocumentTravelsWholeThroughAString) {
  TRBSChart& chart = *Form->RBSChart();
  chart.SetXMinMax(150, 1600);
  chart.SetYLog(true);
  // The lower limit has to be above 0, as the count axis is logarithmic by now.
  chart.SetYMinMax(3, 4000);
  chart.ExpSeries->SetColor(RBSColor(6));
  Form->SetAutoScaling(false);
  // The number is set first, so that region 2 exists. Regions count from 1.
  Regions->SetNumRegions(2);
  Regions->Region[2].SetMinChannel(300);
  Regions->Region[2].SetMaxChannel(420);
  const std::vector<double> counts = ExpCounts(chart);
  const int layers = Target->NumLayers;
  // The log folder belongs to the program and not to the document. Reading the text back must not
  // change it.
  const std::string logPath = Path->LogFilePath = Folder.Dir() + "logs/";
  std::string text;
  ASSERT_TRUE(Form->SaveZVKString(text));
  // Saving into memory names nothing and changes no flag.
  EXPECT_EQ(Form->ZVKFileName(), Document);
  // The flag is cleared for a second save, which then has to leave it at unsaved.
  DataSaved = false;
  ASSERT_TRUE(Form->SaveZVKString(text));
  EXPECT_FALSE(DataSaved);

  // The model is emptied first, so whatever is found afterwards must have come from the text.
  Form->Reset();
  ASSERT_FALSE(chart.ExpSeriesExists());
  ASSERT_TRUE(Form->OpenZVKString(text, 2));
  EXPECT_TRUE(Presenter.Boxes().empty());
  // Saving again and comparing the whole text covers the fields that the checks below do not name.
  EXPECT_EQ(Saved(), WithoutCreateTime(text));
  EXPECT_EQ(ExpCounts(chart), counts);
  EXPECT_EQ(Target->NumLayers, layers);
  EXPECT_EQ(Regions->NumRegions(), 2);
  EXPECT_EQ(Regions->Region[2].MinChannel(), 300);
  EXPECT_EQ(chart.ExpSeries->Color(), RBSColor(6));
  EXPECT_DOUBLE_EQ(chart.xAxis->range().lower, 150);
  EXPECT_DOUBLE_EQ(chart.yAxis->range().upper, 4000);
  EXPECT_TRUE(chart.YLog());
  EXPECT_FALSE(Form->AutoScaling());
  // A document from memory has no file, so the name is empty and the caption shows the program
  // alone.
  EXPECT_EQ(Form->ZVKFileName(), "");
  EXPECT_EQ(Form->windowTitle(), "ZORVIK");
  EXPECT_EQ(Path->LogFilePath, logPath);
  // A document that has just been read counts as saved.
  EXPECT_TRUE(DataSaved);
  EXPECT_TRUE(ReactionsChoosen);
  EXPECT_EQ(Form->StatusBarPanel(0)->text(), "Ready");
}

TEST_F(MainFormDocumentsTest, StreamsCarryTheTextAndAFailedSaveGivesNoStream) {
  // The raised 4 and the degree sign lie outside ASCII and need several bytes each in UTF-8, so a
  // wrong conversion on the way would show.
  const std::string description = "\u2074He on Au, 165\u00b0";
  Target->Description = description;
  std::shared_ptr<TStream> stream;
  ASSERT_TRUE(Form->SaveZVKStream(stream));
  ASSERT_NE(stream, nullptr);
  // Changed in between, otherwise a read that did nothing would pass as well.
  Target->Description = "changed";
  ASSERT_TRUE(Form->OpenZVKStream(stream, 2));
  EXPECT_EQ(Target->Description, description);
  EXPECT_EQ(Form->StatusBarPanel(0)->text(), "Ready");
  // A waiting cursor set during the work must be taken back. The same holds after the failed save
  // below.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  // The writer cannot read its template: no text, no stream.
  Path->XMLPath = Folder.Dir() + "no template/";
  // Makes sure that the template really is missing, on which the failure below rests.
  ASSERT_FALSE(fs::exists(Path->IDFTemplateFileName()));
  std::string text = "old";
  EXPECT_FALSE(Form->SaveZVKString(text));
  // The old content is cleared, so a caller who overlooks the result does not take it for the
  // document.
  EXPECT_EQ(text, "");
  Presenter.Clear();
  EXPECT_FALSE(Form->SaveZVKStream(stream));
  // The variable still held the good stream from above. After a failed save it must be empty.
  EXPECT_EQ(stream, nullptr);
  EXPECT_EQ(BoxTitles(), std::vector<std::string>{"Unable to read template file"});
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(MainFormDocumentsTest, OnlyTheFirstDroppedFileIsOpened) {
  Target->Description = "second";
  const std::string second = Folder.Dir() + "second.xzvk";
  ASSERT_TRUE(Form->SaveZVKFile(second));
  Target->Description = "first";
  const std::string first = Folder.Dir() + "first.xzvk";
  ASSERT_TRUE(Form->SaveZVKFile(first));
  // Assigned directly, the new description does not mark the document as changed. The first drop
  // therefore replaces it without a question.
  Target->Description = "open";

  // The web address is passed over, the first local file is opened, and the one after it is left
  // alone.
  Drop({QUrl("https://example.org/run.xzvk"), QUrl::fromLocalFile(QString::fromStdString(first)),
        QUrl::fromLocalFile(QString::fromStdString(second))});
  EXPECT_EQ(Form->ZVKFileName(), first);
  EXPECT_EQ(Target->Description, "first");
  EXPECT_TRUE(Presenter.Boxes().empty());

  // Unsaved changes: the question comes first, Cancel keeps everything.
  Target->Description = "unsaved";
  DataSaved = false;
  // The question appears while Drop is still running, so its answer has to wait in the queue
  // beforehand.
  Presenter.QueueAnswer(pf::mrCancel);
  Drop({QUrl::fromLocalFile(QString::fromStdString(second))});
  ASSERT_EQ(Presenter.Boxes().size(), 1u);
  EXPECT_EQ(Presenter.Boxes()[0].Text, "Save changes to document " + first + "?");
  EXPECT_EQ(Form->ZVKFileName(), first);
  EXPECT_EQ(Target->Description, "unsaved");
  EXPECT_FALSE(DataSaved);

  // No: the dropped file replaces the document.
  Presenter.QueueAnswer(pf::mrNo);
  Drop({QUrl::fromLocalFile(QString::fromStdString(second))});
  EXPECT_EQ(Form->ZVKFileName(), second);
  EXPECT_EQ(Target->Description, "second");

  // Nothing but other URLs: the window refuses the drag.
  QMimeData web;
  web.setUrls({QUrl("https://example.org/run.xzvk")});
  // Sent by hand, because Drop expects the drag to be accepted.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Form.get(), &enter);
  EXPECT_FALSE(enter.isAccepted());
}

TEST_F(MainFormDocumentsTest, TheChartBecomesAThumbnail) {
  const QSize chart = Form->RBSChart()->size();
  ASSERT_GT(chart.width(), 100);
  QImage image;
  // Twice the width is asked for, but a picture is not enlarged: it keeps the size of the chart.
  Form->MakeThumbnail(image, 2 * chart.width());
  EXPECT_EQ(image.size(), chart);
  zorvik::test::SaveScreenshot(*Form, "main-form-for-thumbnail");
  image.save(QString(ZORVIK_SCREENSHOT_DIR "/") + "thumbnail-chart.png");
  // The chart drawn on white: white corners, the measured spectrum's colour.
  EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(Qt::white));

  // A width of 0 gives an empty picture and also clears the one left from the call before.
  Form->MakeThumbnail(image, 0);
  EXPECT_EQ(image.width(), 0);

  Form->MakeThumbnail(image, chart.width() / 2);
  // The scale is taken from the width already rounded down, and the height is cut to a whole
  // number. A chart of 801 x 500 gives a width of 400, a scale of 0.4994 and a height of 249.
  const double scale = static_cast<double>(chart.width() / 2) / chart.width();
  EXPECT_EQ(image.width(), chart.width() / 2);
  EXPECT_EQ(image.height(), static_cast<int>(scale * chart.height()));
}

TEST_F(MainFormDocumentsTest, TheGammaLinesBecomeAThumbnail) {
  // In this mode the thumbnail is drawn from the list of gamma lines and not from the chart.
  Form->SetSimulationMode(1);
  QPlainTextEdit& memo = *Form->PIGEMemo();
  memo.setPlainText("E (keV)   Yield\n1779.0    1.2e5");
  QCoreApplication::processEvents();
  QImage image;
  Form->MakeThumbnail(image, memo.width());
  ASSERT_EQ(image.size(), memo.size());
  image.save(QString(ZORVIK_SCREENSHOT_DIR "/") + "thumbnail-gamma-lines.png");
  const QFontMetrics metrics(memo.font());
  const int lineWidth = metrics.horizontalAdvance("E (keV)   Yield");
  // Counts the pixels that are not white from row Top up to but not including Bottom, across the
  // width of the first text line.
  auto inked = [&](int Top, int Bottom) {
    int n = 0;
    for (int y = Top; y < Bottom; ++y)
      for (int x = 0; x < lineWidth; ++x)
        if (QColor(image.pixel(x, y)) != QColor(Qt::white)) ++n;
    return n;
  };
  EXPECT_GT(inked(0, metrics.height()), 20);
  // Beside and below the two lines the picture stays white.
  EXPECT_EQ(inked(3 * metrics.lineSpacing(), image.height()), 0);
}

TEST_F(MainFormDocumentsTest, AThumbnailFileAndItsBytes) {
  const std::string bmp = Folder.Dir() + "thumb.bmp";
  Form->SaveThumbnailAs(bmp, 300);
  EXPECT_TRUE(Presenter.Boxes().empty());
  const std::string file = FileText(bmp);
  // The two usual headers of a BMP file take 14 + 40 = 54 bytes, so a longer file has picture data
  // as well.
  ASSERT_GT(file.size(), 54u);
  EXPECT_EQ(file.substr(0, 2), "BM");
  EXPECT_EQ(QImage(QString::fromStdString(bmp)).width(), 300);

  std::optional<std::vector<std::uint8_t>> bytes;
  Form->GetThumbnailAsVariant(bytes, 300);
  ASSERT_TRUE(bytes.has_value());
  // The bytes handed over in memory must be the same as those of the file made with the same
  // width.
  ASSERT_EQ(bytes->size(), file.size());
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), file);
  // The variable still holds the bytes from before. A picture without width must empty it and not
  // leave them standing.
  Form->GetThumbnailAsVariant(bytes, 0);
  EXPECT_FALSE(bytes.has_value());
}

TEST_F(MainFormDocumentsTest, AThumbnailThatCannotBeWrittenKeepsTheOldFile) {
  // The folder has to be reachable for other users too, since the write below may be made as one
  // of them.
  zorvik::test::TSharedFolder shared;
  ASSERT_FALSE(shared.Path().empty());
  const fs::path folder = shared.Path() / "read-only";
  fs::create_directory(folder);
  const std::string bmp = (folder / "thumb.bmp").string();
  std::ofstream(bmp) << "old picture";
  ::chmod(folder.c_str(), 0555);
  // The superuser writes anywhere: the files are then reached as an
  // ordinary user (this thread only).
  const bool root = ::geteuid() == 0;
  // Giving up the superuser's file system identity also takes away the right to pass over file
  // modes, so the read-only folder is then respected.
  if (root) {
    ::setfsgid(65534);
    ::setfsuid(65534);
  }
  Form->SaveThumbnailAs(bmp, 200);
  // The identity and the folder's mode are put back before the checks. A failed ASSERT leaves the
  // test at once and would otherwise leave later tests with the wrong user.
  if (root) {
    ::setfsuid(0);
    ::setfsgid(0);
  }
  ::chmod(folder.c_str(), 0755);
  ASSERT_EQ(BoxTitles(), std::vector<std::string>{"Unable to write file"});
  EXPECT_NE(Presenter.Boxes()[0].Text.find(bmp), std::string::npos);
  EXPECT_EQ(FileText(bmp), "old picture");
  // One entry means that no half-written or temporary file was left beside the old picture.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(MainFormDocumentsTest, AForeignFileWithTwoSpectraAsksWhichOne) {
  // Registered here because the reader asks for the spectrum through these dialogs. SetUp does not
  // do it.
  RegisterReaderDialogs();
  const std::string file = Folder.Dir() + "two.xml";
  // The two spectra differ in particle, energy and number of channels, so the result shows which
  // one was read.
  std::ofstream(file)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<idf xmlns=\"http://idf.schemas.itn.pt\"><sample><spectra>\n"
         "<spectrum><beam><beamparticle>4He</beamparticle>"
         "<beamenergy units=\"keV\">2000</beamenergy></beam>"
         "<data><simpledata><x>0 1 2</x><y>10 20 30</y></simpledata></data></spectrum>\n"
         "<spectrum><beam><beamparticle>1H</beamparticle>"
         "<beamenergy units=\"keV\">1500</beamenergy></beam>"
         "<data><simpledata><x>0 1</x><y>5 6</y></simpledata></data></spectrum>\n"
         "</spectra></sample></idf>\n";
  int lines = 0;
  // Opening the file waits in the dialog until it is answered, so the answer must be arranged
  // beforehand. The timer fires as soon as the dialog handles events.
  QTimer::singleShot(0, [&lines] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* choice = qobject_cast<zorvik::gui::TMultipleSelectForm*>(w);
          choice && choice->isVisible()) {
        lines = choice->ListBox->count();
        zorvik::test::SaveScreenshot(*choice, "multiple-select-form-of-main-window");
        // Rows count from 0, so row 1 is the second spectrum.
        choice->ListBox->setCurrentRow(1);
        choice->OKButton->click();
      }
  });
  ASSERT_TRUE(Form->OpenZVKFile(file, 1));
  // The value would still be 0 if the dialog had not been found on the screen.
  EXPECT_EQ(lines, 2);
  // The second spectrum's beam: protons of 1500 keV, two channels.
  EXPECT_DOUBLE_EQ(::Setup->E0, 1500);
  // Two channels and 1500 keV belong to the second spectrum. The first would have given three
  // channels and 2000 keV.
  EXPECT_EQ(Form->RBSChart()->ExpSeries->Count(), 2);
  EXPECT_EQ(Form->ZVKFileName(), file);
}

}  // namespace
