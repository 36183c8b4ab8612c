#include "gui/main/SpectrumImport.h"

#include <filesystem>

#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "core/Status.h"
#include "formats/AVAFile.h"
#include "formats/CAMFile.h"
#include "formats/IDFPartial.h"
#include "formats/MPAFile.h"
#include "formats/RUMPFile.h"
#include "formats/RUMPSample.h"
#include "formats/TextSpectra.h"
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

// Real and live time changed, plus times read from a spectrum file.
constexpr int TimesChanged = 40;
constexpr int TimesRead = 32;
constexpr int CalibrationChanged = 4;
constexpr int EverythingChanged = 0xFFFF;

const std::array<TSpectrumFormat, NumSpectrumDataFormats> SpectrumFormats{{
    {SpectrumDataFormat_Quom, "&Quom...",
     [](TSpectrum& S, TSetup&, TElement&, bool& Error) { ReadQuomFile(S, Error); }, NoSetupChange},
    {SpectrumDataFormat_ASCII, "&ASCII...",
     [](TSpectrum& S, TSetup&, TElement&, bool& Error) { ReadASCIIFile(S, Error); }, NoSetupChange},
    {SpectrumDataFormat_CAM, "Canberra &CAM...",
     [](TSpectrum& S, TSetup& U, TElement&, bool& Error) {
       ReadCAMFile(S, U.TReal, U.TLive, U.PulseRiseTime, U.PUROn, Error);
     },
     TimesChanged},
    {SpectrumDataFormat_ISI, "I&SI...",
     [](TSpectrum& S, TSetup&, TElement&, bool& Error) { ReadISIFile(S, Error); }, NoSetupChange},
    {SpectrumDataFormat_RUMPRBS, "&Read RBS File...",
     [](TSpectrum& S, TSetup& U, TElement& P, bool& Error) { ReadRUMP_RBSFile(P, U, S, Error); },
     EverythingChanged},
    {SpectrumDataFormat_User, "&User...",
     [](TSpectrum& S, TSetup&, TElement&, bool& Error) { ReadUserFile(S, Error); }, NoSetupChange},
    {SpectrumDataFormat_MCERD, "&MCERD....",
     [](TSpectrum& S, TSetup& U, TElement&, bool& Error) { ReadMCERDFile(S, U, Error); },
     CalibrationChanged},
    {SpectrumDataFormat_Swallow, "&Swallow...",
     [](TSpectrum& S, TSetup&, TElement&, bool& Error) { ReadSwallowFile(S, Error); },
     NoSetupChange},
    {SpectrumDataFormat_Energy, "&Energy/Counts...",
     [](TSpectrum& S, TSetup& U, TElement&, bool& Error) { ReadEnergyFile(S, U, Error); },
     CalibrationChanged},
    {SpectrumDataFormat_IDF, "&XZVK and IDF...",
     [](TSpectrum& S, TSetup& U, TElement&, bool& Error) {
       Error = !ReadIDFSpectrumFromFile(S.Name, S, U.TReal, U.TLive, U.PulseRiseTime, U.PUROn,
                                        U.PURTime);
     },
     TimesChanged},
    {SpectrumDataFormat_AVA, "Canberra A&VA...",
     [](TSpectrum& S, TSetup& U, TElement&, bool& Error) {
       ReadAVAFile(S, U.TReal, U.TLive, U.PulseRiseTime, U.PUROn, Error);
     },
     TimesChanged},
    {SpectrumDataFormat_MPA, "&FAST MPA...",
     [](TSpectrum& S, TSetup& U, TElement&, bool& Error) { ReadMPAFile(S, U, Error); }, TimesRead},
    {SpectrumDataFormat_ASCIIOneColumn, "ASCII (&one column)...",
     [](TSpectrum& S, TSetup&, TElement&, bool& Error) { ReadASCIIFileOneColumn(S, Error); },
     NoSetupChange},
    {SpectrumDataFormat_IAEA, "IAEA S&PE...",
     [](TSpectrum& S, TSetup& U, TElement&, bool& Error) {
       ReadIAEAFile(S, U.TReal, U.TLive, Error);
     },
     TimesRead},
    {SpectrumDataFormat_RUMPSpectrum, "RUMP spectrum...",
     [](TSpectrum& S, TSetup& U, TElement&, bool& Error) {
       ReadRUMP_Spectrum(S, U.TReal, U.TLive, Error);
     },
     NoSetupChange},
}};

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

std::array<bool, 14> SpectrumDataVisibility(const TDataPreferences& Preferences, int SimulationMode,
                                            const std::array<bool, 14>& Current) {
  if (SimulationMode != 0) return Current;
  std::array<bool, 14> visible{};
  for (std::size_t i = 0; i < SpectrumMenuItems.size(); ++i)
    visible[i] = Preferences.*(SpectrumMenuItems[i].Visible);
  return visible;
}

void CalculateSmoothedData(const TSpectrum* Spectrum, std::unique_ptr<TSpectrum>& Smoothed) {
  SmoothN23HTArray(Spectrum, Smoothed, SmoothWindowWidth - 1);
}

namespace {

constexpr char ReadingText[] = "Reading spectrum data file...";

void ReadFileError(const std::string& FileName) {
  if (MessageDlgX) MessageDlgX->ShowReadFileError(FileName);
}

}  // namespace

TSetup& TSpectrumImport::TheSetup() const { return Setup ? *Setup : *::Setup; }
TElement& TSpectrumImport::TheProjectile() const {
  return Projectile ? *Projectile : *::Projectile;
}

bool TSpectrumImport::ReadDataFile(const std::string& FileName, int Format) {
  TStatusText status(ReadingText);
  TWaitCursor cursor(true);
  TSpectrum s(FileName);

  if (Format < 0 || Format >= NumSpectrumDataFormats) {
    if (MessageDlgX)
      MessageDlgX->ShowReadFileError(
          FileName, ConcatWords("The spectrum data format", std::to_string(Format),
                                "is unknown: the formats are 0 to",
                                std::to_string(NumSpectrumDataFormats - 1), "."));
    return false;
  }
  const TSpectrumFormat& format = SpectrumFormats[static_cast<std::size_t>(Format)];
  TSetup& setup = TheSetup();
  bool error = false;
  format.Read(s, setup, TheProjectile(), error);

  setup.CalculateLiveTimeCorrection = TValidateSetup::IsValidDeadTime(setup.TReal, setup.TLive);
  if (format.SetupChange != NoSetupChange) SendMessageSetupChange(format.SetupChange);

  if (error) {
    ReadFileError(FileName);
    return false;
  }
  // Times read from a spectrum file belong to that spectrum.
  if (format.SetupChange != NoSetupChange && (format.SetupChange & SetupChangeTimesRead))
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
    if (Chart->ExpSmoothSeries && Chart->ExpSeries)
      Chart->ExpSmoothSeries->SetSpectrumName(
          ConcatWords(Chart->ExpSeries->SpectrumName(), "(Smoothed)"));
    if (AutoScaling && AutoScaling()) Chart->Scale(Chart->ExpSeries);
  }
  if (UpdateSpectrumForms) UpdateSpectrumForms();
  if (ShowChi2) ShowChi2();
  return true;
}

void TSpectrumImport::RemoveFileTimes(const std::string& FileName) {
  if (!FFileTimes) return;
  TSetup& setup = TheSetup();
  const TFileTimes times = *FFileTimes;
  FFileTimes.reset();
  // Typed since the file was read, or none: the user's.
  if (setup.TReal != times.Real || setup.TLive != times.Live) return;
  if (setup.TReal == 0 && setup.TLive == 0) return;
  setup.TReal = 0;
  setup.TLive = 0;
  setup.CalculateLiveTimeCorrection = false;
  SendMessageSetupChange(SetupChangeTimesRead | SetupChangeTimes);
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
  request.Save = true;
  if (!ChooseFile(DialogParent, request)) return;
  TWaitCursor cursor(true);
  WriteRUMP_LCMFile(Target ? *Target : *::Target, Foil ? *Foil : *::Foil, request.FileName);
}

}  // namespace zorvik::gui
