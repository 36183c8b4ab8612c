/*
 * Binds the spectrum references of a run to the workspace's own members or to a caller's slots,
 * and recycles spectra: SetAside moves them into a pool that owns them, and NewRunSpectrum hands
 * them out again.
 */
#include "simulation/RunWorkspace.h"

#include <utility>

#include "simulation/DualScattering.h"
#include "simulation/PIGEList.h"
#include "simulation/Spectrum.h"

TRunWorkspace::TRunWorkspace()
    : Spectrum(FOwnSpectrum),
      SpectrumElements(FOwnElements),
      PileupSpectrum(FOwnPileup),
      DSBackground(FOwnDSBackground),
      FOwnPIGEList(std::make_unique<TPIGEList>()) {
  StartingStraggling.SetDelta(0);
  PIGEList = FOwnPIGEList.get();
}

TRunWorkspace::TRunWorkspace(const TSpectrumSlots& Slots)
    : Spectrum(Slots.Total),
      SpectrumElements(Slots.Elements),
      PileupSpectrum(Slots.Pileup),
      DSBackground(Slots.DSBackground),
      PIGEList(&Slots.GammaLines) {
  StartingStraggling.SetDelta(0);
}

// Defaulted here because deleting what the unique_ptr members hold needs the complete types
// included above.
TRunWorkspace::~TRunWorkspace() = default;

TSpectrum* TRunWorkspace::NewRunSpectrum(std::string Name, int Z, int iso) {
  if (FSpareSpectra.empty()) return new TSpectrum(std::move(Name), Z, iso);
  // release gives up ownership, so pop_back then removes an empty pointer and S stays alive.
  TSpectrum* S = FSpareSpectra.back().release();
  FSpareSpectra.pop_back();
  S->Reset();
  S->Name = std::move(Name);
  S->Z = Z;
  S->iso = iso;
  return S;
}

void TRunWorkspace::SetAside(TSpectrum*& S) {
  if (S == nullptr) return;
  FSpareSpectra.emplace_back(S);
  S = nullptr;
}

void TRunWorkspace::SetAsideSpectra() {
  SetAside(Spectrum);
  for (int Z = 1; Z <= MaxSpectrumZ; ++Z)
    for (int iso = 0; iso <= MaxSpectrumIsotopes; ++iso) SetAside(SpectrumElements[Z][iso]);
  SetAside(PileupSpectrum);
  SetAside(DSBackground);
}
