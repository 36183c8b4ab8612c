#pragma once
// Conversions between the model's spectra and the chart's series, between
// automation arrays and series, between the whole chart and a list of
// spectra, and between the chart's appearance and the record that data
// files keep of it. A null target (or source, where noted) does nothing;
// no conversion creates a series.

#include <vector>

#include "gui/main/RBSChart.h"
#include "simulation/Spectrum.h"
#include "simulation/SpectrumGraphic.h"

namespace zorvik::gui {

// A one-dimensional automation array of numbers with its lower bound; the
// automation layer converts its variants into this form.
struct TVarArray {
  int LowBound = 0;
  std::vector<double> Values;
  int HighBound() const { return LowBound + static_cast<int>(Values.size()) - 1; }
};

// Series := spectrum: reset, then SpectrumName and one point per channel
// 0..HighChannel. The measured form also takes the acquisition times; the
// computed form Z and iso, and an element or isotope spectrum gets the
// element's display name as its legend title.
void SpectrumToSeries(const TSpectrum* Spectrum, TSpectrumSeries* Series);
void SpectrumToSeries(const TSpectrum* Spectrum, TExpSeries* Series);
void SpectrumToSeries(const TSpectrum* Spectrum, TSimSeries* Series);
// Spectrum := series: emptied, then the name and the counts of channels
// 0..count - 1 up to channel 8192; fewer than two points give an empty
// spectrum.
void SeriesToSpectrum(const TSpectrumSeries* Series, TSpectrum* Spectrum);
void SeriesToSpectrum(const TExpSeries* Series, TSpectrum* Spectrum);
void SeriesToSpectrum(const TSimSeries* Series, TSpectrum* Spectrum);

// The series' points := the array's values (name and title stay).
void VarArrayToSeries(const TVarArray& V, TSpectrumSeries* Series);
void VarArrayToSeries(const TVarArray& V, double Start, double End, TExpSeries* Series);
void VarArrayToSeries(const TVarArray& V, int Z, int iso, TSimSeries* Series);
// Adds V[i] to point i for the indices both have (negative indices are
// skipped); the elements beyond the last point are appended, from the low
// bound on when it lies beyond the series.
void AddVarArrayToSeries(const TVarArray& V, TSpectrumSeries* Series);
// The counts of the series from index 0; [0] for a null series.
TVarArray SeriesToVarArray(const TSpectrumSeries* Series);

void RBSChartToListOfSpectra(const TRBSChart& Chart, TListOfSpectra& List);
void ListOfSpectraToRBSChart(const TListOfSpectra& List, TRBSChart& Chart);
// Graphic should be freshly reset: the element arrays are appended to.
void RBSChartToSpectrumGraphic(const TRBSChart& Chart, TSpectrumGraphic& Graphic);
void SpectrumGraphicToRBSChart(const TSpectrumGraphic& Graphic, TRBSChart& Chart);

}  // namespace zorvik::gui
