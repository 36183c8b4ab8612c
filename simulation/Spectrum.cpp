/*
 * Stores spectra as a fixed channel array plus a moving upper limit, and manages the set of
 * spectra that belong together. Array slots above FHighChannel may hold stale values, so readers
 * stop at that limit and Set_HighChannel zeroes slots as it uncovers them. Single-channel writes
 * go through Set_Data, which raises the limit when needed; bulk writers set it themselves.
 * TListOfSpectra owns its spectra through unique_ptr and hands out raw pointers, which are valid
 * only until the spectrum is deleted or replaced.
 */
#include "simulation/Spectrum.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "core/SimMath.h"
#include "core/StringUtils.h"

namespace {

// Takes 64 bits so that callers can pass a sum or a size less one that would not fit an int.
int ClampChannel(std::int64_t i) {
  return static_cast<int>(std::clamp<std::int64_t>(i, 0, MaxSpectrumChannel));
}

}  // namespace

// ---------------------------------------------------------------------------
// TSpectrum

TSpectrum::TSpectrum() {
  ResetData();
  Reset();
}

TSpectrum::TSpectrum(std::string AName, int AZ, int Aiso) : TSpectrum() {
  Name = std::move(AName);
  Z = AZ;
  iso = Aiso;
}

// A null ASpectrum leaves an empty spectrum, since SetEqual returns at once and the members keep
// their initial values.
TSpectrum::TSpectrum(const TSpectrum* ASpectrum) {
  ResetData();
  SetEqual(ASpectrum);
}

// Clearing channel 0 is enough: the others are now above the limit and get zeroed when
// Set_HighChannel uncovers them.
void TSpectrum::ResetData() {
  FHighChannel = 0;
  FData[0] = 0;
}

void TSpectrum::Reset() {
  ResetData();
  Name.clear();
  StartAcquisition = 0;
  EndAcquisition = 0;
  Z = 0;
  iso = 0;
}

void TSpectrum::SetEqual(const TSpectrum* ASpectrum) {
  // The self test must come before ResetData, which would wipe the source as well.
  if (ASpectrum == nullptr || ASpectrum == this) return;
  ResetData();
  Name = ASpectrum->Name;
  StartAcquisition = ASpectrum->StartAcquisition;
  EndAcquisition = ASpectrum->EndAcquisition;
  Z = ASpectrum->Z;
  iso = ASpectrum->iso;
  Set_HighChannel(ASpectrum->FHighChannel);
  std::copy_n(ASpectrum->FData.begin(), FHighChannel + 1, FData.begin());
}

void TSpectrum::Set_HighChannel(int Value) {
  Value = ClampChannel(Value);
  // With the limit lowered from 10 to 4 and then raised to 8, channels 5 to 8 are zeroed here, so
  // their old contents do not reappear.
  if (Value > FHighChannel)
    std::fill(FData.begin() + FHighChannel + 1, FData.begin() + Value + 1, 0.0);
  FHighChannel = Value;
}

double TSpectrum::Get_Data(int i) const {
  if (i < 0 || i > FHighChannel) return 0;
  return FData[static_cast<std::size_t>(i)];
}

void TSpectrum::Set_Data(int i, double Value) {
  // For i = 9000 the limit rises to 8192 and the next line stores nothing; a negative i changes
  // nothing.
  if (i > FHighChannel) Set_HighChannel(std::min(i, MaxSpectrumChannel));
  if (i >= 0 && i <= FHighChannel) FData[static_cast<std::size_t>(i)] = Value;
}

// Values written above HighChannel stay hidden and are zeroed when the limit rises, so set
// HighChannel before filling.
void TSpectrum::SetConstant(double Value) { SetConstant(Value, 0, MaxSpectrumChannel); }

void TSpectrum::SetConstant(double Value, int MinChannel, int MaxChannel) {
  MinChannel = ClampChannel(MinChannel);
  MaxChannel = ClampChannel(MaxChannel);
  if (MaxChannel < MinChannel) return;
  std::fill(FData.begin() + MinChannel, FData.begin() + MaxChannel + 1, Value);
}

void TSpectrum::SetZero(int MinChannel, int MaxChannel) { SetConstant(0, MinChannel, MaxChannel); }

void TSpectrum::SetZero() { FData.fill(0); }

double TSpectrum::Min() const {
  // The range holds at least channel 0, so the iterator can always be dereferenced.
  return *std::min_element(FData.begin(), FData.begin() + FHighChannel + 1);
}

double TSpectrum::Max() const {
  return *std::max_element(FData.begin(), FData.begin() + FHighChannel + 1);
}

double TSpectrum::Sum() const {
  double sum = 0;
  for (int i = 0; i <= FHighChannel; ++i) sum += FData[static_cast<std::size_t>(i)];
  return sum;
}

void TSpectrum::Scale(double Factor) {
  for (int i = 0; i <= FHighChannel; ++i) FData[static_cast<std::size_t>(i)] *= Factor;
}

void TSpectrum::Shift(int Value) {
  if (Value == 0) return;
  // Building in a zeroed array leaves the vacated channels at 0 and avoids overwriting channels
  // not yet moved. Shifting by 5 with HighChannel 100 puts channel 0 into 5, zeroes 0 to 4 and
  // gives HighChannel 105.
  TSpectrumData moved{};
  for (int i = 0; i <= FHighChannel; ++i) {
    const std::int64_t j = static_cast<std::int64_t>(i) + Value;
    if (j >= 0 && j <= MaxSpectrumChannel)
      moved[static_cast<std::size_t>(j)] = FData[static_cast<std::size_t>(i)];
  }
  FData = moved;
  // Assigned directly because the slots above the moved contents are already zero.
  FHighChannel = ClampChannel(static_cast<std::int64_t>(FHighChannel) + Value);
}

void TSpectrum::Add(const TSpectrum& Spectrum) {
  const int high = Spectrum.FHighChannel;
  // Get_Data gives 0 above this spectrum's own limit, so a longer Spectrum extends this one with
  // its own contents.
  for (int i = 0; i <= high; ++i) Set_Data(i, Get_Data(i) + Spectrum.Get_Data(i));
}

void TSpectrum::Subtract(const TSpectrum& Spectrum) {
  const int high = Spectrum.FHighChannel;
  for (int i = 0; i <= high; ++i) Set_Data(i, Get_Data(i) - Spectrum.Get_Data(i));
}

void TSpectrum::Add(const std::vector<double>& V) {
  // Indices beyond the channel range store nothing, as Set_Data does.
  const std::size_t n = std::min<std::size_t>(V.size(), MaxSpectrumChannel + 2);
  for (std::size_t i = 0; i < n; ++i) {
    const int ch = static_cast<int>(i);
    Set_Data(ch, Get_Data(ch) + V[i]);
  }
}

std::vector<double> TSpectrum::GetVarArray() const {
  // Has HighChannel + 1 elements, so even an empty spectrum yields one zero.
  return {FData.begin(), FData.begin() + FHighChannel + 1};
}

void TSpectrum::PutVarArray(const std::vector<double>& V) {
  // Clears name, times, Z and iso too, unlike PutArray.
  Reset();
  const std::size_t n = std::min<std::size_t>(V.size(), MaxSpectrumChannel + 2);
  for (std::size_t i = 0; i < n; ++i) Set_Data(static_cast<int>(i), V[i]);
}

void TSpectrum::PutArray(const std::vector<double>& x, const std::vector<double>& y) {
  ResetData();
  const std::size_t n = std::min(x.size(), y.size());
  if (n == 0) return;
  Set_HighChannel(ClampChannel(static_cast<std::int64_t>(n) - 1));
  // Fixed before the loop because Set_Data may raise FHighChannel, and k would then run past the
  // ends of x and y. With x = {10, 11, 12} the limit starts at 2 and ends at 12, but only three
  // points are read.
  const int high = FHighChannel;
  for (int k = 0; k <= high; ++k) {
    const double channel = std::nearbyint(x[static_cast<std::size_t>(k)]);
    if (std::isnan(channel)) continue;
    // Beyond the channel range Set_Data only raises HighChannel (above) or
    // stores nothing (below); clamping first keeps the conversion defined.
    const int i = static_cast<int>(std::clamp(channel, -1.0, MaxSpectrumChannel + 1.0));
    // Where two x values round to the same channel, the later one replaces the earlier.
    Set_Data(i, y[static_cast<std::size_t>(k)]);
  }
}

void TSpectrum::PutArray(const std::vector<double>& y) {
  ResetData();
  if (y.empty()) return;
  Set_HighChannel(ClampChannel(static_cast<std::int64_t>(y.size()) - 1));
  std::copy_n(y.begin(), FHighChannel + 1, FData.begin());
}

// ---------------------------------------------------------------------------
// TListOfSpectra

void TListOfSpectra::DeleteSpectra() {
  Spectrum.clear();
  ExpSpectrum.reset();
  SimSpectrum.reset();
  PileupSpectrum.reset();
  ExpSmoothSpectrum.reset();
  DSBackgroundSpectrum.reset();
}

void TListOfSpectra::SetEqual(const TListOfSpectra* ListOfSpectra) {
  // Tested before Reset, which would delete the source's spectra. A null source, by contrast,
  // empties this list.
  if (ListOfSpectra == this) return;
  Reset();
  if (ListOfSpectra == nullptr) return;
  const auto copy = [](const std::unique_ptr<TSpectrum>& s) {
    // Null has to stay null here, because the TSpectrum constructor would turn it into an empty
    // spectrum.
    return s ? std::make_unique<TSpectrum>(s.get()) : nullptr;
  };
  ExpSpectrum = copy(ListOfSpectra->ExpSpectrum);
  SimSpectrum = copy(ListOfSpectra->SimSpectrum);
  PileupSpectrum = copy(ListOfSpectra->PileupSpectrum);
  ExpSmoothSpectrum = copy(ListOfSpectra->ExpSmoothSpectrum);
  DSBackgroundSpectrum = copy(ListOfSpectra->DSBackgroundSpectrum);
  Spectrum.reserve(ListOfSpectra->Spectrum.size());
  // Null entries are copied too, which keeps the indices the same in both lists.
  for (const auto& s : ListOfSpectra->Spectrum) Spectrum.push_back(copy(s));
}

void TListOfSpectra::CreateEmptySimulatedSpectra() {
  SimSpectrum = std::make_unique<TSpectrum>();
  PileupSpectrum = std::make_unique<TSpectrum>();
  DSBackgroundSpectrum = std::make_unique<TSpectrum>();
}

void TListOfSpectra::CreateEmptySpectra() {
  ExpSpectrum = std::make_unique<TSpectrum>();
  ExpSmoothSpectrum = std::make_unique<TSpectrum>();
  CreateEmptySimulatedSpectra();
}

// Skips null entries, so the result can be less than Spectrum.size() and does not serve as an
// index bound.
int TListOfSpectra::NumberOfSpectra() const {
  return static_cast<int>(
      std::count_if(Spectrum.begin(), Spectrum.end(), [](const auto& s) { return s != nullptr; }));
}

TSpectrum* TListOfSpectra::AddSpectrum(const TSpectrum* ASpectrum) {
  Spectrum.push_back(std::make_unique<TSpectrum>(ASpectrum));
  // The pointer survives later growth of the vector, which moves the owning pointers and not the
  // spectra.
  return Spectrum.back().get();
}

TSpectrum* TListOfSpectra::IsotopeSpectrum(int Z, int iso) const {
  if (Z == 0 && iso == 0) return SimSpectrum.get();
  for (const auto& s : Spectrum)
    if (s && s->Z == Z && s->iso == iso) return s.get();
  return nullptr;
}

void TListOfSpectra::Add(int Z, int iso, const std::string& AName, const std::vector<double>& V) {
  TSpectrum* spectrum = IsotopeSpectrum(Z, iso);
  if (spectrum == nullptr) {
    // AName is used only here; a spectrum that already exists keeps its name.
    Spectrum.push_back(std::make_unique<TSpectrum>(AName, Z, iso));
    spectrum = Spectrum.back().get();
  }
  spectrum->Add(V);
}

// ---------------------------------------------------------------------------
// Free functions

int MaxHighChannel(const TSpectrum* Spectrum1, const TSpectrum* Spectrum2) {
  const int h1 = Spectrum1 != nullptr ? Spectrum1->HighChannel() : 0;
  const int h2 = Spectrum2 != nullptr ? Spectrum2->HighChannel() : 0;
  return std::max(h1, h2);
}

void SmoothN23HTArray(const TSpectrum* Spectrum, std::unique_ptr<TSpectrum>& Smoothed, int Width) {
  if (Spectrum == nullptr) return;
  if (!Smoothed) Smoothed = std::make_unique<TSpectrum>();
  Smoothed->Name = ConcatWords(Spectrum->Name, "(Smoothed)");
  // A reused Smoothed may have had a higher limit; setting it here hides those old channels, and
  // the loop below overwrites the rest.
  Smoothed->Set_HighChannel(Spectrum->HighChannel());
  const std::vector<double> values = Spectrum->GetVarArray();
  std::vector<double> smoothed(values.size());
  SmoothN23HTArray(values, smoothed, Width);
  for (std::size_t i = 0; i < smoothed.size(); ++i)
    Smoothed->Set_Data(static_cast<int>(i), smoothed[i]);
}
