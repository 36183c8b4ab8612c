/*
 * Copies counts, names and looks between model spectra, chart series, automation arrays and the
 * stored record of the chart's appearance. The typed overloads for measured and computed series
 * run the base conversion first and then add their own fields. The whole-chart functions go
 * through the series one by one and hand each to these overloads or to the look helpers. Element
 * series occupy chart slots from 1, whereas the lists and look arrays count from 0, so entry k
 * belongs to slot k + 1. Small scope objects pair the calls that begin and end an update or
 * suspend painting, even when an exception leaves the function.
 */
#include "gui/main/SpectrumSeries.h"

#include <algorithm>

#include "gui/main/RBSColors.h"
#include "physics/nuclear/Element.h"

namespace zorvik::gui {

namespace {

// This is a channel index and not a number of channels: a spectrum filled from a series has at
// most 8193 counts.
constexpr int kMaxChannel = 8192;

// Repainting of the chart off for the life of the object, then as before.
class TRepaintSuspended {
 public:
  // The old flag is read in the initialiser list, before the body switches painting off. A nested
  // object therefore remembers "off" and leaves painting off for the outer one.
  explicit TRepaintSuspended(TRBSChart& Chart) : FChart(Chart), FWas(Chart.AutoRepaint()) {
    FChart.SetAutoRepaint(false);
  }
  // The flag is put back before the explicit repaint, which is requested even when automatic
  // repainting was off before.
  ~TRepaintSuspended() {
    FChart.SetAutoRepaint(FWas);
    FChart.Repaint();
  }
  TRepaintSuspended(const TRepaintSuspended&) = delete;
  TRepaintSuspended& operator=(const TRepaintSuspended&) = delete;

 private:
  TRBSChart& FChart;
  bool FWas;
};

// Filling between begin and end of an update.
class TUpdating {
 public:
  explicit TUpdating(TSpectrumSeries& Series) : FSeries(Series) { FSeries.BeginUpdate(); }
  ~TUpdating() { FSeries.EndUpdate(); }
  TUpdating(const TUpdating&) = delete;
  TUpdating& operator=(const TUpdating&) = delete;

 private:
  TSpectrumSeries& FSeries;
};

// HighChannel is the index of the last channel, hence the + 1: a value of 1023 gives 1024 points.
// The span only refers to the spectrum's own data, so the spectrum must stay alive and unchanged
// during the call.
void FillSeries(const TSpectrum& Spectrum, TSpectrumSeries& Series) {
  TUpdating updating(Series);
  Series.SetSpectrumName(Spectrum.Name);
  Series.SetPoints(std::span<const double>(Spectrum.DataPointer(),
                                           static_cast<std::size_t>(Spectrum.HighChannel()) + 1));
}

}  // namespace

void SpectrumToSeries(const TSpectrum* Spectrum, TSpectrumSeries* Series) {
  if (!Series) return;
  // The reset comes before the test of the source, so a null spectrum leaves an emptied series and
  // not the previous curve.
  Series->Reset();
  if (Spectrum) FillSeries(*Spectrum, *Series);
}

void SpectrumToSeries(const TSpectrum* Spectrum, TExpSeries* Series) {
  // The cast selects the base overload. Without it the call would resolve to this same function
  // and never end.
  SpectrumToSeries(Spectrum, static_cast<TSpectrumSeries*>(Series));
  if (!Series || !Spectrum) return;
  Series->StartAcquisition = Spectrum->StartAcquisition;
  Series->EndAcquisition = Spectrum->EndAcquisition;
}

void SpectrumToSeries(const TSpectrum* Spectrum, TSimSeries* Series) {
  SpectrumToSeries(Spectrum, static_cast<TSpectrumSeries*>(Series));
  if (!Series || !Spectrum) return;
  Series->Z = Spectrum->Z;
  Series->iso = Spectrum->iso;
  // Z and iso both 0 mark a spectrum of no particular element, and the element list may not be
  // loaded. In either case no title is set here.
  if ((Spectrum->Z != 0 || Spectrum->iso != 0) && ListOfElements)
    Series->SetTitle(QString::fromStdString(
        ListOfElements->IsotopeDisplayName(Spectrum->Z, Spectrum->iso, true)));
}

void SeriesToSpectrum(const TSpectrumSeries* Series, TSpectrum* Spectrum) {
  if (!Spectrum) return;
  // Emptying comes first, so a null series yields an empty spectrum and no stale counts remain.
  Spectrum->Reset();
  if (!Series) return;
  Spectrum->Name = Series->SpectrumName();
  // The upper channel is set first because the copy loop below runs up to it. A count of 1024
  // gives channel 1023, 10000 is cut to 8192, and an empty series gives -1, which is raised to 0.
  Spectrum->Set_HighChannel(std::clamp(Series->Count() - 1, 0, kMaxChannel));
  // Upper channel 0 means no data here, so the count of a one-point series is not copied, though
  // its name is.
  if (Spectrum->HighChannel() > 0)
    for (int i = 0; i <= Spectrum->HighChannel(); ++i) Spectrum->Set_Data(i, Series->Counts(i));
}

void SeriesToSpectrum(const TExpSeries* Series, TSpectrum* Spectrum) {
  SeriesToSpectrum(static_cast<const TSpectrumSeries*>(Series), Spectrum);
  if (!Series || !Spectrum) return;
  Spectrum->StartAcquisition = Series->StartAcquisition;
  Spectrum->EndAcquisition = Series->EndAcquisition;
}

void SeriesToSpectrum(const TSimSeries* Series, TSpectrum* Spectrum) {
  SeriesToSpectrum(static_cast<const TSpectrumSeries*>(Series), Spectrum);
  if (!Series || !Spectrum) return;
  Spectrum->Z = Series->Z;
  Spectrum->iso = Series->iso;
}

void VarArrayToSeries(const TVarArray& V, TSpectrumSeries* Series) {
  if (!Series) return;
  TUpdating updating(*Series);
  // The lower bound plays no part: the first value becomes point 0 whatever index the array gives
  // it.
  Series->SetPoints(V.Values);
}

void VarArrayToSeries(const TVarArray& V, double Start, double End, TExpSeries* Series) {
  if (!Series) return;
  VarArrayToSeries(V, static_cast<TSpectrumSeries*>(Series));
  Series->StartAcquisition = Start;
  Series->EndAcquisition = End;
}

void VarArrayToSeries(const TVarArray& V, int Z, int iso, TSimSeries* Series) {
  if (!Series) return;
  VarArrayToSeries(V, static_cast<TSpectrumSeries*>(Series));
  Series->Z = Z;
  Series->iso = iso;
}

void AddVarArrayToSeries(const TVarArray& V, TSpectrumSeries* Series) {
  if (!Series) return;
  TUpdating updating(*Series);
  // For an empty series last is -1, so the adding loop does not run and everything is appended.
  // Example: with 3 points and an array of bounds 1 to 4, last is 2, elements 1 and 2 are added to
  // existing points, and 3 and 4 become new points.
  const int last = Series->Count() - 1;
  const int lo = std::max(V.LowBound, 0);
  const int hi = std::min(V.HighBound(), last);
  // Translates an array index into a position in Values; i must lie within the array's bounds,
  // which both loops ensure.
  auto at = [&V](int i) { return V.Values[static_cast<std::size_t>(i - V.LowBound)]; };
  for (int i = lo; i <= hi; ++i) Series->SetCounts(i, Series->Counts(i) + at(i));
  // Starting no lower than lo keeps at() from being asked for an index below the array's lower
  // bound.
  for (int i = std::max(last + 1, lo); i <= V.HighBound(); ++i) Series->AddPoint(at(i));
}

TVarArray SeriesToVarArray(const TSpectrumSeries* Series) {
  TVarArray v{0, {0.0}};
  if (!Series) return v;
  v.Values.resize(static_cast<std::size_t>(Series->Count()));
  for (int i = 0; i < Series->Count(); ++i)
    v.Values[static_cast<std::size_t>(i)] = Series->Counts(i);
  return v;
}

void RBSChartToListOfSpectra(const TRBSChart& Chart, TListOfSpectra& List) {
  List.Reset();
  // The five fixed spectra are created unconditionally, so after this call a missing chart series
  // shows as an empty spectrum and not as a null pointer.
  List.ExpSpectrum = std::make_unique<TSpectrum>();
  List.SimSpectrum = std::make_unique<TSpectrum>();
  List.PileupSpectrum = std::make_unique<TSpectrum>();
  List.ExpSmoothSpectrum = std::make_unique<TSpectrum>();
  List.DSBackgroundSpectrum = std::make_unique<TSpectrum>();
  SeriesToSpectrum(Chart.ExpSeries, List.ExpSpectrum.get());
  SeriesToSpectrum(Chart.SimSeries, List.SimSpectrum.get());
  SeriesToSpectrum(Chart.PileupSeries, List.PileupSpectrum.get());
  SeriesToSpectrum(Chart.ExpSmoothSeries, List.ExpSmoothSpectrum.get());
  SeriesToSpectrum(Chart.DSBackgroundSeries, List.DSBackgroundSpectrum.get());
  for (int i = 1; i <= kNumElementSeries; ++i) {
    const TSimSeries* s = Chart.ElementSeries[static_cast<std::size_t>(i)];
    // Unnamed slots are skipped and the list closes up: if only slots 1 and 3 have names, they
    // become the first and second spectrum, and writing the list back puts them in slots 1 and 2.
    if (s && !s->SpectrumName().empty()) SeriesToSpectrum(s, List.AddSpectrum(nullptr));
  }
}

void ListOfSpectraToRBSChart(const TListOfSpectra& List, TRBSChart& Chart) {
  TRepaintSuspended suspended(Chart);
  SpectrumToSeries(List.ExpSpectrum.get(), Chart.ExpSeries);
  SpectrumToSeries(List.SimSpectrum.get(), Chart.SimSeries);
  SpectrumToSeries(List.PileupSpectrum.get(), Chart.PileupSeries);
  SpectrumToSeries(List.ExpSmoothSpectrum.get(), Chart.ExpSmoothSeries);
  SpectrumToSeries(List.DSBackgroundSpectrum.get(), Chart.DSBackgroundSeries);
  // Spectra beyond the number of element slots are dropped. Slots past n, and those whose list
  // entry is null, keep their present content.
  const std::size_t n = std::min<std::size_t>(List.Spectrum.size(), kNumElementSeries);
  for (std::size_t k = 0; k < n; ++k)
    if (List.Spectrum[k]) SpectrumToSeries(List.Spectrum[k].get(), Chart.ElementSeries[k + 1]);
}

namespace {

// References to four fields of a record, so that one function can fill any group of them. The
// braced lists that create it must keep this member order, since the two ints and the two bools
// could be swapped without a compile error.
struct TLookFields {
  int& Color;
  int& Symbol;
  bool& SymbolVisible;
  bool& Active;
};

// Colours and symbols are stored as numbers, and WriteLook turns them back with the opposite
// lookups.
void ReadLook(const TSpectrumSeries& Series, TLookFields Fields) {
  Fields.Color = RBSColorNumber(Series.Color());
  Fields.Symbol = RBSSymbolNumber(Series.SymbolStyle());
  Fields.SymbolVisible = Series.SymbolVisible();
  Fields.Active = Series.Active();
}

void WriteLook(int Color, int Symbol, bool SymbolVisible, bool Active, TSpectrumSeries& Series) {
  Series.SetColor(RBSColor(Color));
  Series.SetSymbolStyle(RBSSymbol(Symbol));
  Series.SetSymbolVisible(SymbolVisible);
  Series.SetActive(Active);
}

}  // namespace

// The series are dereferenced without a test, so the chart must have them all, including each
// element slot.
void RBSChartToSpectrumGraphic(const TRBSChart& Chart, TSpectrumGraphic& Graphic) {
  TSpectrumGraphic& g = Graphic;
  ReadLook(*Chart.ExpSeries, {g.ExpColor, g.ExpSymbol, g.ExpSymbolVisible, g.ExpActive});
  ReadLook(*Chart.ExpSmoothSeries,
           {g.SmoothColor, g.SmoothSymbol, g.SmoothSymbolVisible, g.SmoothActive});
  ReadLook(*Chart.SimSeries, {g.SimColor, g.SimSymbol, g.SimSymbolVisible, g.SimActive});
  ReadLook(*Chart.PileupSeries,
           {g.PileupColor, g.PileupSymbol, g.PileupSymbolVisible, g.PileupActive});
  for (int i = 1; i <= kNumElementSeries; ++i) {
    const TSimSeries& s = *Chart.ElementSeries[static_cast<std::size_t>(i)];
    // Slots without a title add nothing to any of the four arrays, which keeps the arrays
    // parallel: the same index refers to the same series in each.
    if (s.Title().isEmpty()) continue;
    g.AddElementColor(RBSColorNumber(s.Color()));
    g.AddElementSymbol(RBSSymbolNumber(s.SymbolStyle()));
    g.AddElementSymbolVisible(s.SymbolVisible());
    g.AddElementActive(s.Active());
  }
}

void SpectrumGraphicToRBSChart(const TSpectrumGraphic& Graphic, TRBSChart& Chart) {
  TRepaintSuspended suspended(Chart);
  const TSpectrumGraphic& g = Graphic;
  WriteLook(g.ExpColor, g.ExpSymbol, g.ExpSymbolVisible, g.ExpActive, *Chart.ExpSeries);
  WriteLook(g.SmoothColor, g.SmoothSymbol, g.SmoothSymbolVisible, g.SmoothActive,
            *Chart.ExpSmoothSeries);
  WriteLook(g.SimColor, g.SimSymbol, g.SimSymbolVisible, g.SimActive, *Chart.SimSeries);
  WriteLook(g.PileupColor, g.PileupSymbol, g.PileupSymbolVisible, g.PileupActive,
            *Chart.PileupSeries);
  // The shortest array sets the limit, so that k is valid in all four: lengths 5, 5, 4 and 5
  // restore four slots.
  const std::size_t n =
      std::min({g.ElementColor.size(), g.ElementSymbol.size(), g.ElementSymbolVisible.size(),
                g.ElementActive.size(), static_cast<std::size_t>(kNumElementSeries)});
  for (std::size_t k = 0; k < n; ++k)
    WriteLook(g.ElementColor[k], g.ElementSymbol[k], g.ElementSymbolVisible[k], g.ElementActive[k],
              *Chart.ElementSeries[k + 1]);
}

}  // namespace zorvik::gui
