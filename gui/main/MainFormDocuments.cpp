// The main window's documents in memory and streams, dropped files and
// thumbnails of the chart or the gamma-line text.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <exception>
#include <memory>
#include <string_view>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/Status.h"
#include "formats/SimIO.h"
#include "formats/ZVKUtils.h"
#include "formats/idf/IDFFile.h"
#include "gui/main/DocumentLogic.h"
#include "gui/main/MainForm.h"
#include "gui/main/RBSChart.h"
#include "gui/main/SpectrumSeries.h"
#include "gui/main/StreamUtils.h"
#include "gui/main/WaitCursor.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"
#include "platform/AtomicFile.h"
#include "platform/MessagePresenter.h"
#include "simulation/Globals.h"
#include "simulation/PIGEList.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Regions.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"
#include "simulation/SpectrumGraphic.h"

namespace zorvik::gui {

namespace pf = zorvik::platform;

namespace {

constexpr const char* kSmoothingMethod = "(N-1)2N3Htwice";

}  // namespace

// Works through SetEqual on the existing global objects and never replaces a global pointer, so
// pointers held elsewhere keep their targets. A global that is null is skipped, and its part of
// Read is then dropped.
void TakeModel(const TIDFObjects& Read) {
  if (::Setup) ::Setup->SetEqual(&Read.Setup);
  if (Calc) Calc->SetEqual(Read.Calc);
  if (Projectile) Projectile->SetEqual(&Read.Projectile, false);
  if (Target) Target->SetEqual(&Read.Target);
  if (Foil) Foil->SetEqual(&Read.Foil);
  if (Window) Window->SetEqual(&Read.Window);
  if (ListOfCrSecs) ListOfCrSecs->SetEqual(Read.ListOfCrSecs);
  if (PIGEList) PIGEList->SetEqual(&Read.PIGEList);
  if (Regions) Regions->SetEqual(&Read.Regions);
}

// ------------------------------------------------------------ parameters

void TMainForm::PrepareRead(TIDFParameters& P, TSpectrumGraphic& Graphic, TListOfSpectra& Spectra,
                            const TRBSChart& Chart) const {
  RBSChartToSpectrumGraphic(Chart, Graphic);
  Spectra.CreateEmptySpectra();
  // P only points at Spectra and Graphic; the caller must keep both alive for as long as P is
  // used. OpenZVKString does so by holding all three in one TIDFObjects.
  P.Spectra = &Spectra;
  P.Graphic = &Graphic;
  // Starts from the mode the program is in, so a reader that sets no mode leaves it unchanged. The
  // legacy branch of OpenZVKString overwrites it.
  P.SimulationMode = ::SimulationMode;
  P.XMin = P.XMax = P.YMin = P.YMax = 0;
  P.XLog = Chart.XLog();
  P.YLog = Chart.YLog();
  P.AutoScaling = P.LegendOutside = P.ElementSpectra = P.IsotopeSpectra = false;
}

// The result points at Spectra, Graphic and the global model, so it has to be written out while
// these still exist and before the model changes. The caller declares the two objects ahead of the
// result for that reason.
TIDFParameters TMainForm::DocumentToWrite(TListOfSpectra& Spectra,
                                          TSpectrumGraphic& Graphic) const {
  RBSChartToListOfSpectra(*FRBSChart, Spectra);
  RBSChartToSpectrumGraphic(*FRBSChart, Graphic);
  TIDFParameters p;
  PointAtGlobalModel(p);
  p.SimulationMode = ::SimulationMode;
  p.Spectra = &Spectra;
  p.Graphic = &Graphic;
  p.XMin = FRBSChart->xAxis->range().lower;
  p.XMax = FRBSChart->xAxis->range().upper;
  p.XLog = FRBSChart->XLog();
  p.YMin = FRBSChart->yAxis->range().lower;
  p.YMax = FRBSChart->yAxis->range().upper;
  p.YLog = FRBSChart->YLog();
  p.AutoScaling = AutoScaling();
  p.LegendOutside = FRBSChart->LegendOutsideOfChart();
  // Both element and isotope flags come from the check marks of the menu items, not from the
  // chart, so those items must exist before a document is written.
  p.ElementSpectra = ShowElementSpectraItem->isChecked();
  p.IsotopeSpectra = ShowIsotopeSpectraItem->isChecked();
  p.SmoothingMethod = kSmoothingMethod;
  p.SmoothingWindow = SmoothWindowWidth;
  return p;
}

// ------------------------------------------------------------ memory and streams

bool TMainForm::OpenZVKString(const std::string& S, int FileType) {
  if (!IsMemoryDocumentType(FileType) || Busy()) return false;
  bool ok = false;
  if (Status) Status->Show("Opening string...");
  try {
    // Read beside the open document, which is replaced only when the text
    // was read; the view starts as after an emptied document.
    auto read = std::make_unique<TIDFObjects>();
    TIDFParameters& p = read->P;
    // A temporary chart with preset values supplies the look, so the colours and scales of the
    // open chart do not leak into the document being read.
    TRBSChart preset;
    preset.CreateRBSObjects();
    preset.Preset();
    PrepareRead(p, read->Graphic, read->Spectra, preset);
    // The legacy reader fills single fields through references and is given neither a simulation
    // mode nor a pile-up flag; both are therefore set by hand after it, to particle spectra and no
    // pile-up.
    if (FileType == ZVKFileType_Legacy) {
      bool reactions = false;
      TSpectrumGraphic& g = read->Graphic;
      ok = ReadZVKFromMemory(S, read->Setup, read->Calc, read->Projectile, read->Target, read->Foil,
                             read->ListOfCrSecs, p.XMin, p.XMax, p.YMin, p.YMax, read->Spectra,
                             reactions, g.ExpColor, g.ExpSymbol, g.ExpSymbolVisible, g.SimColor,
                             g.SimSymbol, g.SimSymbolVisible, p.AutoScaling, p.LegendOutside);
      p.SimulationMode = TSimulationMode::Particles;
      g.PileupActive = false;
    } else {
      ok = ReadIDFFromMemory(S, p);
    }
    // Up to here only the objects in read were changed, which is why a failed read leaves the open
    // document alone. The order matters from here on: the editors close before their data goes,
    // Reset empties the old document, and the model is taken after it, since a later Reset would
    // empty the new one.
    if (ok) {
      CloseForms();
      Reset();
      TakeModel(*read);
      // A width of 0 or less counts as not given and keeps the current one; a document with 5 sets
      // it to 5.
      if (p.SmoothingWindow > 0) SmoothWindowWidth = p.SmoothingWindow;
      AfterOpen("", p);
    }
  } catch (...) {
    ok = false;
  }
  // Reached after success, failure and exceptions alike, so tool windows, status text and commands
  // match whichever document is now open.
  UpdateSpectrumForms();
  if (Status) Status->Show("");
  UpdateCommandStates();
  return ok;
}

bool TMainForm::OpenZVKStream(const std::shared_ptr<TStream>& Stream, int FileType) {
  TWaitCursor cursor(true);
  if (Status) Status->Show("Opening stream...");
  bool ok = false;
  try {
    std::string text;
    // The chain stops at the first failure: a null stream is never dereferenced, and text that
    // could not be read never reaches OpenZVKString, so the open document is not touched.
    ok = Stream && StreamToString(*Stream, text) && OpenZVKString(text, FileType);
  } catch (...) {
    ok = false;
  }
  if (Status) Status->Show("");
  return ok;
}

bool TMainForm::SaveZVKString(std::string& S) {
  // S is emptied on this path as on every other failure, so a caller never mistakes old or
  // half-written text for the document.
  if (!Path || !MessageDlgX) {
    S.clear();
    return false;
  }
  bool ok = false;
  TWaitCursor cursor(true);
  if (Status) Status->Show("Saving string...");
  try {
    TListOfSpectra spectra;
    TSpectrumGraphic graphic;
    const TIDFParameters p = DocumentToWrite(spectra, graphic);
    // The writer starts from the template file named by Path, which is why a missing Path is
    // refused at the top.
    ok = WriteIDFToMemory(Path->IDFTemplateFileName(), S, p);
  } catch (...) {
    ok = false;
  }
  if (!ok) S.clear();
  if (Status) Status->Show("");
  return ok;
}

bool TMainForm::SaveZVKStream(std::shared_ptr<TStream>& Stream) {
  TWaitCursor cursor(true);
  if (Status) Status->Show("Saving stream...");
  bool ok = false;
  try {
    std::string text;
    ok = SaveZVKString(text) && StringToStream(text, Stream);
  } catch (...) {
    ok = false;
  }
  // Gives up only the caller's reference; a stream passed in that others share lives on with them.
  if (!ok) Stream.reset();
  if (Status) Status->Show("");
  return ok;
}

// ------------------------------------------------------------ dropped files

void TMainForm::dragEnterEvent(QDragEnterEvent* Event) {
  const QMimeData* mime = Event->mimeData();
  // Accepts the drag only when a file name can be found among the URLs, the same test dropEvent
  // makes, so the cursor shows beforehand whether a drop will be taken.
  if (mime && mime->hasUrls() && !DroppedFileName(mime->urls()).empty())
    Event->acceptProposedAction();
  else
    Event->ignore();
}

void TMainForm::dropEvent(QDropEvent* Event) {
  const QMimeData* mime = Event->mimeData();
  if (!mime || !mime->hasUrls() || DroppedFileName(mime->urls()).empty()) {
    Event->ignore();
    return;
  }
  Event->acceptProposedAction();
  // The question and the reading come after the drop has ended, so that the
  // program the files came from is not kept waiting.
  const QList<QUrl> urls = mime->urls();
  // The lambda holds its own copy of the URLs because the mime data belongs to the drop event,
  // which is over when the queued call runs. With this as context object, Qt discards the call if
  // the window is destroyed first.
  QMetaObject::invokeMethod(
      this, [this, urls] { WMDROPFILES(urls); }, Qt::QueuedConnection);
}

void TMainForm::WMDROPFILES(const QList<QUrl>& Urls) {
  const std::string name = DroppedFileName(Urls);
  // The busy state is tested here and not at the drop, because a run can begin between the drop
  // and the queued call.
  if (name.empty() || Busy()) return;
  // Cancel, or a save that failed or was cancelled, keeps the document.
  if (!AskSaveChanges(true)) return;
  CloseForms();
  // The type is left to the file's extension, as nothing else is known about a dropped file.
  OpenZVKFile(name, ZVKFileType_Unknown);
}

// ------------------------------------------------------------ thumbnails

void TMainForm::MakeThumbnail(QImage& Image, int W) {
  QImage source;
  // In any other mode source stays a null image of 0 by 0 pixels. Each painter lives inside its
  // own branch, so painting has ended before the image is scaled.
  if (::SimulationMode == TSimulationMode::Particles) {
    source = QImage(FRBSChart->size(), QImage::Format_RGB32);
    source.fill(Qt::white);
    QCPPainter painter(&source);
    FRBSChart->toPainter(&painter, source.width(), source.height());
  } else if (::SimulationMode == TSimulationMode::GammaLines) {
    source = QImage(FPIGEMemo->size(), QImage::Format_RGB32);
    source.fill(Qt::white);
    QPainter painter(&source);
    painter.setFont(FPIGEMemo->font());
    painter.setPen(Qt::black);
    painter.drawText(source.rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs,
                     FPIGEMemo->toPlainText());
  }
  const TThumbnailSize size = ThumbnailSize(W, source.width(), source.height());
  if (size.Width <= 0 || size.Height <= 0) {
    Image = QImage();
    return;
  }
  // The aspect ratio is ignored here because ThumbnailSize has already settled both sides; keeping
  // it again could change the size by a rounding pixel.
  Image = source.scaled(size.Width, size.Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void TMainForm::SaveThumbnailAs(const std::string& FileName, int W) {
  if (!MessageDlgX) return;
  // An empty reason means success. Each step that fails puts its text here, so a single box at the
  // end reports them all.
  std::string reason;
  try {
    QImage image;
    MakeThumbnail(image, W);
    const std::optional<std::vector<std::uint8_t>> bytes = BMPToVariant(image);
    int error = 0;
    if (!bytes)
      reason = image.isNull() ? "The thumbnail is empty." : "The bitmap could not be made.";
    else if (!pf::WriteFileAtomically(
                 FileName,
                 std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                 &error))
      reason = pf::AtomicWriteErrorText(FileName, error);
  } catch (const std::exception& e) {
    reason = e.what();
  } catch (...) {
    reason = "The bitmap could not be written.";
  }
  if (!reason.empty()) MessageDlgX->ShowWriteFileError(FileName, reason);
}

void TMainForm::GetThumbnailAsVariant(std::optional<std::vector<std::uint8_t>>& V, int W) {
  // Cleared first, so an exception while drawing leaves no picture instead of the one from an
  // earlier call.
  V.reset();
  QImage image;
  MakeThumbnail(image, W);
  V = BMPToVariant(image);
}

}  // namespace zorvik::gui
