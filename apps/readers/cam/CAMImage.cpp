#include "apps/readers/cam/CAMImage.h"

#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The block directory: entries of one block header each, from this offset.
constexpr std::size_t kDirectoryOffset = 0x70;
constexpr std::size_t kHeaderSize = 0x30;
constexpr std::size_t kMaxDirectoryEntries = 29;

constexpr std::uint32_t kAcquisitionBlock = 0x00012000;
constexpr std::uint32_t kSpectrumBlock = 0x00012005;

// Fields of a block header.
constexpr std::size_t kBlockAddress = 0x0A;  // u32: file offset of the block
constexpr std::size_t kBlockFlags = 0x04;    // u16: 0x0300 and 0x0700 have no record offset
constexpr std::size_t kHeaderLength = 0x10;  // u16: length of the header (0x30)
constexpr std::size_t kRecordOffset = 0x22;  // u16: records, from the end of the header
constexpr std::size_t kTimeOffset = 0x24;    // u16: the times, from the end of the header
constexpr std::size_t kDataOffset = 0x28;    // u16: the counts, from the end of the header

// Fields of the acquisition-parameter block, from the end of its header.
constexpr std::size_t kChannelsField = 0x89;  // u32: number of channels
// The three times follow a tag byte each other 8 bytes: start, real, live.
constexpr std::size_t kStartField = 0x01;
constexpr std::size_t kRealField = 0x09;
constexpr std::size_t kLiveField = 0x11;
// In the first record: the analyser type, 24 bytes of text.
constexpr std::size_t kMcaTypeField = 0x9C;
constexpr std::size_t kMcaTypeLength = 24;

constexpr double kTicksPerSecond = 1e7;  // times count 100 ns ticks

class TBytes {
 public:
  explicit TBytes(const std::vector<std::uint8_t>& b) : FBytes(b) {}
  // True when Length bytes from Offset lie inside the file.
  bool Holds(std::uint64_t Offset, std::uint64_t Length) const {
    return Offset <= FBytes.size() && Length <= FBytes.size() - Offset;
  }
  std::uint16_t U16(std::size_t At) const {
    return static_cast<std::uint16_t>(FBytes[At] | (FBytes[At + 1] << 8));
  }
  std::uint32_t U32(std::size_t At) const {
    return static_cast<std::uint32_t>(FBytes[At]) |
           (static_cast<std::uint32_t>(FBytes[At + 1]) << 8) |
           (static_cast<std::uint32_t>(FBytes[At + 2]) << 16) |
           (static_cast<std::uint32_t>(FBytes[At + 3]) << 24);
  }
  const std::uint8_t* At(std::size_t Offset) const { return FBytes.data() + Offset; }

 private:
  const std::vector<std::uint8_t>& FBytes;
};

std::uint64_t U64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// The file offset of the first block of Id in the directory; 0 when none.
std::uint32_t FindBlock(const TBytes& b, std::uint32_t Id) {
  for (std::size_t i = 0; i < kMaxDirectoryEntries; ++i) {
    const std::size_t entry = kDirectoryOffset + i * kHeaderSize;
    if (!b.Holds(entry, kHeaderSize)) break;
    if (b.U32(entry) == Id) return b.U32(entry + kBlockAddress);
  }
  return 0;
}

// The block at Address is a block of Id whose header lies in the file; its
// header length into Length.
bool BlockHeader(const TBytes& b, std::uint32_t Address, std::uint32_t Id, std::size_t& Length) {
  if (!b.Holds(Address, kHeaderSize) || b.U32(Address) != Id) return false;
  Length = b.U16(Address + kHeaderLength);
  return Length >= kHeaderSize && b.Holds(Address, Length);
}

}  // namespace

double CAMDurationSeconds(const std::uint8_t* Field) {
  // A flag in the last byte marks a duration too long for ticks: a 32-bit
  // count of years, of millions of years when the fifth byte is 1.
  if (Field[7] == 0x80) {
    std::int32_t years = 0;
    std::memcpy(&years, Field, sizeof years);
    const double y = Field[4] == 0x01 ? years * 1e6 : years;
    return y * 31557600.0;  // Julian years
  }
  // Otherwise the negated count of 100 ns ticks.
  const std::uint64_t raw = U64(Field);
  const std::uint64_t ticks = (raw >> 63) != 0 ? ~raw + 1 : raw;
  return static_cast<double>(ticks / 10000000) +
         static_cast<double>(ticks % 10000000) / kTicksPerSecond;
}

double CAMDateTimeSeconds(const std::uint8_t* Field) {
  const std::uint64_t ticks = U64(Field);
  return static_cast<double>(ticks / 10000000) +
         static_cast<double>(ticks % 10000000) / kTicksPerSecond;
}

TCAMStatus ParseCAMImage(const std::vector<std::uint8_t>& Bytes, TCAMImage& Image) {
  Image = TCAMImage();
  const TBytes b(Bytes);
  const std::uint32_t acq = FindBlock(b, kAcquisitionBlock);
  const std::uint32_t spec = FindBlock(b, kSpectrumBlock);
  if (acq == 0 || spec == 0) return TCAMStatus::NotCAMFile;

  std::size_t acqHeader = 0, specHeader = 0;
  if (!BlockHeader(b, acq, kAcquisitionBlock, acqHeader) ||
      !BlockHeader(b, spec, kSpectrumBlock, specHeader))
    return TCAMStatus::DamagedBlock;

  const std::uint64_t common = static_cast<std::uint64_t>(acq) + acqHeader;
  if (!b.Holds(common + kChannelsField, 4)) return TCAMStatus::DamagedBlock;
  const std::uint32_t channels = b.U32(static_cast<std::size_t>(common + kChannelsField));
  if (channels > CAMMaxChannels) return TCAMStatus::ChannelRange;

  const std::uint64_t times = common + b.U16(acq + kTimeOffset);
  if (!b.Holds(times + kLiveField, 8)) return TCAMStatus::DamagedBlock;
  Image.StartTime = CAMDateTimeSeconds(b.At(static_cast<std::size_t>(times + kStartField)));
  Image.RealTime = CAMDurationSeconds(b.At(static_cast<std::size_t>(times + kRealField)));
  Image.LiveTime = CAMDurationSeconds(b.At(static_cast<std::size_t>(times + kLiveField)));

  const std::uint16_t flags = b.U16(acq + kBlockFlags);
  const std::uint64_t record =
      common + ((flags == 0x0300 || flags == 0x0700) ? 0 : b.U16(acq + kRecordOffset));
  if (b.Holds(record + kMcaTypeField, kMcaTypeLength)) {
    const char* p =
        reinterpret_cast<const char*>(b.At(static_cast<std::size_t>(record + kMcaTypeField)));
    std::string type(p, kMcaTypeLength);
    type = type.substr(0, type.find('\0'));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    if (!type.empty()) Image.McaType = type;  // an empty field records none
  }

  const std::uint64_t data =
      static_cast<std::uint64_t>(spec) + specHeader + b.U16(spec + kDataOffset);
  if (!b.Holds(data, 4ull * channels)) return TCAMStatus::DamagedBlock;
  Image.Channels = channels;
  Image.Counts.resize(channels);
  for (std::uint32_t k = 0; k < channels; ++k)
    Image.Counts[k] = b.U32(static_cast<std::size_t>(data + 4ull * k));
  return TCAMStatus::NoSource;
}

TCAMStatus ReadCAMImage(const std::string& FileName, TCAMImage& Image) {
  Image = TCAMImage();
  std::vector<std::uint8_t> bytes;
  try {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(FileName, ec)) return TCAMStatus::FileMissing;
    std::ifstream in(FileName, std::ios::binary);
    if (!in) return TCAMStatus::FileMissing;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return TCAMStatus::FileMissing;
  } catch (const std::exception&) {
    return TCAMStatus::FileMissing;  // a read that fails on the way
  }
  return ParseCAMImage(bytes, Image);
}
