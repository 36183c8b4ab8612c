#pragma once
// CAM spectrum files for the tests, written from the layout of docs/cam.md
// with literal offsets of its own (not the reader's constants): the file
// header, a block directory at 0x70, the acquisition-parameter block at
// 0x800 and the spectrum block at 0x1000 with its counts from 0x1200.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace zorvik::test {

struct TCAMTestSpectrum {
  std::vector<std::uint32_t> Counts;  // channel k at index k - 1
  double LiveTime = 0;                // s
  double RealTime = 0;                // s
  std::uint64_t StartTicks = 0;       // 100 ns ticks since 17 November 1858
  std::string McaType;                // empty: none recorded
};

// 100 ns ticks of a date-time given by its Modified Julian Day and time of day.
inline std::uint64_t CAMTicks(std::uint64_t Mjd, int Hour = 0, int Minute = 0, int Second = 0) {
  return ((Mjd * 86400) + Hour * 3600 + Minute * 60 + Second) * 10000000ull;
}

// 2000-01-01 00:00:00 is day 51544 of the Modified Julian Date.
inline constexpr std::uint64_t kMjd2000 = 51544;

namespace cam_detail {
inline void Put16(std::vector<std::uint8_t>& f, std::size_t at, std::uint16_t v) {
  f[at] = v & 0xFF;
  f[at + 1] = v >> 8;
}
inline void Put32(std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) f[at + i] = (v >> (8 * i)) & 0xFF;
}
inline void Put64(std::vector<std::uint8_t>& f, std::size_t at, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) f[at + i] = (v >> (8 * i)) & 0xFF;
}
// A duration: the negated count of 100 ns ticks.
inline void PutDuration(std::vector<std::uint8_t>& f, std::size_t at, double seconds) {
  const auto ticks = static_cast<std::int64_t>(seconds * 1e7 + 0.5);
  Put64(f, at, static_cast<std::uint64_t>(-ticks));
}
// A block header at At, copied into directory entry Entry.
inline void Header(std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t id,
                   std::uint16_t flags, std::uint16_t recordOffset, std::uint16_t timeOffset,
                   std::uint16_t dataOffset, std::uint16_t channels, int entry) {
  Put32(f, at, id);
  Put16(f, at + 0x04, flags);
  Put32(f, at + 0x0A, static_cast<std::uint32_t>(at));
  Put16(f, at + 0x10, 0x30);
  Put16(f, at + 0x1E, 1);
  Put16(f, at + 0x22, recordOffset);
  Put16(f, at + 0x24, timeOffset);
  Put16(f, at + 0x28, dataOffset);
  Put16(f, at + 0x2A, channels);
  std::memcpy(&f[0x70 + 0x30 * entry], &f[at], 0x30);
}
}  // namespace cam_detail

inline std::vector<std::uint8_t> MakeCAMFile(const TCAMTestSpectrum& s) {
  using namespace cam_detail;
  const std::size_t channels = s.Counts.size();
  std::vector<std::uint8_t> f(0x1200 + 4 * channels, 0);
  f[1] = 0x04;
  // The acquisition parameters: times 0x1FB behind the header, records 0x2EA.
  Header(f, 0x800, 0x00012000, 0x0100, 0x2EA, 0x1FB, 0, 0, 0);
  const std::size_t common = 0x800 + 0x30;
  std::memcpy(&f[common + 0x80], "PHA ", 4);
  Put32(f, common + 0x89, static_cast<std::uint32_t>(channels));
  Put64(f, common + 0x1FB + 0x01, s.StartTicks);
  PutDuration(f, common + 0x1FB + 0x09, s.RealTime);
  PutDuration(f, common + 0x1FB + 0x11, s.LiveTime);
  if (!s.McaType.empty()) {
    std::string type = s.McaType;
    type.resize(24, ' ');
    std::memcpy(&f[common + 0x2EA + 0x9C], type.data(), 24);
  }
  // The spectrum: counts 0x1D0 behind the header.
  Header(f, 0x1000, 0x00012005, 0x0500, 0, 0, 0x1D0, static_cast<std::uint16_t>(channels), 1);
  for (std::size_t k = 0; k < channels; ++k) Put32(f, 0x1200 + 4 * k, s.Counts[k]);
  return f;
}

inline void WriteCAMFile(const std::string& FileName, const TCAMTestSpectrum& s) {
  const std::vector<std::uint8_t> bytes = MakeCAMFile(s);
  std::ofstream(FileName, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Counts that differ from channel to channel and reach beyond 16 bits.
inline std::vector<std::uint32_t> PatternCounts(std::size_t Channels) {
  std::vector<std::uint32_t> counts(Channels);
  for (std::size_t k = 0; k < Channels; ++k)
    counts[k] = static_cast<std::uint32_t>((k * 2654435761u) % 1000003u);
  return counts;
}

}  // namespace zorvik::test
