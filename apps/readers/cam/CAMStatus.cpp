/*
 * Maps a numeric status code to a fixed English sentence by casting it to the status enumeration
 * and switching over the result.
 */
#include "apps/readers/cam/CAMStatus.h"

std::string CAMStatusText(std::uint32_t Code) {
  switch (static_cast<TCAMStatus>(Code)) {
    case TCAMStatus::NoSource:
      return "No data source is open.";
    case TCAMStatus::FileMissing:
      return "The file does not exist or cannot be read.";
    case TCAMStatus::NotCAMFile:
      return "The file is not a CAM file.";
    case TCAMStatus::DamagedBlock:
      return "A block of the CAM file is damaged or cut short.";
    case TCAMStatus::UnknownCode:
      return "The CAM file holds no value for this parameter code.";
    case TCAMStatus::SizeMismatch:
      return "The buffer size does not match the size of the parameter's value.";
    case TCAMStatus::ChannelRange:
      return "The channels lie outside the spectrum or exceed 65536.";
  }
  // The switch has no default, so a number outside the enumeration, such as 7, falls through to
  // this text.
  return "The CAM reader does not know this status code.";
}
