// The dual-scattering background of the last simulation: calculated into
// the chart's background series and, when asked, added to the simulated
// spectrum.

#include "core/MessageDlgX.h"
#include "gui/main/MainForm.h"
#include "gui/main/RBSChart.h"
#include "gui/main/SpectrumSeries.h"
#include "gui/main/WaitCursor.h"
#include "simulation/Globals.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"

namespace zorvik::gui {

bool TMainForm::CalculateDSBackground(bool AddToSpectrum) {
  // Both globals are checked before anything is touched, so the later steps use them without
  // further tests. A refused call returns false with no message and without reaching RunEnded.
  if (Busy() || !::Simulate || !MessageDlgX) return false;
  TRBSChart& chart = *FRBSChart;
  // 1.
  TSpectrum background;
  ::Simulate->DataOverflow = false;
  ::Simulate->SimulationAborted = false;
  bool result = false;
  // 2. The busy state, cursor and status on every path.
  {
    // Declared before the cursor and the status text, so it is destroyed after them: the commands
    // are enabled again last, and this also happens when the calculation throws. The boxes below
    // open after the block has ended, with the busy flag already cleared.
    struct TRunEnd {
      TMainForm& F;
      ~TRunEnd() {
        F.CalculatingSpectrum = false;
        F.UpdateCommandStates();
      }
    } end{*this};
    CalculatingSpectrum = true;
    UpdateCommandStates();
    TWaitCursor cursor(true);
    TStatusText status("Calculating spectrum....");
    result = ::Simulate->CalculateDSBackground(background);
  }
  // 3.
  if (::Simulate->SimulationAborted) {
    MessageDlgX->ShowInputError("Calculation of spectrum was aborted.");
  } else {
    SpectrumToSeries(&background, chart.DSBackgroundSeries);
    if (AddToSpectrum) {
      TSpectrum sum;
      SeriesToSpectrum(chart.SimSeries, &sum);
      sum.Add(background);
      // Repainting is held back while the series is rewritten, so the chart is drawn once with the
      // finished sum; the caller's repaint setting is put back, not simply switched on.
      const bool repaint = chart.AutoRepaint();
      chart.SetAutoRepaint(false);
      SpectrumToSeries(&sum, chart.SimSeries);
      chart.SetAutoRepaint(repaint);
      chart.Repaint();
    }
  }
  // 4.
  if (!result)
    MessageDlgX->ShowError("Problem calculating dual-scattering background",
                           "A problem occured while calculating the dual-scattering background.");
  RunEnded();
  return result;
}

}  // namespace zorvik::gui
