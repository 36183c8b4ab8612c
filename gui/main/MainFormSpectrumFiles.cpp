// The main window's ways of getting spectra out without saving the
// document: the spectrum data file, the spectra as text and the chart as a
// picture on the clipboard, and the printout of the experimental conditions
// and of the chart.

#include <QBuffer>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "gui/main/FileDialogs.h"
#include "gui/main/MainForm.h"
#include "gui/main/Preferences.h"
#include "gui/main/PrintDialogs.h"
#include "gui/main/PrintWhatForm.h"
#include "gui/main/RBSChart.h"
#include "gui/main/SpectrumOutput.h"
#include "gui/main/SpectrumSeries.h"
#include "gui/main/WaitCursor.h"
#include "gui/main/WriteDataForm.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"
#include "platform/AtomicFile.h"
#include "platform/MessagePresenter.h"
#include "simulation/Globals.h"
#include "simulation/PIGEList.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"

namespace zorvik::gui {

namespace pf = zorvik::platform;

namespace {

// Descriptions and patterns alternate, separated by "|", and the patterns within one entry by ";".
constexpr const char* WriteDataFilter = "Data files (*.dat; *.txt)|*.dat;*.txt|All files (*.*)|*.*";

std::vector<double> CountsOf(const TSpectrumSeries* Series) {
  return SeriesToVarArray(Series).Values;
}

// The chart's background and legend colours, white for an output when the
// print preferences ask for it, restored on every path.
class TWhiteChart {
 public:
  // Both brushes are saved before the body can change them, and they are saved even when the
  // preference is off, so the destructor can restore without a condition. The chart is held by
  // reference and must outlive this object.
  explicit TWhiteChart(TRBSChart& Chart)
      : FChart(Chart), FBackground(Chart.BackgroundBrush()), FLegend(Chart.legend->brush()) {
    if (PrintPreferences && PrintPreferences->WhiteBackground) {
      FChart.setBackground(QBrush(Qt::white));
      FChart.legend->setBrush(QBrush(Qt::white));
    }
  }
  ~TWhiteChart() {
    FChart.setBackground(FBackground);
    FChart.legend->setBrush(FLegend);
  }
  TWhiteChart(const TWhiteChart&) = delete;
  TWhiteChart& operator=(const TWhiteChart&) = delete;

 private:
  TRBSChart& FChart;
  QBrush FBackground;
  QBrush FLegend;
};

// The chart as a PDF page of its own size.
QByteArray ChartAsPdf(TRBSChart& Chart) {
  QByteArray bytes;
  // The buffer writes into bytes and has to be open before the writer uses it.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one unit of the writer is one point, so a chart of 800 by 600 pixels
    // fills a page of 800 by 600 points without scaling.
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(QSizeF(Chart.width(), Chart.height()), QPageSize::Point));
    QCPPainter painter;
    // An empty array stands for failure; the caller then leaves the PDF out.
    if (!painter.begin(&writer)) return {};
    painter.setMode(QCPPainter::pmVectorized);
    // Modes are flags that add up, so this call keeps the vectorized mode set above.
    painter.setMode(QCPPainter::pmNoCaching);
    Chart.toPainter(&painter, Chart.width(), Chart.height());
    // The painter must end while the writer still exists, and the inner block destroys the writer
    // before the bytes are returned.
    painter.end();
  }
  return bytes;
}

// Lines written to the printer as to a text file, a new page when one is full.
bool PrintLines(QPainter& Painter, QPrinter& Printer, const std::vector<std::string>& Lines) {
  // Columns in the lines are lined up with blanks, which holds only in a font of fixed width.
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(10);
  Painter.setFont(font);
  // Measured for the printer and not the screen; at the printer's much higher resolution, screen
  // metrics would make the lines overlap.
  const QFontMetrics metrics(font, &Printer);
  const int lineHeight = std::max(1, metrics.lineSpacing());
  const QRect page(0, 0, Printer.width(), Printer.height());
  int y = 0;
  for (const std::string& line : Lines) {
    // With a page height of 100 and lines of 30, three lines start at 0, 30 and 60; the fourth
    // would end at 120 and opens a new page. The test of y keeps a page lower than one line from
    // being left blank before its first line.
    if (y + lineHeight > page.height() && y > 0) {
      if (!Printer.newPage()) return false;
      y = 0;
    }
    // Nothing wraps here: each entry takes exactly one line height, and an empty string leaves a
    // blank line.
    Painter.drawText(QRect(0, y, page.width(), lineHeight), Qt::AlignLeft | Qt::TextExpandTabs,
                     QString::fromStdString(line));
    y += lineHeight;
  }
  return true;
}

void PrintError() {
  if (MessageDlgX) MessageDlgX->ShowError("Problem printing", "The output to the printer failed.");
}

}  // namespace

// ------------------------------------------------------------ data file

bool TMainForm::WriteDataFile(const std::string& FileName, bool WriteChannelNumbers,
                              bool WriteEnergies, bool WriteExpData, bool WriteExpSmoothData,
                              bool WriteSimData, bool WriteElementData, bool WritePileupData) {
  TStatusText status("Writing spectrum data file...");
  try {
    // The chosen columns of the chart's spectra, with the default calibration.
    const TRBSChart& chart = *FRBSChart;
    TDataFileContent content;
    content.Channel = WriteChannelNumbers;
    content.Energy = WriteEnergies;
    // Without a setup the coefficients keep the defaults of TDataFileContent and the file is still
    // written.
    if (::Setup) {
      const TCalibrationData& c = ::Setup->Calibration.DefaultCalibration();
      content.a = c.a;
      content.b = c.b;
      content.c = c.c;
    }
    // The longer of the two spectra sets the length: 1024 measured and 900 simulated channels give
    // 1024 lines.
    content.NumLines = std::max(chart.ExpSeries->Count(), chart.SimSeries->Count());
    if (WriteExpData) content.Columns.push_back({"Experimental", CountsOf(chart.ExpSeries)});
    if (WriteExpSmoothData)
      content.Columns.push_back({"Smoothed", CountsOf(chart.ExpSmoothSeries)});
    if (WriteSimData) content.Columns.push_back({"Simulated", CountsOf(chart.SimSeries)});
    if (WriteElementData)
      for (int i = 1; i <= kNumElementSeries; ++i) {
        const TSimSeries* s = chart.ElementSeries[static_cast<std::size_t>(i)];
        // Element series are numbered from 1, and a Z of 0 marks one that holds no element, so it
        // gets no column.
        if (s->Z != 0) content.Columns.push_back({s->Title().toStdString(), CountsOf(s)});
      }
    if (WritePileupData) content.Columns.push_back({"Pile-up", CountsOf(chart.PileupSeries)});
    // The file is replaced as a whole, so a failed write does not leave a half-written one under
    // this name. A false result is turned into an exception to reach the same error box as the
    // other failures.
    if (!pf::WriteFileAtomically(FileName, SpectrumDataFileText(content)))
      throw std::runtime_error("write failed");
  } catch (...) {
    if (MessageDlgX) MessageDlgX->ShowWriteFileError(FileName, "The file could not be opened.");
    return false;
  }
  return true;
}

void TMainForm::FileWriteDataClick() {
  TStatusText status("Writing spectrum data file...");
  // What to write, then where.
  auto* dialog = findChild<TWriteDataForm*>(QString(), Qt::FindDirectChildrenOnly);
  // The form is created on first use as a child of the main window, which owns and deletes it;
  // later calls find the same one.
  if (!dialog) dialog = new TWriteDataForm(this);
  if (dialog->ShowModal() != pf::mrOk) return;
  TFileDialogRequest request;
  request.Save = true;
  request.Filter = WriteDataFilter;
  if (!ChooseFile(this, request) || request.FileName.empty()) return;
  // An existing file is replaced only when the user says so.
  std::error_code ec;
  // Without a message dialog nobody can agree, so an existing file is then left alone. The error
  // code keeps exists() from throwing; a path that cannot be examined counts as not existing.
  if (std::filesystem::exists(request.FileName, ec) &&
      (!MessageDlgX ||
       MessageDlgX->ShowConfirmation(
           "", ConcatWords("File", request.FileName, "already exists. Overwrite?")) != pf::mrYes))
    return;
  // The result can be ignored, because a failure has already been shown by WriteDataFile.
  WriteDataFile(request.FileName, dialog->WriteChannelNumbers(), dialog->WriteEnergies(),
                dialog->WriteExpData(), dialog->WriteSmoothData(), dialog->WriteSimData(),
                dialog->WriteElementData(), dialog->WritePileupData());
}

// ------------------------------------------------------------ clipboard

void TMainForm::EditCopyDataClick() {
  TStatusText status("Copying data...");
  TWaitCursor cursor(true);
  std::string text;
  if (::SimulationMode == TSimulationMode::Particles) {
    TSpectrum exp, sim;
    SeriesToSpectrum(FRBSChart->ExpSeries, &exp);
    SeriesToSpectrum(FRBSChart->SimSeries, &sim);
    // Numbers are written with the user's decimal separator, so that a program with the same
    // regional settings reads them as numbers when pasted.
    text = SpectraClipboardText(exp, sim, UserDecimalSeparator());
  } else if (::SimulationMode == TSimulationMode::GammaLines && ::PIGEList) {
    text = GammaLinesClipboardText(*::PIGEList, UserDecimalSeparator());
  }
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void TMainForm::EditCopyPageClick() {
  TWaitCursor cursor(true);
  TStatusText status("Copying page...");
  if (::SimulationMode == TSimulationMode::Particles) {
    TRBSChart& chart = *FRBSChart;
    auto mime = std::make_unique<QMimeData>();
    {
      // One guard covers both the image and the PDF, so they get the same colours. Its block ends
      // before the clipboard is set, and the chart on the screen has its own colours back by then.
      TWhiteChart white(chart);
      QImage image(chart.size(), QImage::Format_RGB32);
      // A new image has undefined contents, so it is filled before anything is drawn.
      image.fill(Qt::white);
      {
        // The block ends the painter before the image is handed on; an image should not be copied
        // while it is still being painted.
        QCPPainter painter(&image);
        chart.toPainter(&painter, image.width(), image.height());
      }
      mime->setImageData(image);
      const QByteArray pdf = ChartAsPdf(chart);
      // Both forms go onto the clipboard together and the receiving program picks one. The image
      // stays available when the PDF failed.
      if (!pdf.isEmpty()) mime->setData("application/pdf", pdf);
    }
    // The clipboard takes ownership of the object, hence the release.
    QGuiApplication::clipboard()->setMimeData(mime.release());
  } else if (::SimulationMode == TSimulationMode::GammaLines) {
    QImage image;
    MakeThumbnail(image, FPIGEMemo->width());
    QGuiApplication::clipboard()->setImage(image);
  }
}

// ------------------------------------------------------------ printing

void TMainForm::FilePrintClick() {
  TStatusText status("Printing...");
  auto choice = std::make_unique<TPrintWhatForm>();
  // What to print: asked, or both parts when the question is off.
  if (PrintPreferences && PrintPreferences->PrintWhatVisible) {
    if (choice->ShowModal() != pf::mrOk) return;
  } else {
    choice->ConditionsCheck->setChecked(true);
    choice->GraphCheck->setChecked(true);
  }
  QPrinter printer(QPrinter::HighResolution);
  if (!RunPrintDialog(this, printer)) return;
  const bool conditions = choice->ConditionsCheck->isChecked();
  // In a mode other than these two there is no graph to print, so a ticked graph alone ends below
  // without a job.
  const bool graph =
      choice->GraphCheck->isChecked() && (::SimulationMode == TSimulationMode::Particles ||
                                          ::SimulationMode == TSimulationMode::GammaLines);
  if (!conditions && !graph) return;
  // The conditions, then the graph. One job holds both parts: a printer
  // that writes a file would otherwise keep only the last of two.
  TWaitCursor cursor(true);
  printer.setDocName(conditions ? "ZORVIK_experimental_conditions" : "ZORVIK_Graph");
  // The layout of the first page has to be set before the painter begins. Landscape fits only a
  // chart printed alone; with the conditions in front the job starts in portrait, and PrintGraph
  // turns the later page.
  printer.setPageOrientation(!conditions && ::SimulationMode == TSimulationMode::Particles
                                 ? QPageLayout::Landscape
                                 : QPageLayout::Portrait);
  QPainter painter;
  if (!painter.begin(&printer)) {
    // The end of the job is reported here too, so that every way out after the print dialog was
    // accepted and a part chosen passes through it.
    PrintJobEnded(printer);
    PrintError();
    return;
  }
  bool printed = true;
  if (conditions) printed = PrintConditions(painter, printer);
  // A failed first part skips the second, and conditions tells PrintGraph whether a page is
  // already in use.
  if (printed && graph) printed = PrintGraph(painter, printer, conditions);
  // end() stands on the left so that it is called even after a failure; the other way round, the
  // short-circuit would skip it.
  printed = painter.end() && printed;
  PrintJobEnded(printer);
  if (!printed) PrintError();
}

bool TMainForm::PrintConditions(QPainter& Painter, QPrinter& Printer) {
  std::vector<std::string> lines;
  try {
    // The report is turned into lines completely before drawing starts, so an exception here
    // leaves nothing half printed.
    TConditionsReport report;
    report.FileName = ZVKFileName();
    report.ExpTitle = FRBSChart->ExpSeries->Title().toStdString();
    if (::Projectile)
      report.IncidentParticle = IsotopeDisplayName(::Projectile->Z, ::Projectile->M, true);
    report.Setup = ::Setup;
    report.Calc = ::Calc;
    report.Target = ::Target;
    report.Foil = ::Foil;
    report.Window = ::Window;
    report.ListOfCrSecs = ::ListOfCrSecs;
    lines = ConditionsReportLines(report);
  } catch (...) {
    return false;
  }
  return PrintLines(Painter, Printer, lines);
}

bool TMainForm::PrintGraph(QPainter& Painter, QPrinter& Printer, bool NewPage) {
  if (::SimulationMode == TSimulationMode::Particles) {
    // The page layout changes from the next page on.
    if (NewPage) {
      // The orientation has to be set before newPage(), as it does not affect the page already
      // begun.
      Printer.setPageOrientation(QPageLayout::Landscape);
      if (!Printer.newPage()) return false;
    }
    TWhiteChart white(*FRBSChart);
    // The size is read after the turn, so the rectangle matches the landscape page. The guard
    // restores the colours only once Print has returned.
    return FRBSChart->Print(Painter, QRect(0, 0, Printer.width(), Printer.height()));
  }
  try {
    if (NewPage && !Printer.newPage()) return false;
    // Without a gamma list there are no lines; PrintLines then draws nothing and still returns
    // true.
    return PrintLines(Painter, Printer,
                      ::PIGEList ? GammaLinesReportLines(*::PIGEList) : std::vector<std::string>{});
  } catch (...) {
    return false;
  }
}

}  // namespace zorvik::gui
