/*
 * Serves spectrum data from files held in memory, one descriptor per handle. Bind has to come
 * first, then CreateDescriptor, then Open, which reads the whole file and fills the descriptor's
 * image and its map of parameter values. GetParam and PutParam work on that map, GetSpectrum on
 * the counts of the image. Failures go through Fail, which keeps the code in the descriptor, while
 * an unbound back end or an unknown handle throws.
 */
#include "apps/readers/cam/NativeCAMBackend.h"

#include <algorithm>
#include <cstring>

namespace {

// The size of T becomes the size GetParam insists on: 4 bytes for the channel count, 8 for a time.
// The bytes are in the machine's own order.
template <class T>
std::vector<std::uint8_t> BytesOf(T Value) {
  std::vector<std::uint8_t> bytes(sizeof Value);
  std::memcpy(bytes.data(), &Value, sizeof Value);
  return bytes;
}

}  // namespace

int TNativeCAMBackend::Bind(const std::string&, const std::string&) {
  FBound = true;
  return 0;
}

// FNextHandle keeps counting, so a handle from before Release finds no descriptor after a new Bind
// and throws.
void TNativeCAMBackend::Release() {
  FBound = false;
  FDescriptors.clear();
}

void TNativeCAMBackend::CheckBound() const {
  if (!FBound) throw ECAMCallFailed("The CAM reader is not bound.");
}

// The reference stays valid while other descriptors are added, until this one is deleted or
// Release clears the map.
TNativeCAMBackend::TDescriptor& TNativeCAMBackend::Descriptor(std::uint32_t Handle) {
  CheckBound();
  auto it = FDescriptors.find(Handle);
  if (it == FDescriptors.end()) throw ECAMCallFailed("No such CAM descriptor.");
  return it->second;
}

// A later success does not reset LastCode; it holds the latest failure.
std::int16_t TNativeCAMBackend::Fail(TDescriptor& D, TCAMStatus Status) {
  D.LastCode = CAMCode(Status);
  return -1;
}

std::int16_t TNativeCAMBackend::CreateDescriptor(std::uint32_t& Handle) {
  CheckBound();
  Handle = FNextHandle++;
  FDescriptors[Handle] = TDescriptor();
  return 0;
}

std::int16_t TNativeCAMBackend::Open(std::uint32_t Handle, const std::string& FileName) {
  TDescriptor& d = Descriptor(Handle);
  // Closed before reading, so a failed Open leaves no values of the previous source behind.
  d.Open = false;
  d.Values.clear();
  const TCAMStatus status = ReadCAMImage(FileName, d.Image);
  // NoSource has the value 0 and doubles as the success result of the read.
  if (status != TCAMStatus::NoSource) return Fail(d, status);
  d.Open = true;
  d.Values[CAM_L_CHANNELS] = {TKind::Number, BytesOf(static_cast<std::int32_t>(d.Image.Channels))};
  d.Values[CAMStartTime] = {TKind::Number, BytesOf(d.Image.StartTime)};
  d.Values[CAMRealTime] = {TKind::Number, BytesOf(d.Image.RealTime)};
  d.Values[CAMLiveTime] = {TKind::Number, BytesOf(d.Image.LiveTime)};
  if (d.Image.McaType)
    d.Values[CAM_T_MCATYPE] = {
        TKind::Text, std::vector<std::uint8_t>(d.Image.McaType->begin(), d.Image.McaType->end())};
  return 0;
}

std::int16_t TNativeCAMBackend::GetParam(std::uint32_t Handle, std::uint32_t Code, void* Buffer,
                                         std::uint16_t Size) {
  TDescriptor& d = Descriptor(Handle);
  if (!d.Open) return Fail(d, TCAMStatus::NoSource);
  auto it = d.Values.find(Code);
  if (it == d.Values.end()) return Fail(d, TCAMStatus::UnknownCode);
  const TValue& v = it->second;
  auto* out = static_cast<std::uint8_t*>(Buffer);
  if (v.Kind == TKind::Text) {
    // Cut to the buffer, the rest zeros.
    const std::size_t n = std::min<std::size_t>(v.Bytes.size(), Size);
    if (n > 0) std::memcpy(out, v.Bytes.data(), n);
    // A text that fills the buffer gets no closing zero: 4 characters into 4 bytes leave none,
    // into 6 bytes two.
    std::memset(out + n, 0, Size - n);
    return 0;
  }
  // A number only into a buffer of its own size: never past it, never cut.
  if (v.Bytes.size() != Size) return Fail(d, TCAMStatus::SizeMismatch);
  if (Size > 0) std::memcpy(out, v.Bytes.data(), Size);
  return 0;
}

std::int16_t TNativeCAMBackend::PutParam(std::uint32_t Handle, std::uint32_t Code,
                                         const void* Value, std::uint16_t Size) {
  TDescriptor& d = Descriptor(Handle);
  if (!d.Open) return Fail(d, TCAMStatus::NoSource);
  const auto* in = static_cast<const std::uint8_t*>(Value);
  auto it = d.Values.find(Code);
  if (it != d.Values.end() && it->second.Kind == TKind::Text) {
    // The text ends before the first zero, or takes all Size bytes when there is none.
    const std::uint8_t* end = std::find(in, in + Size, 0);
    it->second.Bytes.assign(in, end);
    return 0;
  }
  // A known number keeps its size; a code the file does not hold takes the
  // value as given, to be read back with the same size.
  if (it != d.Values.end() && it->second.Bytes.size() != Size)
    return Fail(d, TCAMStatus::SizeMismatch);
  d.Values[Code] = {TKind::Number, std::vector<std::uint8_t>(in, in + Size)};
  return 0;
}

std::int16_t TNativeCAMBackend::GetSpectrum(std::uint32_t Handle, std::uint32_t First,
                                            std::uint32_t Count, bool AsFloat, void* Buffer) {
  TDescriptor& d = Descriptor(Handle);
  if (!d.Open) return Fail(d, TCAMStatus::NoSource);
  if (Count == 0) return 0;
  // Summed in 64 bits: First 4294967295 with Count 2 gives 4294967296, where 32 bits would wrap to
  // 0 and pass the check below.
  const std::uint64_t last = static_cast<std::uint64_t>(First) + Count - 1;
  // The limit is the counts read from the file, so a channel number changed through PutParam does
  // not move it.
  if (First < 1 || Count > CAMMaxBlockChannels || last > d.Image.Counts.size())
    return Fail(d, TCAMStatus::ChannelRange);
  auto* out = static_cast<std::uint8_t*>(Buffer);
  for (std::uint32_t i = 0; i < Count; ++i) {
    const std::uint32_t count = d.Image.Counts[First - 1 + i];
    if (AsFloat) {
      const float f = static_cast<float>(count);
      // Copied bytewise, so Buffer needs no alignment. A float is exact up to 16777216 only;
      // 16777217 becomes 16777216.
      std::memcpy(out + 4 * i, &f, 4);
    } else {
      std::memcpy(out + 4 * i, &count, 4);
    }
  }
  return 0;
}

// The descriptor and its LastCode survive, so the same handle can be opened again.
std::int16_t TNativeCAMBackend::CloseDataSource(std::uint32_t Handle) {
  TDescriptor& d = Descriptor(Handle);
  d.Open = false;
  d.Values.clear();
  d.Image = TCAMImage();
  return 0;
}

std::int16_t TNativeCAMBackend::LastStatusCode(std::uint32_t Handle, std::uint32_t& Code) {
  Code = Descriptor(Handle).LastCode;
  return 0;
}

// Deleting an unknown handle succeeds, whereas the other calls that take a handle throw.
std::int16_t TNativeCAMBackend::DeleteDescriptor(std::uint32_t Handle) {
  CheckBound();
  FDescriptors.erase(Handle);
  return 0;
}
