#pragma once
// Energy spectra: channel contents (counts as doubles) of channels 0 to 8192
// up to the current HighChannel, with name, acquisition times and, for
// partial spectra of the simulation, element and isotope; the spectra of one
// data file; the chi-square of two spectra over the regions.

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

constexpr int MaxSpectrumChannel = 8192;

using TSpectrumData = std::array<double, MaxSpectrumChannel + 1>;

// Channels above HighChannel read as 0; every operation that raises
// HighChannel zeroes the channels it newly covers, while lowering it keeps
// the contents above out of sight.
class TSpectrum {
 public:
  TSpectrum();
  explicit TSpectrum(std::string AName, int AZ = 0, int Aiso = 0);
  explicit TSpectrum(const TSpectrum* ASpectrum);
  TSpectrum(const TSpectrum&) = default;
  TSpectrum& operator=(const TSpectrum&) = default;

  // HighChannel 0, channel 0 zero.
  void ResetData();
  // ResetData; name, times, Z and iso cleared.
  void Reset();
  void SetEqual(const TSpectrum* ASpectrum);  // null is ignored

  static constexpr int LowChannel() { return 0; }
  int HighChannel() const { return FHighChannel; }
  // Clamped to 0..8192; channels newly covered are zeroed.
  void Set_HighChannel(int Value);

  // 0 outside 0..HighChannel.
  double Get_Data(int i) const;
  // Raises HighChannel to min(i, 8192) first; stores only for 0 <= i <= 8192.
  void Set_Data(int i, double Value);
  // Set_Data(i, Get_Data(i) + h) for i >= 0, without the two calls.
  void AddToData(int i, double h) {
    if (i > FHighChannel) Set_HighChannel(std::min(i, MaxSpectrumChannel));
    if (i >= 0 && i <= FHighChannel) FData[static_cast<std::size_t>(i)] += h;
  }
  // AddToData(First + k, h[k]) for k < n: channels below 0 and above the
  // last are left out.
  void AddToData(int First, const double* h, int n) {
    const int last = First + n - 1;
    if (last > FHighChannel) Set_HighChannel(std::min(last, MaxSpectrumChannel));
    const int lo = std::max(First, 0), hi = std::min(last, FHighChannel);
    // The caller's counts are never the spectrum's own channels.
    double* __restrict to = FData.data() + lo;
    const double* __restrict from = h + (lo - First);
    for (int k = 0; k <= hi - lo; ++k) to[k] += from[k];
  }

  // Channels MinChannel..MaxChannel (clamped to 0..8192) := Value;
  // HighChannel unchanged.
  void SetConstant(double Value);
  void SetConstant(double Value, int MinChannel, int MaxChannel);
  void SetZero(int MinChannel, int MaxChannel);
  // All 8193 channels := 0, HighChannel unchanged.
  void SetZero();

  // Over channels 0..HighChannel.
  double Min() const;
  double Max() const;
  double Sum() const;
  void Scale(double Factor);
  // Contents moved up by Value channels (down when negative); channels moved
  // outside 0..8192 are dropped. HighChannel moves along, clamped.
  void Shift(int Value);
  void Add(const TSpectrum& Spectrum);
  void Subtract(const TSpectrum& Spectrum);
  // Channel i += V[i].
  void Add(const std::vector<double>& V);

  // Channels 0..HighChannel.
  std::vector<double> GetVarArray() const;
  // Reset, then channel i := V[i].
  void PutVarArray(const std::vector<double>& V);
  // Channel numbers x (rounded, halves to even) and contents y; HighChannel
  // from the shorter array. Name, times, Z and iso stay.
  void PutArray(const std::vector<double>& x, const std::vector<double>& y);
  void PutArray(const std::vector<double>& y);

  // Channels 0..HighChannel, for the evaluations over arrays.
  const double* DataPointer() const { return FData.data(); }

  std::string Name;
  double StartAcquisition = 0;  // days since 30 December 1899
  double EndAcquisition = 0;
  int Z = 0;    // element of an element or isotope spectrum
  int iso = 0;  // 1-based isotope of an isotope spectrum

 private:
  int FHighChannel = 0;
  TSpectrumData FData{};
};

// The spectra of one data file. Owns every spectrum in it.
class TListOfSpectra {
 public:
  TListOfSpectra() = default;
  TListOfSpectra(const TListOfSpectra&) = delete;
  TListOfSpectra& operator=(const TListOfSpectra&) = delete;

  void DeleteSpectra();
  void Reset() { DeleteSpectra(); }
  void SetEqual(const TListOfSpectra* ListOfSpectra);

  // New empty simulated, pile-up and dual-scattering background spectra.
  void CreateEmptySimulatedSpectra();
  // New empty experimental and smoothed experimental spectra, then the simulated ones.
  void CreateEmptySpectra();

  int NumberOfSpectra() const;
  // Appends a copy of ASpectrum (an empty spectrum for null).
  TSpectrum* AddSpectrum(const TSpectrum* ASpectrum);
  // Z 0 and iso 0: the total simulated spectrum; else the first element or
  // isotope spectrum of that Z and iso. Null when none.
  TSpectrum* IsotopeSpectrum(int Z, int iso) const;
  // Adds V to IsotopeSpectrum(Z, iso), appending an empty one named AName first
  // when there is none.
  void Add(int Z, int iso, const std::string& AName, const std::vector<double>& V);

  std::vector<std::unique_ptr<TSpectrum>> Spectrum;  // element and isotope spectra
  std::unique_ptr<TSpectrum> ExpSpectrum;
  std::unique_ptr<TSpectrum> SimSpectrum;
  std::unique_ptr<TSpectrum> PileupSpectrum;
  std::unique_ptr<TSpectrum> ExpSmoothSpectrum;
  std::unique_ptr<TSpectrum> DSBackgroundSpectrum;
};

// The larger HighChannel; a null spectrum counts as 0.
int MaxHighChannel(const TSpectrum* Spectrum1, const TSpectrum* Spectrum2);

// Smoothed copy of Spectrum into Smoothed (created when null), named
// "<name> (Smoothed)", with Spectrum's HighChannel. Nothing when Spectrum is null.
void SmoothN23HTArray(const TSpectrum* Spectrum, std::unique_ptr<TSpectrum>& Smoothed, int Width);
