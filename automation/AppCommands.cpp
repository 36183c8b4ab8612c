// The commands on the chart's spectra that App runs without a dialog: the
// fit with the fit window's settings, the pile-up of the simulated
// spectrum, the dual-scattering background, the re-binning of the measured
// spectrum, the spectrum data file and the data on the clipboard.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "automation/AppMembers.h"
#include "automation/ObjectKit.h"
#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/SimMath.h"
#include "core/Status.h"
#include "core/StringUtils.h"
#include "gui/dialogs/FitForm.h"
#include "gui/main/MainForm.h"
#include "gui/main/RBSChart.h"
#include "gui/main/SpectrumImport.h"
#include "gui/main/SpectrumSeries.h"
#include "gui/main/WaitCursor.h"
#include "platform/AtomicFile.h"
#include "simulation/Fit.h"
#include "simulation/Globals.h"
#include "simulation/PIGEList.h"
#include "simulation/Pileup.h"
#include "simulation/Regions.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"

namespace zorvik::automation {

namespace {

// Turns a missing chart into an exception, so the commands below use the reference without a test
// of their own.
gui::TRBSChart& Chart() {
  gui::TRBSChart* chart = Main().RBSChart();
  if (!chart) throw std::runtime_error("The chart does not exist.");
  return *chart;
}

void ShowStatus(const char* Text) {
  if (Status) Status->Show(Text);
}

// Runs Done on every path out of the scope.
template <class F>
struct TFinally {
  F Done;
  ~TFinally() { Done(); }
};
// The guide lets TFinally name{lambda} find F by itself; before C++20 an aggregate does not deduce
// it from its members.
template <class F>
TFinally(F) -> TFinally<F>;

// Counts of a series at point i, 0 beyond its points or without it.
double CountsAt(const gui::TSpectrumSeries* Series, int i) {
  return Series && i < Series->Count() ? Series->Counts(i) : 0;
}

}  // namespace

// Copies the measured series into a spectrum, hands it to Fit with the settings of the fit window
// and simulates once more afterwards. The result is false when a needed object is missing, the
// input has an error or the fit reports failure; an exception goes on to the caller after that
// last simulation.
bool FitSpectrumCommand() {
  gui::TMainForm& form = Main();
  // A call that comes in while a fit is running starts nothing and reports success.
  if (form.FittingSpectrum) return true;
  if (!gui::FitForm || !Regions || !MessageDlgX) return false;
  gui::TFitForm& fit = *gui::FitForm;
  if (!gui::ReactionsChoosen) form.ReactionsMenuClick();
  if (form.SimulateInputError()) return false;

  double chi2 = 0;
  bool failed = false;
  std::string message;
  // The chart shows the final state on every path, also after a failed fit.
  try {
    form.FittingSpectrum = true;
    form.UpdateCommandStates();
    gui::TWaitCursor cursor(true);
    // Ends with the try block, also when Fit throws, so FittingSpectrum is already false again
    // when SimulateSpectrum runs in the handler or after the block.
    TFinally done{[&form] { form.FittingSpectrum = false; }};
    TSpectrum measured;
    gui::SeriesToSpectrum(Chart().ExpSeries, &measured);
    Fit(fit.CalibCheck->isChecked(), fit.NdOCheck->isChecked(), fit.RoughnessCheck->isChecked(),
        fit.CompositionCheck->isChecked(), fit.LayerNr(), Regions->Chi2Evaluation, measured,
        fit.MaxIterations(), fit.MaxError(), fit.ShowErrorCheck->isChecked(), 0, chi2, failed,
        message);
  } catch (...) {
    form.SimulateSpectrum();
    throw;
  }
  form.SimulateSpectrum();
  if (failed) MessageDlgX->ShowWarning("Fit failed", message);
  return !failed;
}

// Loads the chart's simulated series into the simulation's spectra, calculates the pile-up on them
// and writes them back to the chart. Once the calculation has begun, only an exception inside it
// makes the result false; an abort is told by a message and leaves the result true.
bool CalculatePileupCommand() {
  gui::TMainForm& form = Main();
  if (!Simulate || !Calc || !::Setup || !MessageDlgX) return false;
  gui::TRBSChart& chart = Chart();
  bool result = true;
  form.CalculatingSpectrum = true;
  form.PileupRunning = true;
  form.UpdateCommandStates();
  Calc->ElementSpectrum = true;
  Calc->IsotopeSpectrum = true;
  int n = 0;
  std::vector<int> list;
  chart.MakeListOfElements(n, list);
  TElementZList z{};
  // The list counts from 0 and z from 1: a list of 14 and 8 gives z[1] = 14 and z[2] = 8, while
  // z[0] stays 0. The count is cut to MaxElementZ first, and the loop also stops at the end of a
  // shorter list.
  n = std::min<int>(n, MaxElementZ);
  for (int i = 1; i <= n && static_cast<std::size_t>(i - 1) < list.size(); ++i)
    z[i] = list[static_cast<std::size_t>(i - 1)];
  Simulate->CreateSpectrum(n, z);
  // Runs when the function returns, not after the calculation: the spectra made by CreateSpectrum
  // are still read by SimulatedSpectraToSeries below, so DoneSpectrum has to wait until then.
  TFinally done{[&form] {
    Simulate->DoneSpectrum();
    form.CalculatingSpectrum = false;
    form.PileupRunning = false;
    form.SpectrumChanged = true;
    form.UpdateCommandStates();
  }};
  Simulate->DataOverflow = false;
  Simulate->SimulationAborted = false;
  form.SeriesToSimulatedSpectra(true);
  {
    gui::TWaitCursor cursor(true);
    ShowStatus("Calculating pile-up....");
    try {
      // With pile-up switched off in Setup the calculation is skipped, but the life time
      // correction below still runs. A false result of CalculatePileup counts as an abort: the
      // pile-up spectrum is reset and the correction is left out.
      if (::Setup->CalculatePileup && ::Spectrum && ::PileupSpectrum &&
          !CalculatePileup(*::Spectrum, *::PileupSpectrum, Calc->PUModel, true, *::Setup)) {
        Simulate->SimulationAborted = true;
        ::PileupSpectrum->Reset();
      }
      if (!Simulate->SimulationAborted) Simulate->CalculateLifeTimeCorrection();
    } catch (...) {
      MessageDlgX->ShowError("Problem calculating pile-up",
                             "A problem occured while calculating the pile-up spectrum.");
      // SimulationAborted is not set here, so after an exception the spectra still go back to the
      // chart below.
      result = false;
    }
    gui::DataSaved = false;
    ShowStatus("");
  }
  if (Simulate->SimulationAborted) {
    MessageDlgX->ShowInputError("Calculation of pile-up spectrum was aborted.");
  } else {
    form.SimulatedSpectraToSeries(true);
    form.SetSimSpectrumEnabled();
    if (::Setup->CalculatePileup) form.SetPileupSpectrumActive(true);
    form.SetElementSpectraActive(form.ShowElementSpectraItem->isChecked());
    form.SetIsotopeSpectraActive(form.ShowIsotopeSpectraItem->isChecked());
    form.SetElementSpectraEnabled();
    form.SetIsotopeSpectraEnabled();
    if (form.AutoScaling()) chart.Scale(chart.SimSeries);
  }
  form.UpdateSpectrumForms();
  form.ShowChi2();
  return result;
}

// Calculates the background into a spectrum of its own and shows it in the background series
// unless the run was aborted. With AddToSpectrum it is also added to what the simulated series
// holds at that moment, so a second such call adds it on top of the first.
bool CalculateDSBackgroundCommand(bool AddToSpectrum) {
  gui::TMainForm& form = Main();
  if (!Simulate || !MessageDlgX) return false;
  gui::TRBSChart& chart = Chart();
  TSpectrum background;
  Simulate->DataOverflow = false;
  Simulate->SimulationAborted = false;
  bool result = false;
  {
    form.CalculatingSpectrum = true;
    form.UpdateCommandStates();
    gui::TWaitCursor cursor(true);
    ShowStatus("Calculating spectrum....");
    // The inner block ends the busy state and clears the status line before a message box below
    // can come up.
    TFinally done{[&form] {
      ShowStatus("");
      form.CalculatingSpectrum = false;
      form.UpdateCommandStates();
    }};
    result = Simulate->CalculateDSBackground(background);
  }
  if (Simulate->SimulationAborted) {
    MessageDlgX->ShowInputError("Calculation of spectrum was aborted.");
  } else {
    gui::SpectrumToSeries(&background, chart.DSBackgroundSeries);
    if (AddToSpectrum) {
      TSpectrum sum;
      gui::SeriesToSpectrum(chart.SimSeries, &sum);
      sum.Add(background);
      // Automatic repainting is off while the points are replaced, and the chart is then drawn
      // once by Repaint.
      chart.SetAutoRepaint(false);
      gui::SpectrumToSeries(&sum, chart.SimSeries);
      chart.SetAutoRepaint(true);
      chart.Repaint();
    }
  }
  if (!result)
    MessageDlgX->ShowError("Problem calculating dual-scattering background",
                           "A problem occured while calculating the dual-scattering background.");
  return result;
}

// Spreads the measured counts over a new number of channels and moves everything that is given in
// channels along with them: on request the calibration, then the smoothed data, the visible ranges
// and the regions. Without measured points or with a number of channels below 1 nothing changes.
void ResizeSpectrumCommand(int NumChannels, bool ResizeCalibration) {
  gui::TMainForm& form = Main();
  gui::TRBSChart& chart = Chart();
  const int n = chart.ExpSeries ? chart.ExpSeries->Count() : 0;
  if (NumChannels <= 0 || n <= 0) return;
  // f is the number of old channels in a new one and g its inverse: 1024 channels brought to 512
  // give f = 2 and g = 0.5.
  const double f = static_cast<double>(n) / NumChannels, g = 1 / f;
  std::vector<double> x(static_cast<std::size_t>(n));
  std::vector<std::int32_t> y(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    x[static_cast<std::size_t>(i)] = i;
    // Counts are rounded to whole numbers, in the default rounding mode with halves to even: 2.5
    // becomes 2 and 3.5 becomes 4.
    y[static_cast<std::size_t>(i)] =
        static_cast<std::int32_t>(std::nearbyint(chart.ExpSeries->Counts(i)));
  }
  std::vector<std::int32_t> counts(static_cast<std::size_t>(RedistributeArrayLength(x, f)));
  RedistributeArray(x, y, counts, f);
  chart.ExpSeries->BeginUpdate();
  chart.ExpSeries->SetPoints(std::vector<double>(counts.begin(), counts.end()));
  chart.ExpSeries->EndUpdate();

  if (ResizeCalibration && ::Setup) {
    TCalibration& cal = ::Setup->Calibration;
    // Old channel x is f times the new one, so the linear term grows by f, the quadratic one by f
    // squared, and the offset stays. With f = 2, a = 2 and c = 0.001, old channel 200 gives 400 +
    // 40; new channel 100 with a = 4 and c = 0.004 gives the same 440.
    cal.Seta(cal.Geta() * f);
    cal.Setc(cal.Getc() * f * f);
    if (chart.SimSeries && chart.SimSeries->Count() > 1) {
      const bool autoScaling = form.AutoScaling();
      // Automatic scaling is off during the simulation, because the ranges read further down must
      // still be the old ones; they are converted there by g and f.
      form.SetAutoScaling(false);
      TFinally restore{[&form, autoScaling] { form.SetAutoScaling(autoScaling); }};
      form.SimulateSpectrum();
    }
  }
  // The smoothed data are calculated anew from the re-binned counts, which the series already
  // holds here.
  TSpectrum measured;
  gui::SeriesToSpectrum(chart.ExpSeries, &measured);
  std::unique_ptr<TSpectrum> smoothed;
  gui::CalculateSmoothedData(&measured, smoothed);
  const std::string smoothedName =
      chart.ExpSmoothSeries ? chart.ExpSmoothSeries->SpectrumName() : "";
  gui::SpectrumToSeries(smoothed.get(), chart.ExpSmoothSeries);
  // The series keeps the name it had before it was filled from the new spectrum.
  if (chart.ExpSmoothSeries) chart.ExpSmoothSeries->SetSpectrumName(smoothedName);
  form.UpdateSpectrumForms();
  const QCPRange xr = chart.xAxis->range(), yr = chart.yAxis->range();
  // The visible part stays the same: with f = 2 channels 0 to 1000 become 0 to 500, and the height
  // doubles because a new channel collects the counts of two old ones.
  chart.SetXMinMax(xr.lower * g, xr.upper * g);
  chart.SetYMinMax(yr.lower * f, yr.upper * f);
  if (Regions) Regions->Scale(g);
}

// Writes a table with tabs between the columns and one row for each channel, counted from 0.
// Failures inside the try block end in a message and the result false; a missing chart raises its
// exception before that.
bool WriteSpectrumDataCommand(const std::string& FileName) {
  gui::TRBSChart& chart = Chart();
  ShowStatus("Writing spectrum data file...");
  TFinally done{[] { ShowStatus(""); }};
  try {
    std::vector<const gui::TSimSeries*> elements;
    // Index 0 is left out, as are empty places and series with Z = 0. The list gives both the
    // titles and the columns, so their order agrees.
    for (std::size_t i = 1; i < chart.ElementSeries.size(); ++i)
      if (chart.ElementSeries[i] && chart.ElementSeries[i]->Z != 0)
        elements.push_back(chart.ElementSeries[i]);
    // The UTF-8 byte order mark; the titles that follow are UTF-8 as well.
    std::string text = "\xEF\xBB\xBF";
    text += "Channel\tMean_Energy_(keV)\tExperimental\tSmoothed\tSimulated";
    for (const gui::TSimSeries* e : elements) text += "\t" + e->Title().toStdString();
    text += "\tPile-up\r\n";
    // The longer of the two spectra sets the number of rows; a series that ends earlier is filled
    // up with 0 by CountsAt.
    const int n = std::max(chart.ExpSeries ? chart.ExpSeries->Count() : 0,
                           chart.SimSeries ? chart.SimSeries->Count() : 0);
    const TCalibration* cal = ::Setup ? &::Setup->Calibration : nullptr;
    const auto energy = [cal](double x) {
      return cal ? cal->Geta() * x + cal->Getb() + cal->Getc() * x * x : 0.0;
    };
    for (int j = 0; j < n; ++j) {
      text += std::to_string(j);
      // The energy in the middle between the channel's two edges: with a = 2, b = 10 and c = 0
      // channel 0 reaches from 10 to 12 and gets 11. Without Setup the column is 0.
      text += "\t" + FormatReal23((energy(j) + energy(j + 1)) / 2);
      for (const gui::TSpectrumSeries* s :
           {static_cast<const gui::TSpectrumSeries*>(chart.ExpSeries),
            static_cast<const gui::TSpectrumSeries*>(chart.ExpSmoothSeries),
            static_cast<const gui::TSpectrumSeries*>(chart.SimSeries)})
        text += "\t" + FormatReal23(CountsAt(s, j));
      for (const gui::TSimSeries* e : elements) text += "\t" + FormatReal23(CountsAt(e, j));
      text += "\t" + FormatReal23(CountsAt(chart.PileupSeries, j)) + "\r\n";
    }
    // The text is complete before the file is written, so an error while it is put together does
    // not touch an existing file.
    if (!platform::WriteFileAtomically(FileName, text))
      throw std::runtime_error("The file could not be written.");
    return true;
  } catch (...) {
    Messages().ShowWriteFileError(FileName, "The file could not be opened.");
    return false;
  }
}

// Puts the data of the current simulation mode on the clipboard: channel, measured and simulated
// counts in mode 0, energy and counts of the gammas in mode 1. Numbers take the user's decimal
// separator, unlike those of the data file, which go through FormatReal23.
void CopySpectrumDataCommand() {
  gui::TRBSChart& chart = Chart();
  ShowStatus("Copying data...");
  gui::TWaitCursor cursor(true);
  TFinally done{[] { ShowStatus(""); }};
  std::string text;
  const std::string separator = UserDecimalSeparator();
  if (::SimulationMode == 0) {
    TSpectrum measured, simulated;
    gui::SeriesToSpectrum(chart.ExpSeries, &measured);
    gui::SeriesToSpectrum(chart.SimSeries, &simulated);
    const int m = std::max(measured.HighChannel(), simulated.HighChannel());
    // Channels count from 1 here, while the data file counts its rows from 0.
    for (int i = 1; i <= m; ++i)
      text += std::to_string(i) + "\t" + FloatToStrGeneral(measured.Get_Data(i), separator) + "\t" +
              FloatToStrGeneral(simulated.Get_Data(i), separator) + "\r\n";
  } else if (::SimulationMode == 1 && PIGEList) {
    for (int i = 1; i <= PIGEList->NumGammas; ++i)
      text += FloatToStrGeneral(PIGEList->EGamma[i], separator) + "\t" +
              FloatToStrGeneral(PIGEList->CountsGamma[i], separator) + "\r\n";
  }
  // In another mode, or in mode 1 without a list, the text is empty and still replaces what was on
  // the clipboard.
  QApplication::clipboard()->setText(QString::fromStdString(text));
}

}  // namespace zorvik::automation
