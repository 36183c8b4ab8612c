// Spectra and the list of spectra of a data file.

#include "simulation/Spectrum.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/SimMath.h"

namespace {

// Channels 0..HighChannel of a spectrum.
std::vector<double> Contents(const TSpectrum& s) { return s.GetVarArray(); }

TEST(Spectrum, NewSpectrumIsEmpty) {
  TSpectrum s("He", 2, 1);
  EXPECT_EQ(s.HighChannel(), 0);
  EXPECT_EQ(s.LowChannel(), 0);
  EXPECT_EQ(s.Name, "He");
  EXPECT_EQ(s.Z, 2);
  EXPECT_EQ(s.iso, 1);
  // The loop runs over the whole fixed array, not just up to HighChannel, because the hidden
  // channels must start at zero too.
  for (int i = 0; i <= MaxSpectrumChannel; ++i) ASSERT_EQ(s.DataPointer()[i], 0) << i;
}

TEST(Spectrum, SetDataGrowsTheSpectrum) {
  TSpectrum s;
  s.Set_Data(10, 5);
  // Writing above HighChannel raises it to the written channel, and the gap 0..9 reads as zero.
  // Reads outside 0..HighChannel return 0 instead of failing.
  EXPECT_EQ(s.HighChannel(), 10);
  EXPECT_EQ(Contents(s), (std::vector<double>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}));
  EXPECT_EQ(s.Get_Data(11), 0);
  EXPECT_EQ(s.Get_Data(-1), 0);

  s.Set_Data(-1, 7);  // nothing changes
  EXPECT_EQ(s.HighChannel(), 10);
  EXPECT_EQ(s.Sum(), 5);

  s.Set_Data(9000, 7);  // grows to the last channel, stores nothing
  EXPECT_EQ(s.HighChannel(), MaxSpectrumChannel);
  EXPECT_EQ(s.Sum(), 5);
  s.Set_Data(MaxSpectrumChannel, 3);
  EXPECT_EQ(s.Get_Data(MaxSpectrumChannel), 3);
}

TEST(Spectrum, LoweringHighChannelHidesAndRaisingZeroes) {
  TSpectrum s;
  for (int i = 0; i <= 100; ++i) s.Set_Data(i, i + 1);
  // Channel i holds i + 1, so the visible channels 0..10 sum to 1 + 2 + ... + 11 = 66. Lowering
  // only moves the limit that Get_Data and Sum respect; the raw array still has 51 in channel 50.
  s.Set_HighChannel(10);
  EXPECT_EQ(s.HighChannel(), 10);
  EXPECT_EQ(s.Get_Data(50), 0);
  EXPECT_EQ(s.DataPointer()[50], 51) << "hidden contents stay in the array";
  EXPECT_EQ(s.Sum(), 66);
  // Raising the limit has to clear channels 11..100, otherwise the old hidden counts would
  // reappear as data.
  s.Set_HighChannel(100);
  for (int i = 11; i <= 100; ++i) ASSERT_EQ(s.Get_Data(i), 0) << i;
  EXPECT_EQ(s.Get_Data(10), 11);

  // Limits outside 0..MaxSpectrumChannel are clamped to the nearer end.
  s.Set_HighChannel(-5);
  EXPECT_EQ(s.HighChannel(), 0);
  s.Set_HighChannel(100000);
  EXPECT_EQ(s.HighChannel(), MaxSpectrumChannel);
}

TEST(Spectrum, ShiftMovesContentsAndHighChannel) {
  struct {
    int shift;
    std::vector<double> expected;
  } const cases[] = {
      {5, {0, 0, 0, 0, 0, 1, 2, 3, 4}},
      {-2, {3, 4}},
      {0, {1, 2, 3, 4}},
      {-10, {0}},
  };
  // The input has HighChannel 3. A shift of 5 moves it to 8 behind five zeros, -2 drops the first
  // two values and leaves 1, and -10 would give -7, which is held at 0 with an empty channel.
  for (const auto& c : cases) {
    TSpectrum s;
    s.PutArray(std::vector<double>{1, 2, 3, 4});
    s.Shift(c.shift);
    EXPECT_EQ(Contents(s), c.expected) << c.shift;
  }
  TSpectrum s;
  s.PutArray(std::vector<double>{1, 2, 3, 4});
  s.Shift(9000);
  EXPECT_EQ(s.HighChannel(), MaxSpectrumChannel);
  EXPECT_EQ(s.Sum(), 0);
  EXPECT_EQ(s.Max(), 0);

  // Contents pushed beyond the last channel are dropped.
  TSpectrum t;
  t.Set_Data(8190, 1);
  t.Set_Data(8192, 2);
  // The count in 8190 moves to 8191, while the one in 8192 would land in 8193, which does not
  // exist, so the sum falls from 3 to 1.
  t.Shift(1);
  EXPECT_EQ(t.HighChannel(), MaxSpectrumChannel);
  EXPECT_EQ(t.Get_Data(8191), 1);
  EXPECT_EQ(t.Sum(), 1);
  // Subtracting this shift from a channel number above 0 would overflow a 32-bit int. The result
  // must still be that of any shift which pushes everything out below channel 0.
  t.Shift(-2147483647);
  EXPECT_EQ(t.HighChannel(), 0);
  EXPECT_EQ(t.Sum(), 0);
}

TEST(Spectrum, ArithmeticAndStatistics) {
  TSpectrum a, b;
  for (int i = 0; i <= 100; ++i) a.Set_Data(i, 1);
  for (int i = 0; i <= 200; ++i) b.Set_Data(i, i);
  // The shorter spectrum counts as zero above its end: channel 50 becomes 1 + 50, and channels
  // 101..200 take the values of b alone.
  a.Add(b);
  EXPECT_EQ(a.HighChannel(), 200);
  EXPECT_EQ(a.Get_Data(50), 51);
  for (int i = 101; i <= 200; ++i) ASSERT_EQ(a.Get_Data(i), i);
  a.Subtract(b);
  EXPECT_EQ(a.Sum(), 101);
  // A minimum of 0 rather than 1 shows that Subtract leaves HighChannel at 200, so the emptied
  // channels 101..200 still take part.
  EXPECT_EQ(a.Min(), 0);
  EXPECT_EQ(a.Max(), 1);
  a.Scale(-2);
  EXPECT_EQ(a.Min(), -2);
  EXPECT_EQ(a.Sum(), -202);

  // Array element i is added to channel i, here onto the -2 left by Scale: -2 + 10 = 8 and -2 + 20
  // = 18.
  a.Add(std::vector<double>{10, 20});
  EXPECT_EQ(a.Get_Data(0), 8);
  EXPECT_EQ(a.Get_Data(1), 18);
  TSpectrum c;
  c.Add(std::vector<double>{});
  EXPECT_EQ(c.HighChannel(), 0);
  c.Add(std::vector<double>(9000, 1.0));  // beyond 8192 nothing is stored
  EXPECT_EQ(c.HighChannel(), MaxSpectrumChannel);
  EXPECT_EQ(c.Sum(), MaxSpectrumChannel + 1);
}

TEST(Spectrum, ConstantsCoverTheArrayButSumsOnlyTheSpectrum) {
  TSpectrum s;
  s.Set_HighChannel(9);
  s.SetConstant(1);
  EXPECT_EQ(s.HighChannel(), 9);
  EXPECT_EQ(s.Sum(), 10);
  EXPECT_EQ(s.DataPointer()[MaxSpectrumChannel], 1);
  // The upper bound is cut to the array. Of the ten visible channels 0..4 keep 1 and 5..9 get 3,
  // which gives 20.
  s.SetConstant(3, 5, 20000);
  EXPECT_EQ(s.Sum(), 5 + 5 * 3);
  s.SetConstant(7, 8, 2);  // upper below lower: nothing
  EXPECT_EQ(s.Sum(), 20);
  // The lower bound is cut to 0, so channels 0..6 are cleared and 7, 8 and 9 keep 3 each.
  s.SetZero(-4, 6);
  EXPECT_EQ(s.Sum(), 9);
  s.SetZero();
  EXPECT_EQ(s.DataPointer()[MaxSpectrumChannel], 0);
  EXPECT_EQ(s.HighChannel(), 9);
}

TEST(Spectrum, PutArrayRoundsChannelNumbersHalfToEven) {
  TSpectrum s("kept", 3, 2);
  s.PutArray(std::vector<double>{100.5, 101.5}, std::vector<double>{7, 8});
  // Half to even sends 100.5 down to 100 and 101.5 up to 102, leaving 101 empty; rounding halves
  // up would fill 101 and 102 instead.
  EXPECT_EQ(s.HighChannel(), 102);
  EXPECT_EQ(s.Get_Data(100), 7);
  EXPECT_EQ(s.Get_Data(101), 0);
  EXPECT_EQ(s.Get_Data(102), 8);
  EXPECT_EQ(s.Name, "kept");
  EXPECT_EQ(s.Z, 3);

  // The shorter array decides; channels outside the range store nothing.
  s.PutArray(std::vector<double>{-3, 2.4, 1e12, 0, 9}, std::vector<double>{1, 2, 3});
  // The channel 1e12 raises HighChannel to the last channel but its value is lost, -3 is skipped,
  // and 2.4 rounds to 2. The sum of 2 also shows that the earlier 7 and 8 were cleared first.
  EXPECT_EQ(s.HighChannel(), MaxSpectrumChannel);
  EXPECT_EQ(s.Sum(), 2);
  EXPECT_EQ(s.Get_Data(2), 2);

  s.PutArray(std::vector<double>{}, std::vector<double>{1});
  EXPECT_EQ(s.HighChannel(), 0);
  EXPECT_EQ(s.Get_Data(0), 0);
  s.PutArray(std::vector<double>{4, 5, 6});
  EXPECT_EQ(Contents(s), (std::vector<double>{4, 5, 6}));
  s.PutArray(std::vector<double>{});
  EXPECT_EQ(s.HighChannel(), 0);
  EXPECT_EQ(s.Get_Data(0), 0);
}

TEST(Spectrum, VariantArraysAndCopies) {
  TSpectrum s("Measured", 1, 1);
  s.StartAcquisition = 45000.5;
  s.PutVarArray({1, 2, 3});
  EXPECT_EQ(s.Name, "") << "PutVarArray resets the spectrum";
  EXPECT_EQ(s.Z, 0);
  EXPECT_EQ(s.StartAcquisition, 0);
  EXPECT_EQ(s.GetVarArray(), (std::vector<double>{1, 2, 3}));

  s.Name = "Sim";
  s.EndAcquisition = 2;
  s.iso = 4;
  TSpectrum copy(&s);
  EXPECT_EQ(copy.Name, "Sim");
  EXPECT_EQ(copy.EndAcquisition, 2);
  EXPECT_EQ(copy.iso, 4);
  EXPECT_EQ(copy.GetVarArray(), s.GetVarArray());
  // A null source leaves a spectrum as it was, whereas TListOfSpectra::SetEqual(nullptr) empties
  // the list.
  copy.SetEqual(nullptr);
  EXPECT_EQ(copy.HighChannel(), 2);
  copy.Reset();
  EXPECT_EQ(copy.HighChannel(), 0);
  EXPECT_EQ(copy.Name, "");
}

TEST(SpectrumFunctions, MaxHighChannelAndSmoothing) {
  TSpectrum a, b;
  a.Set_HighChannel(300);
  b.Set_HighChannel(200);
  EXPECT_EQ(MaxHighChannel(nullptr, nullptr), 0);
  EXPECT_EQ(MaxHighChannel(&a, nullptr), 300);
  EXPECT_EQ(MaxHighChannel(nullptr, &b), 200);
  EXPECT_EQ(MaxHighChannel(&b, &a), 300);

  TSpectrum measured("Experimental");
  for (int i = 0; i <= 40; ++i) measured.Set_Data(i, i % 2 == 0 ? 100 : 0);
  std::unique_ptr<TSpectrum> smoothed;
  SmoothN23HTArray(nullptr, smoothed, 4);
  EXPECT_EQ(smoothed, nullptr);
  SmoothN23HTArray(&measured, smoothed, 4);
  ASSERT_NE(smoothed, nullptr);
  EXPECT_EQ(smoothed->Name, "Experimental (Smoothed)");
  EXPECT_EQ(smoothed->HighChannel(), 40);
  // Every channel up to the last one is smoothed as the array smoother does;
  // contents above HighChannel take no part.
  measured.Set_Data(41, 1e6);
  // Channel 41 is now hidden but still holds 1e6 in the raw array. A smoother reading past
  // HighChannel would pull it into the last channels and miss the expected values, which come from
  // the visible channels alone.
  measured.Set_HighChannel(40);
  SmoothN23HTArray(&measured, smoothed, 4);
  std::vector<double> expected(41);
  SmoothN23HTArray(measured.GetVarArray(), expected, 4);
  EXPECT_EQ(smoothed->GetVarArray(), expected);
  EXPECT_NE(expected[40], 100) << "the last channel is smoothed";
  // An existing smoothed spectrum is reused and shrunk to the measured one.
  smoothed->Set_HighChannel(1000);
  // The address is kept to show that the object is refilled, not replaced, so a pointer to it
  // stays valid across calls.
  TSpectrum* same = smoothed.get();
  measured.Set_HighChannel(20);
  SmoothN23HTArray(&measured, smoothed, 4);
  EXPECT_EQ(smoothed.get(), same);
  EXPECT_EQ(smoothed->HighChannel(), 20);
}

TEST(ListOfSpectra, IsotopeSpectraAndAdding) {
  TListOfSpectra list;
  EXPECT_EQ(list.IsotopeSpectrum(0, 0), nullptr);
  // Without a total spectrum every Add for Z 0, iso 0 appends a new entry.
  list.Add(0, 0, "total", {1});
  list.Add(0, 0, "total", {1});
  EXPECT_EQ(list.Spectrum.size(), 2u);
  EXPECT_EQ(list.Spectrum[0]->Z, 0);
  EXPECT_EQ(list.Spectrum[1]->Name, "total");

  list.CreateEmptySimulatedSpectra();
  ASSERT_NE(list.SimSpectrum, nullptr);
  // The pair Z 0, iso 0 stands for SimSpectrum and is not looked up among the entries of Spectrum,
  // which is why the two "total" entries above were never found.
  EXPECT_EQ(list.IsotopeSpectrum(0, 0), list.SimSpectrum.get());
  list.Add(0, 0, "ignored", {5, 6});
  EXPECT_EQ(list.SimSpectrum->GetVarArray(), (std::vector<double>{5, 6}));
  EXPECT_EQ(list.SimSpectrum->Name, "");

  list.Add(14, 1, "28Si", {1, 1});
  // The pair Z 14, iso 1 exists by now, so the counts are summed channel by channel, {1, 1} + {0,
  // 2, 3} = {1, 3, 3}, and the new name is dropped.
  list.Add(14, 1, "other", {0, 2, 3});
  list.Add(14, 0, "Si", {9});
  TSpectrum* si28 = list.IsotopeSpectrum(14, 1);
  ASSERT_NE(si28, nullptr);
  EXPECT_EQ(si28->Name, "28Si");
  EXPECT_EQ(si28->GetVarArray(), (std::vector<double>{1, 3, 3}));
  EXPECT_EQ(list.IsotopeSpectrum(14, 0)->Get_Data(0), 9);
  EXPECT_EQ(list.IsotopeSpectrum(14, 2), nullptr);
  // Two "total" entries, 28Si and Si; SimSpectrum is not counted.
  EXPECT_EQ(list.NumberOfSpectra(), 4);

  TSpectrum element("O", 8);
  TSpectrum* added = list.AddSpectrum(&element);
  // The list stores a copy, so the caller keeps ownership of its own spectrum, here one on the
  // stack.
  EXPECT_NE(added, &element);
  EXPECT_EQ(added->Name, "O");
  EXPECT_EQ(list.AddSpectrum(nullptr)->Name, "");
  EXPECT_EQ(list.NumberOfSpectra(), 6);
}

TEST(ListOfSpectra, CopiesKeepNullEntries) {
  TListOfSpectra list;
  list.CreateEmptySpectra();
  list.ExpSpectrum->PutArray(std::vector<double>{3, 4});
  list.ExpSpectrum->Name = "exp";
  list.PileupSpectrum.reset();
  list.Spectrum.push_back(nullptr);
  list.AddSpectrum(nullptr)->Name = "He";
  // The null entry is not counted although Spectrum.size() is 2, so this number is no bound for
  // indexing Spectrum.
  EXPECT_EQ(list.NumberOfSpectra(), 1);

  TListOfSpectra copy;
  copy.CreateEmptySimulatedSpectra();
  copy.SetEqual(&list);
  ASSERT_NE(copy.ExpSpectrum, nullptr);
  EXPECT_NE(copy.ExpSpectrum.get(), list.ExpSpectrum.get());
  EXPECT_EQ(copy.ExpSpectrum->Name, "exp");
  EXPECT_EQ(copy.ExpSpectrum->GetVarArray(), (std::vector<double>{3, 4}));
  EXPECT_NE(copy.ExpSmoothSpectrum, nullptr);
  EXPECT_NE(copy.SimSpectrum, nullptr);
  // A spectrum missing in the source must be missing in the copy, not created empty.
  EXPECT_EQ(copy.PileupSpectrum, nullptr);
  EXPECT_NE(copy.DSBackgroundSpectrum, nullptr);
  ASSERT_EQ(copy.Spectrum.size(), 2u);
  // The null entry keeps its place, so indices into Spectrum mean the same in both lists.
  EXPECT_EQ(copy.Spectrum[0], nullptr);
  EXPECT_EQ(copy.Spectrum[1]->Name, "He");

  copy.SetEqual(nullptr);
  EXPECT_TRUE(copy.Spectrum.empty());
  EXPECT_EQ(copy.ExpSpectrum, nullptr);
  EXPECT_EQ(copy.SimSpectrum, nullptr);
}

}  // namespace
