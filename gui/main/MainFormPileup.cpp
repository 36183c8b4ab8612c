// The commands that change spectra after they were measured or simulated:
// the pile-up of the simulated and of the measured spectrum and its
// subtraction, the smoothed copy of the measured spectrum, and the resize
// of the measured spectrum to another number of channels.

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <vector>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Status.h"
#include "core/StringUtils.h"
#include "gui/main/InspectionForms.h"
#include "gui/main/MainForm.h"
#include "gui/main/Messages.h"
#include "gui/main/RBSChart.h"
#include "gui/main/ResizeForm.h"
#include "gui/main/SmoothForm.h"
#include "gui/main/SpectrumImport.h"
#include "gui/main/SpectrumOutput.h"
#include "gui/main/SpectrumSeries.h"
#include "gui/main/WaitCursor.h"
#include "platform/MessagePresenter.h"
#include "simulation/Globals.h"
#include "simulation/Pileup.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Regions.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"

namespace zorvik::gui {

namespace {

namespace pf = zorvik::platform;

// A channel number of a tool window on the resized channel scale.
int Rescaled(int Channel, double g) {
  const double c = std::nearbyint(Channel * g);
  return c > MaxSpectrumChannel ? MaxSpectrumChannel : static_cast<int>(std::max(c, 0.0));
}

// Changes series with the chart's repainting suspended, then repaints.
template <typename F>
void Batched(TRBSChart& Chart, F&& Change) {
  const bool repaint = Chart.AutoRepaint();
  Chart.SetAutoRepaint(false);
  Change();
  Chart.SetAutoRepaint(repaint);
  Chart.Repaint();
}

}  // namespace

bool TMainForm::CalculatePileup() {
  if (Busy() || !::Simulate || !::Calc || !::Setup || !MessageDlgX) return false;
  bool result = true;
  bool aborted = false;
  // Busy, with the element and isotope spectra made.
  CalculatingSpectrum = true;
  UpdateCommandStates();
  ::Calc->ElementSpectrum = true;
  ::Calc->IsotopeSpectrum = true;
  // The simulation's spectra and the busy state on every path from here.
  struct TRunEnd {
    TMainForm& F;
    ~TRunEnd() {
      ::Simulate->DoneSpectrum();
      F.CalculatingSpectrum = false;
      F.SpectrumChanged = true;
    }
  };
  {
    TRunEnd end{*this};
    try {
      // The model's spectra from the shown ones, for the shown elements.
      int n = 0;
      std::vector<int> list;
      FRBSChart->MakeListOfElements(n, list);
      TElementZList z{};
      n = std::min<int>(n, MaxElementZ);
      for (int i = 1; i <= n && static_cast<std::size_t>(i - 1) < list.size(); ++i)
        z[i] = list[static_cast<std::size_t>(i - 1)];
      ::Simulate->CreateSpectrum(n, z);
      ::Simulate->Workspace().DataOverflow = false;
      ::Simulate->Workspace().SimulationAborted = false;
      SeriesToSimulatedSpectra(true);
      TWaitCursor cursor(true);
      TStatusText status("Calculating pile-up....");
      try {
        // The pile-up of the simulated spectrum; an incomplete one counts as
        // aborted and leaves no pile-up spectrum.
        if (::Setup->CalculatePileup && ::Spectrum && ::PileupSpectrum &&
            !::CalculatePileup(*::Spectrum, *::PileupSpectrum, ::Calc->PUModel, true, *::Setup,
                               &ProgramRunHooks())) {
          ::Simulate->Workspace().SimulationAborted = true;
          ::PileupSpectrum->Reset();
        }
        // The spectra corrected for the live time.
        if (!::Simulate->Workspace().SimulationAborted) ::Simulate->CalculateLifeTimeCorrection();
      } catch (...) {
        MessageDlgX->ShowError("Problem calculating pile-up",
                               "A problem occured while calculating the pile-up spectrum.");
        result = false;
      }
      DataSaved = false;
      cursor.End();
      aborted = ::Simulate->Workspace().SimulationAborted;
      // An aborted run keeps what was shown; a finished one is shown.
      if (aborted) {
        MessageDlgX->ShowInputError("Calculation of pile-up spectrum was aborted.");
      } else {
        SimulatedSpectraToSeries(true);
        SetSimSpectrumEnabled();
        SetPileupSpectrumActive(::Setup->CalculatePileup);
        SetElementSpectraActive(ShowElementSpectraItem->isChecked());
        SetIsotopeSpectraActive(ShowIsotopeSpectraItem->isChecked());
        SetElementSpectraEnabled();
        SetIsotopeSpectraEnabled();
      }
    } catch (...) {
      MessageDlgX->ShowError("Problem calculating pile-up",
                             "A problem occured while calculating the pile-up spectrum.");
      result = false;
    }
  }
  if (AutoScaling() && !aborted) FRBSChart->ScaleToCounts(FRBSChart->SimSeries);
  UpdateSpectrumForms();
  ShowChi2();
  RunEnded();
  return result;
}

void TMainForm::CalculatePileupExp() {
  if (Busy() || !::Calc || !::Setup) return;
  PileupRunning = true;
  UpdateCommandStates();
  {
    TWaitCursor cursor(true);
    if (::Status) ::Status->AbortCalculation = false;
    TStatusText status("Calculating pile-up...");
    try {
      // Iterated: the pile-up of the live-time-corrected measured spectrum
      // less the pile-up found so far.
      TSpectrum m, p;
      SeriesToSpectrum(FRBSChart->ExpSeries, &m);
      bool complete = true;
      for (int k = 1; k <= ::Calc->NumberofPUIterations && complete; ++k) {
        CorrectLiveTime(&m, ::Setup->TReal, ::Setup->TLive);
        complete = ::CalculatePileup(m, p, ::Calc->PUModel, false, *::Setup, &ProgramRunHooks());
        CorrectLiveTime(&p, ::Setup->TLive, ::Setup->TReal);
        SeriesToSpectrum(FRBSChart->ExpSeries, &m);
        for (int i = 1; i <= m.HighChannel(); ++i) m.Set_Data(i, m.Get_Data(i) - p.Get_Data(i));
      }
      // An aborted run leaves the pile-up series as it was.
      if (complete) {
        SetPileupSpectrumActive(true);
        Batched(*FRBSChart, [&] { SpectrumToSeries(&p, FRBSChart->PileupSeries); });
      }
    } catch (...) {
      if (MessageDlgX)
        MessageDlgX->ShowError("Problem calculating pile-up",
                               "A problem occured while calculating the pile-up spectrum.");
    }
  }
  PileupRunning = false;
  UpdateSpectrumForms();
  RunEnded();
}

void TMainForm::SubtractPileup() {
  if (Busy()) return;
  TSpectrum m, p;
  SeriesToSpectrum(FRBSChart->ExpSeries, &m);
  SeriesToSpectrum(FRBSChart->PileupSeries, &p);
  m.Subtract(p);
  Batched(*FRBSChart, [&] { SpectrumToSeries(&m, FRBSChart->ExpSeries); });
  SetPileupSpectrumActive(false);
  UpdateSpectrumForms();
  ShowChi2();
}

void TMainForm::DoPileup(const TMessage& Msg) {
  if (Msg.WParam & 1) CalculatePileupExp();
  if (Msg.WParam & 2) SubtractPileup();
}

void TMainForm::SmoothChange(const TMessage& Msg) {
  if (Msg.WParam & 1) {
    TSmoothForm& form = GetSmoothForm(this);
    SetSmoothedSpectrumActive(form.ShowSmoothedSpectrumCheck->isChecked());
  }
  if (Msg.WParam & 2) {
    TSpectrum m;
    SeriesToSpectrum(FRBSChart->ExpSeries, &m);
    std::unique_ptr<TSpectrum> smoothed = std::make_unique<TSpectrum>();
    smoothed->Set_HighChannel(m.HighChannel());
    CalculateSmoothedData(&m, smoothed);
    Batched(*FRBSChart, [&] { SpectrumToSeries(smoothed.get(), FRBSChart->ExpSmoothSeries); });
    SetSmoothedSpectrumEnabled();
  }
  UpdateSpectrumForms();
}

void TMainForm::ToolsResizeSpectrumClick() {
  if (Busy()) return;
  auto dialog = std::make_unique<TResizeForm>();
  dialog->NumChannels = dialog->NumChannelsNew = FRBSChart->ExpSeries->Count();
  if (dialog->ShowModal() != pf::mrOk) return;
  ResizeSpectrum(dialog->NumChannelsNew, dialog->ResizeCalibrationCheck->isChecked());
}

void TMainForm::ResizeSpectrum(int NumChannels, bool ResizeCalibration) {
  TRBSChart& chart = *FRBSChart;
  if (Busy()) return;
  // A refused size changes nothing and says why.
  if (NumChannels <= 0 || NumChannels > MaxResizeChannels) {
    if (MessageDlgX)
      MessageDlgX->ShowError(
          "Problem resizing spectrum",
          ConcatWords("The spectrum cannot be resized to", std::to_string(NumChannels),
                      "channels: the number of channels lies from 1 to",
                      std::to_string(MaxResizeChannels), "."));
    return;
  }
  if (chart.ExpSeries->Count() == 0) {
    if (MessageDlgX)
      MessageDlgX->ShowError("Problem resizing spectrum",
                             "There is no experimental spectrum to resize.");
    return;
  }
  // The counts re-binned onto the new channels.
  const int n = chart.ExpSeries->Count();
  const double f = static_cast<double>(n) / NumChannels;
  const double g = 1 / f;
  std::vector<double> counts(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) counts[static_cast<std::size_t>(i)] = chart.ExpSeries->Counts(i);
  std::vector<double> resized;
  if (!ResizeCounts(counts, NumChannels, resized)) return;
  Batched(chart, [&] { chart.ExpSeries->SetPoints(resized); });
  // The calibration follows the new channel width; a shown simulation is
  // calculated anew with it.
  if (ResizeCalibration && ::Setup) {
    TCalibration& calibration = ::Setup->Calibration;
    calibration.Seta(calibration.Geta() * f);
    calibration.Setc(calibration.Getc() * f * f);
    if (chart.SimSeries->Count() > 1) {
      struct TAutoScalingOff {
        TMainForm& F;
        bool Was;
        ~TAutoScalingOff() { F.SetAutoScaling(Was); }
      } off{*this, AutoScaling()};
      SetAutoScaling(false);
      SimulateSpectrum();
    }
  }
  // The smoothed spectrum of the re-binned counts.
  {
    TSpectrum m;
    SeriesToSpectrum(chart.ExpSeries, &m);
    std::unique_ptr<TSpectrum> smoothed;
    CalculateSmoothedData(&m, smoothed);
    Batched(chart, [&] { SpectrumToSeries(smoothed.get(), chart.ExpSmoothSeries); });
  }
  // The channels of the open tool windows follow.
  if (DataReaderForm) {
    DataReaderForm->Channel = Rescaled(DataReaderForm->Channel, g);
    DataReaderForm->SetValues();
  }
  if (IntegrateForm) {
    IntegrateForm->Min = Rescaled(IntegrateForm->Min, g);
    IntegrateForm->Max = Rescaled(IntegrateForm->Max, g);
    IntegrateForm->SetValues();
  }
  if (NearestElementForm) {
    NearestElementForm->Channel = Rescaled(NearestElementForm->Channel, g);
    NearestElementForm->SetValues();
  }
  // The axes keep what they showed.
  const QCPRange x = chart.xAxis->range();
  const QCPRange y = chart.yAxis->range();
  chart.SetXMinMax(x.lower * g, x.upper * g);
  chart.SetYMinMax(y.lower * f, y.upper * f);
  // The regions follow; the menus, tool windows and chi-square are renewed.
  if (::Regions) ::Regions->Scale(g);
  SetExpSpectrumEnabled();
  SetSmoothedSpectrumEnabled();
  UpdateSpectrumForms();
  ShowChi2();
  chart.replot();
}

}  // namespace zorvik::gui
