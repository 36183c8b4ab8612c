#include "gui/main/MainForm.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/MessageDlgX.h"
#include "formats/IDFFile.h"
#include "gui/main/Messages.h"
#include "gui/main/OLEUtils.h"
#include "gui/main/RBSChart.h"
#include "gui/main/SpectrumSeries.h"
#include "platform/ProgramIdentity.h"
#include "simulation/Spectrum.h"
#include "simulation/SpectrumGraphic.h"

namespace zorvik::gui {

TMainForm* MainForm = nullptr;

// The spectra and chart state of the open document; the model is global.
struct TMainForm::TDocument {
  TListOfSpectra Spectra;
  TSpectrumGraphic Graphic;
  TIDFParameters P;

  TDocument() {
    PointAtGlobalModel(P);
    P.Spectra = &Spectra;
    P.Graphic = &Graphic;
  }
};

TMainForm::TMainForm(QWidget* AOwner) : TZorvikForm(AOwner), FDocument(new TDocument) {
  if (RunningAsOLEServer() && MessageDlgX) MessageDlgX->ShowMessage = false;
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    const QSize size = s->size();
    resize(qRound(0.8 * size.width()), qRound(0.8 * size.height()));
  }
  FRBSChart = new TRBSChart(Client());
  auto* layout = new QVBoxLayout(Client());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FRBSChart);
  FRBSChart->CreateRBSObjects();
  FRBSChart->SetFonts(120);
  FRBSChart->SetDistances(120);
  SetCaption();
  SetMainFormHandle(this);
}

TMainForm::~TMainForm() {
  if (MainFormHandle() == this) SetMainFormHandle(nullptr);
}

void TMainForm::SetZVKFileName(const std::string& Value) {
  FZVKFileName = Value;
  SetCaption();
}

void TMainForm::SetCaption() {
  QString caption = QStringLiteral("ZORVIK");
  if (!FZVKFileName.empty()) caption += " - " + QString::fromStdString(FZVKFileName);
  setWindowTitle(caption);
}

bool TMainForm::ReadDocument(const std::string& FileName) {
  if (!ReadIDFFromFile(FileName, FDocument->P)) return false;
  SetZVKFileName(FileName);
  ListOfSpectraToRBSChart(FDocument->Spectra, *FRBSChart);
  SpectrumGraphicToRBSChart(FDocument->Graphic, *FRBSChart);
  FRBSChart->Scale(nullptr);
  return true;
}

void TMainForm::showEvent(QShowEvent* Event) {
  TZorvikForm::showEvent(Event);
  if (Event->spontaneous()) return;
  const std::string document = DocumentArgument(zorvik::platform::ProgramArguments());
  if (!document.empty()) ReadDocument(document);
}

std::string DocumentArgument(const std::vector<std::string>& Args) {
  if (Args.size() < 2 || Args.back().empty()) return {};
  const std::string& last = Args.back();
  if (last[0] == '-') return {};
  if (last[0] == '/') {
    static const char* const kSwitches[] = {
        "EMBEDDING",   "AUTOMATION",       "REGISTER", "UNREGISTER", "REGSERVER",
        "UNREGSERVER", "REGSERVERPERUSER", "PIGE",     "TIMING",     "UNREGSERVERPERUSER"};
    const QString word = QString::fromStdString(last.substr(1)).toUpper();
    for (const char* s : kSwitches)
      if (word == QLatin1String(s)) return {};
  }
  return last;
}

}  // namespace zorvik::gui
