#pragma once
// The main window's hold on the spectrum tool windows: the refill after a
// change of its spectra, the freeing at its end and the chart's dialogs.

namespace zorvik::gui {

class TRBSChart;

// The data reader, integration and nearest-elements windows that exist
// refill from Chart.
void UpdateSpectrumToolForms(TRBSChart* Chart);
// Frees every tool window of the chart that was created (data reader,
// integration, nearest elements, smoothing, chi-square, density).
void FreeSpectrumToolForms();

}  // namespace zorvik::gui
