/*
 * Copies the counts of a CAM file into the caller's array block by block, over the back end it is
 * given. ReadData binds the back end, creates a descriptor, opens the file, reads the channel
 * count and then the blocks; once a descriptor exists it is closed and deleted even after a failed
 * step. Guarded turns exceptions into status -1, and SadErrorCode turns a status into the code
 * kept in the process-wide ulSadStat.
 */
#include "apps/readers/dravelin/DravelinReader.h"

#include <cstdio>

#include "apps/readers/cam/NativeCAMBackend.h"

namespace dravelin {

std::atomic<std::uint32_t> ulSadStat{0};

namespace {

constexpr std::uint32_t kStatusBase = 0x500000;

TBackendFactory& Factory() {
  static TBackendFactory factory;
  return factory;
}

// A call that raises counts as the failing status -1.
template <class F>
std::int16_t Guarded(F Call) {
  try {
    return Call();
  } catch (...) {
    return -1;
  }
}

void Print(const char* Format, unsigned long Value) {
  std::printf(Format, Value);
  std::fflush(stdout);
}

// The descriptor: the back end's statuses 1 to 4 of its creation.
std::int16_t CreateFileDescriptor(TCAMBackend& Backend, std::uint32_t& Handle) {
  return Guarded([&] {
    Backend.Bind("", "sad.dll");
    return Backend.CreateDescriptor(Handle);
  });
}

}  // namespace

std::uint32_t SadErrorCode(TCAMBackend& Backend, std::uint32_t Handle, std::int16_t Status) {
  if (Status == 0) return 0;
  if (Status == -1) {
    std::uint32_t code = 0;
    const std::int16_t s = Guarded([&] { return Backend.LastStatusCode(Handle, code); });
    if (s == 0) return code;
    // The cast to 16 bits prevents sign extension: a query that throws arrives as -1 and gives
    // 0x50FFFF.
    return kStatusBase + static_cast<std::uint16_t>(s);
  }
  return kStatusBase + static_cast<std::uint16_t>(Status);
}

std::int32_t ReadData(TCAMBackend& Backend, const char* FileName, std::int32_t* NumberOfChannels,
                      double* Spectrum, std::int64_t Capacity) {
  std::uint32_t h = 0;
  const std::int16_t created = CreateFileDescriptor(Backend, h);
  if (created != 0) {
    Print("Error creating a VDM connection: %lu", static_cast<std::uint16_t>(created));
    // There is no descriptor yet, so nothing is closed or deleted, and ulSadStat keeps its earlier
    // value.
    return 1;
  }
  std::int32_t result = 0;
  std::int32_t n = 0;
  bool channelsRead = false;
  // A failed step records its code and ends the reading.
  auto fail = [&](std::int16_t status, const char* format, std::int32_t value) {
    // The code is fetched before the closing and deleting below, because the query needs the
    // handle.
    ulSadStat = SadErrorCode(Backend, h, status);
    Print(format, ulSadStat.load());
    result = value;
  };

  // A null name becomes an empty one, since a std::string must not be built from null.
  std::int16_t s = Guarded([&] { return Backend.Open(h, FileName ? FileName : ""); });
  if (s != 0) {
    fail(s, "Error opening data file %lx", 2);
  } else if ((s = Guarded([&] { return Backend.GetParam(h, CAM_L_CHANNELS, &n, sizeof n); })) !=
             0) {
    fail(s, "Error reading channel number: %lx", 3);
  } else if (n > MaxChannels) {
    // The counts of the reading are 16-bit: such a file would be read wrongly.
    ulSadStat = kStatusBase + MaxChannels;
    // No call has failed here, so the code is formed without asking the back end: 0x500000 +
    // 0x7FFF = 0x507FFF.
    Print("Error reading channel number: %lx", ulSadStat.load());
    result = 3;
  } else if (Capacity >= 0 && n > Capacity) {
    channelsRead = true;
    result = 7;
  } else {
    channelsRead = true;
    float buffer[CAMMaxBlockChannels];
    std::int32_t r = n, f = 1;
    while (r > 0 && result == 0) {
      const std::int32_t m = r > static_cast<std::int32_t>(CAMMaxBlockChannels)
                                 ? static_cast<std::int32_t>(CAMMaxBlockChannels)
                                 : r;
      s = Guarded([&] {
        return Backend.GetSpectrum(h, static_cast<std::uint32_t>(f), static_cast<std::uint32_t>(m),
                                   true, buffer);
      });
      if (s != 0) {
        fail(s, "Error reading spectrum %lx", 4);
        break;
      }
      // f counts channels from 1 and Spectrum from 0, so with f = 1 buffer[0] lands in
      // Spectrum[0].
      for (std::int32_t i = 0; i < m; ++i) Spectrum[f - 1 + i] = static_cast<double>(buffer[i]);
      f += m;
      r -= m;
    }
  }
  // The first error wins: after a failed block the result stays 4 even if closing fails too.
  if (Guarded([&] { return Backend.CloseDataSource(h); }) != 0 && result == 0) result = 5;
  if (Guarded([&] { return Backend.DeleteDescriptor(h); }) != 0 && result == 0) result = 6;
  // The count is also handed out with results 4 to 7, but not with 2 or 3.
  if (channelsRead && NumberOfChannels) *NumberOfChannels = n;
  return result;
}

// An empty F brings the native back end back.
void SetBackendFactory(TBackendFactory F) { Factory() = std::move(F); }

std::unique_ptr<TCAMBackend> MakeBackend() {
  if (Factory()) return Factory()();
  return std::make_unique<TNativeCAMBackend>();
}

}  // namespace dravelin
