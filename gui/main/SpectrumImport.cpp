/*
 * Brings a measured spectrum file into the setup, the projectile and the chart, and holds the
 * tables of formats and menu items that lead there. OpenDataFile asks for a name and hands it to
 * ReadDataFile, which reads the file, posts the setup change, settles the acquisition times,
 * refills both chart series and then calls the window's hooks. FFileTimes carries the times from
 * one import to the next, so that times belonging to a replaced spectrum can be recognised. The
 * RUMP sample commands go their own way, working on target and foil and leaving the chart alone.
 */
#include "gui/main/SpectrumImport.h"

#include <filesystem>

#include "core/MessageDlgX.h"
#include "core/Status.h"
#include "core/StringUtils.h"
#include "formats/RUMPSample.h"
#include "formats/ZVKUtils.h"
#include "gui/main/FileDialogs.h"
#include "gui/main/Messages.h"
#include "gui/main/Preferences.h"
#include "gui/main/RBSChart.h"
#include "gui/main/SpectrumSeries.h"
#include "gui/main/WaitCursor.h"
#include "physics/nuclear/Element.h"
#include "simulation/Globals.h"
#include "simulation/Setup.h"
#include "simulation/ValidateSetup.h"

namespace zorvik::gui {

// A row's position has to equal its format value, because the menus index this table with the
// format. The rows of SpectrumReaders are taken by the same position, so a new format needs the
// same place in both.
const std::array<TSpectrumFormat, NumSpectrumDataFormats> SpectrumFormats{{
    {SpectrumDataFormat_Quom, "&Quom...", SpectrumReaders[0].SetupChange},
    {SpectrumDataFormat_ASCII, "&ASCII...", SpectrumReaders[1].SetupChange},
    {SpectrumDataFormat_CAM, "Canberra &CAM...", SpectrumReaders[2].SetupChange},
    {SpectrumDataFormat_ISI, "I&SI...", SpectrumReaders[3].SetupChange},
    {SpectrumDataFormat_RUMPRBS, "&Read RBS File...", SpectrumReaders[4].SetupChange},
    {SpectrumDataFormat_User, "&User...", SpectrumReaders[5].SetupChange},
    {SpectrumDataFormat_MCERD, "&MCERD....", SpectrumReaders[6].SetupChange},
    {SpectrumDataFormat_Swallow, "&Swallow...", SpectrumReaders[7].SetupChange},
    {SpectrumDataFormat_Energy, "&Energy/Counts...", SpectrumReaders[8].SetupChange},
    {SpectrumDataFormat_IDF, "&XZVK and IDF...", SpectrumReaders[9].SetupChange},
    {SpectrumDataFormat_AVA, "Canberra A&VA...", SpectrumReaders[10].SetupChange},
    {SpectrumDataFormat_MPA, "&FAST MPA...", SpectrumReaders[11].SetupChange},
    {SpectrumDataFormat_ASCIIOneColumn, "ASCII (&one column)...", SpectrumReaders[12].SetupChange},
    {SpectrumDataFormat_IAEA, "IAEA S&PE...", SpectrumReaders[13].SetupChange},
    {SpectrumDataFormat_RUMPSpectrum, "RUMP spectrum...", SpectrumReaders[14].SetupChange},
}};

// The row number is also the index of the visibility arrays and of the menu actions, so reordering
// rows moves all of them together. The menu code tracks tool buttons for ASCII, CAM and User
// alone; a caption on another row would make a button whose visibility follows no preference.
const std::array<TSpectrumMenuItem, 14> SpectrumMenuItems{{
    {SpectrumDataFormat_ASCII, &TDataPreferences::ASCIIVisible, "ASCII"},
    {SpectrumDataFormat_ASCIIOneColumn, &TDataPreferences::ASCIIOneColumnVisible, nullptr},
    {SpectrumDataFormat_AVA, &TDataPreferences::AVAVisible, nullptr},
    {SpectrumDataFormat_CAM, &TDataPreferences::CAMVisible, "Canberra"},
    {SpectrumDataFormat_Energy, &TDataPreferences::EnergyVisible, nullptr},
    {SpectrumDataFormat_MPA, &TDataPreferences::MPAVisible, nullptr},
    {SpectrumDataFormat_IAEA, &TDataPreferences::IAEAVisible, nullptr},
    {SpectrumDataFormat_Quom, &TDataPreferences::QuomVisible, nullptr},
    {SpectrumDataFormat_ISI, &TDataPreferences::ISIVisible, nullptr},
    {SpectrumDataFormat_MCERD, &TDataPreferences::MCERDVisible, nullptr},
    {SpectrumDataFormat_RUMPSpectrum, &TDataPreferences::RUMPSpectrumVisible, nullptr},
    {SpectrumDataFormat_Swallow, &TDataPreferences::SwallowVisible, nullptr},
    {SpectrumDataFormat_User, &TDataPreferences::UserVisible, "User"},
    {SpectrumDataFormat_IDF, &TDataPreferences::IDFVisible, nullptr},
}};

std::array<bool, 14> SpectrumDataVisibility(const TDataPreferences& Preferences,
                                            TSimulationMode SimulationMode,
                                            const std::array<bool, 14>& Current) {
  // Outside particle mode the caller's state comes back unchanged, and the preferences count again
  // with the next call in particle mode.
  if (SimulationMode != TSimulationMode::Particles) return Current;
  std::array<bool, 14> visible{};
  for (std::size_t i = 0; i < SpectrumMenuItems.size(); ++i)
    visible[i] = Preferences.*(SpectrumMenuItems[i].Visible);
  return visible;
}

void CalculateSmoothedData(const TSpectrum* Spectrum, std::unique_ptr<TSpectrum>& Smoothed) {
  // The form's starting width of 5 runs the smoothing with N = 4. The form makes its widths odd,
  // which keeps N even.
  SmoothN23HTArray(Spectrum, Smoothed, SmoothWindowWidth - 1);
}

namespace {

constexpr char ReadingText[] = "Reading spectrum data file...";

}  // namespace

// The global is looked up at each call, so one that is replaced later is picked up; it has to
// exist by the time of the call.
TSetup& TSpectrumImport::TheSetup() const { return Setup ? *Setup : *::Setup; }
TElement& TSpectrumImport::TheProjectile() const {
  return Projectile ? *Projectile : *::Projectile;
}

// The order matters: the times are settled before the chart and the hooks run, so the chi-square
// panel and the tool windows already find the new setup and the new series.
bool TSpectrumImport::ReadDataFile(const std::string& FileName, int Format) {
  TStatusText status(ReadingText);
  TWaitCursor cursor(true);
  TSpectrum s(FileName);
  int setupChange = NoSetupChange;
  // A failed read leaves before FFileTimes, the series and the hooks are touched, so the spectrum
  // shown keeps its remembered times.
  if (ImportSpectrumFile(FileName, Format, TheSetup(), TheProjectile(), s, setupChange) !=
      TImportResult::Imported)
    return false;
  if (setupChange != NoSetupChange) SendMessageSetupChange(setupChange);
  // Times read from a spectrum file belong to that spectrum.
  const TSetup& setup = TheSetup();
  // The times are remembered only when the reader reports bit 32. A value of 40 (32 + 8) stores
  // them, while 8 alone goes to RemoveFileTimes like a format without any setup change.
  if (setupChange != NoSetupChange && (setupChange & SetupChangeTimesRead))
    FFileTimes = TFileTimes{setup.TReal, setup.TLive};
  else
    RemoveFileTimes(FileName);

  if (SetDataSaved) SetDataSaved(false);
  if (UpdateShowSpectrumItems) UpdateShowSpectrumItems();
  if (Chart) {
    SpectrumToSeries(&s, Chart->ExpSeries);
    if (Chart->ExpSeries)
      Chart->ExpSeries->SetSpectrumName(std::filesystem::path(FileName).filename().string());
    std::unique_ptr<TSpectrum> smoothed;
    CalculateSmoothedData(&s, smoothed);
    SpectrumToSeries(smoothed.get(), Chart->ExpSmoothSeries);
    // The name is built from that of the experimental series, which therefore has to be set first.
    if (Chart->ExpSmoothSeries && Chart->ExpSeries)
      Chart->ExpSmoothSeries->SetSpectrumName(
          ConcatWords(Chart->ExpSeries->SpectrumName(), "(Smoothed)"));
    // Scaling waits until both series hold the new data.
    if (AutoScaling && AutoScaling()) Chart->Scale(Chart->ExpSeries);
  }
  if (UpdateSpectrumForms) UpdateSpectrumForms();
  if (ShowChi2) ShowChi2();
  return true;
}

// Clears the times only if the setup still holds exactly what the last file gave. After a file
// with 600 and 590, a setup of 600 and 590 goes to 0 and 0, but one changed to 600 and 580 is
// kept. Exact comparison works because the remembered values were copied from the setup itself.
void TSpectrumImport::RemoveFileTimes(const std::string& FileName) {
  if (!FFileTimes) return;
  TSetup& setup = TheSetup();
  // Copied and reset before the tests, so the remembered times are used once; whichever way the
  // function ends, the next import without times finds nothing to remove.
  const TFileTimes times = *FFileTimes;
  FFileTimes.reset();
  // Typed since the file was read, or none: the user's.
  if (setup.TReal != times.Real || setup.TLive != times.Live) return;
  // Times that are already 0 need neither a message nor a box.
  if (setup.TReal == 0 && setup.TLive == 0) return;
  setup.TReal = 0;
  setup.TLive = 0;
  setup.CalculateLiveTimeCorrection = false;
  SendMessageSetupChange(SetupChangeTimesRead | SetupChangeTimes);
  // The box comes last and is optional; the setup is changed and the change posted even without a
  // message dialog.
  if (MessageDlgX)
    MessageDlgX->ShowInformation(
        "Acquisition times removed",
        DQuotedStr("The spectrum file", FileName,
                   ConcatWords("holds no real and live times; those of the spectrum it "
                               "replaces were removed, and no live-time correction is "
                               "applied. Enter the times in",
                               DQuotedStr("Setup >", MenuLiveTimePileup, "when they are known."))));
}

bool TSpectrumImport::OpenDataFile(int Format) {
  TStatusText status(ReadingText);
  TFileDialogRequest request;
  request.Filter = GetSpectrumDataFilter(Format);
  if (!ChooseFile(DialogParent, request)) return false;
  return ReadDataFile(request.FileName, Format);
}

// The wait cursor starts after the dialog, so the user chooses the file with the normal pointer.
// This function itself posts no change and calls no hook, so showing the new layers is left to the
// caller.
void TSpectrumImport::ReadRUMPSampleDescription() {
  TFileDialogRequest request;
  request.Filter = RUMPSampleDescriptionFilter;
  if (!ChooseFile(DialogParent, request)) return;
  TWaitCursor cursor(true);
  ReadRUMP_LCMFile(Target ? *Target : *::Target, Foil ? *Foil : *::Foil, request.FileName);
}

void TSpectrumImport::WriteRUMPSampleDescription() {
  TFileDialogRequest request;
  request.Filter = RUMPSampleDescriptionFilter;
  // Turns the request into one for a file to write; the filter is the same as for reading.
  request.Save = true;
  if (!ChooseFile(DialogParent, request)) return;
  TWaitCursor cursor(true);
  WriteRUMP_LCMFile(Target ? *Target : *::Target, Foil ? *Foil : *::Foil, request.FileName);
}

}  // namespace zorvik::gui
