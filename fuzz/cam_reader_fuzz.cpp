// The CAM file reader on any bytes: every offset it follows is checked, and
// a file it accepts holds all the counts it announces.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "apps/readers/cam/CAMImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::vector<std::uint8_t> bytes(Data, Data + Size);
  TCAMImage image;
  if (ParseCAMImage(bytes, image) != TCAMStatus::NoSource) return 0;
  if (image.Counts.size() != image.Channels) __builtin_trap();
  volatile std::uint64_t sum = 0;
  for (std::uint32_t c : image.Counts) sum = sum + c;
  volatile double t = image.StartTime + image.RealTime + image.LiveTime;
  (void)t;
  return 0;
}
