#pragma once
// The reading behind Dravelin's exports, over a CAM back end; the tests
// choose the back end, the exports use the native one.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "apps/readers/cam/CAMBackend.h"

namespace dravelin {

// The code of the last failed call of any reading of the process.
extern std::atomic<std::uint32_t> ulSadStat;

// Most channels the reading takes: its counts are 16-bit.
inline constexpr std::int32_t MaxChannels = 0x7FFF;

// The 32-bit code of a 16-bit status: 0 for 0; for -1 the back end's status
// query (0x500000 + its own status when that fails); else 0x500000 + the
// status as an unsigned 16-bit number.
std::uint32_t SadErrorCode(TCAMBackend& Backend, std::uint32_t Handle, std::int16_t Status);

// Reads the file over Backend; Capacity < 0: no limit known.
std::int32_t ReadData(TCAMBackend& Backend, const char* FileName, std::int32_t* NumberOfChannels,
                      double* Spectrum, std::int64_t Capacity);

// The back end of the exports: a new native one per reading unless set.
using TBackendFactory = std::function<std::unique_ptr<TCAMBackend>()>;
void SetBackendFactory(TBackendFactory Factory);
std::unique_ptr<TCAMBackend> MakeBackend();

}  // namespace dravelin
