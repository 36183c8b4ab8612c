#pragma once
// The content of a CAM spectrum file as our reader finds it (layout in
// docs/cam.md): the block directory, the acquisition-parameter block (channel
// count, start, real and live time, analyser type) and the spectrum block
// with the counts. Every offset and length is checked against the file size
// before it is read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "apps/readers/cam/CAMStatus.h"

// Most channels a spectrum may have.
inline constexpr std::uint32_t CAMMaxChannels = 65536;

struct TCAMImage {
  std::uint32_t Channels = 0;
  double StartTime = 0;                // s since 17 November 1858 00:00 UTC; 0 when not recorded
  double RealTime = 0;                 // s
  double LiveTime = 0;                 // s
  std::optional<std::string> McaType;  // blanks at the end dropped; none when empty
  std::vector<std::uint32_t> Counts;   // channel k at index k - 1
};

// Reads the image from the bytes of a file; NoSource (0) on success, else
// NotCAMFile, DamagedBlock or ChannelRange.
TCAMStatus ParseCAMImage(const std::vector<std::uint8_t>& Bytes, TCAMImage& Image);

// Reads the file and its image; FileMissing when it cannot be read.
TCAMStatus ReadCAMImage(const std::string& FileName, TCAMImage& Image);

// A duration field (8 bytes, little-endian) in seconds.
double CAMDurationSeconds(const std::uint8_t* Field);
// A date-time field (8 bytes): s since 17 November 1858.
double CAMDateTimeSeconds(const std::uint8_t* Field);
