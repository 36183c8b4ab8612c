#pragma once
// Status codes of our CAM file reader and their texts (the table of
// docs/cam.md). A failed call of the native back end returns the status -1;
// the code itself comes from LastStatusCode.

#include <cstdint>
#include <string>

enum class TCAMStatus : std::uint32_t {
  NoSource = 0,      // no data source is open
  FileMissing = 1,   // the file does not exist or cannot be read
  NotCAMFile = 2,    // no block directory of a CAM file
  DamagedBlock = 3,  // a block lies outside the file or is not what the directory says
  UnknownCode = 4,   // the file holds no value for the parameter code
  SizeMismatch = 5,  // the buffer size differs from the size of the value
  ChannelRange = 6,  // more than 65536 channels, or a request outside the spectrum
};

inline constexpr std::uint32_t CAMCode(TCAMStatus S) { return static_cast<std::uint32_t>(S); }

// The text of a status code; codes outside the table have a text of their own.
std::string CAMStatusText(std::uint32_t Code);
