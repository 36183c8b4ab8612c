/*
 * Answers the back-end calls from preset values instead of a file and logs each call as text in
 * Calls, in the order made. Calls other than Bind and Release pass through Record, which throws
 * while nothing is bound. Handles are ignored, so parameters, counts and the last failure code are
 * shared by all descriptors.
 */
#include "apps/readers/cam/ScriptedCAMBackend.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "apps/readers/cam/CAMStatus.h"

namespace {

// Eight upper-case digits with leading zeros, such as 0x2000002A: 10 characters and the closing
// zero fit the 16.
std::string Hex(std::uint32_t Code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(Code));
  return text;
}

}  // namespace

void TScriptedCAMBackend::SetLong(std::uint32_t Code, std::int32_t Value) {
  std::vector<std::uint8_t> bytes(4);
  std::memcpy(bytes.data(), &Value, 4);
  Params[Code] = bytes;
}

// Stored without a closing zero; GetParam supplies zeros when the buffer is longer.
void TScriptedCAMBackend::SetText(std::uint32_t Code, const std::string& Text) {
  Params[Code] = std::vector<std::uint8_t>(Text.begin(), Text.end());
}

// Logs before it throws, so a call refused for want of a binding still shows in Calls.
void TScriptedCAMBackend::Record(std::string Call) {
  Calls.push_back(Call);
  if (!FBound) throw ECAMCallFailed("not bound: " + Call);
}

std::int16_t TScriptedCAMBackend::Fail(const TFailure& F) {
  FLastCode = F.Code;
  return F.Status;
}

int TScriptedCAMBackend::Bind(const std::string& ImportLibName, const std::string& SadLibName) {
  Calls.push_back("Bind " + ImportLibName + " " + SadLibName);
  // A failed Bind also ends an earlier binding.
  FBound = BindStatus == 0;
  return BindStatus;
}

void TScriptedCAMBackend::Release() {
  Calls.push_back("Release");
  FBound = false;
}

std::int16_t TScriptedCAMBackend::CreateDescriptor(std::uint32_t& Handle) {
  Record("CreateDescriptor");
  // Returned without Fail: Handle and the last failure code stay as they were.
  if (DescriptorStatus != 0) return DescriptorStatus;
  Handle = DescriptorHandle;
  return 0;
}

std::int16_t TScriptedCAMBackend::Open(std::uint32_t, const std::string& FileName) {
  Record("Open " + FileName);
  // Raising takes precedence over OpenStatus and leaves FLastCode unchanged.
  if (OpenThrows) throw ECAMCallFailed("open raised");
  if (OpenStatus != 0) return Fail({OpenStatus, OpenCode});
  return 0;
}

std::int16_t TScriptedCAMBackend::GetParam(std::uint32_t, std::uint32_t Code, void* Buffer,
                                           std::uint16_t Size) {
  Record("GetParam " + Hex(Code) + " " + std::to_string(Size));
  // A preset failure wins over a preset value of the same code.
  auto failure = Failures.find(Code);
  if (failure != Failures.end()) return Fail(failure->second);
  auto it = Params.find(Code);
  if (it == Params.end()) return Fail({-1, CAMCode(TCAMStatus::UnknownCode)});
  auto* out = static_cast<std::uint8_t*>(Buffer);
  // Any buffer size is accepted: a 4-byte value read into 8 bytes is followed by four zeros, and
  // into 2 bytes it is cut.
  const std::size_t n = std::min<std::size_t>(it->second.size(), Size);
  if (n > 0) std::memcpy(out, it->second.data(), n);
  std::memset(out + n, 0, Size - n);
  return 0;
}

std::int16_t TScriptedCAMBackend::PutParam(std::uint32_t, std::uint32_t Code, const void* Value,
                                           std::uint16_t Size) {
  Record("PutParam " + Hex(Code) + " " + std::to_string(Size));
  const auto* in = static_cast<const std::uint8_t*>(Value);
  // A null Value leaves LastPut empty. Params is not touched, so GetParam goes on returning the
  // preset value.
  LastPut.assign(in, in + (in ? Size : 0));
  return PutStatus;
}

std::int16_t TScriptedCAMBackend::GetSpectrum(std::uint32_t, std::uint32_t First,
                                              std::uint32_t Count, bool AsFloat, void* Buffer) {
  Record("GetSpectrum " + std::to_string(First) + " " + std::to_string(Count) +
         (AsFloat ? " float" : " int"));
  // Requests are numbered from 1 and the failing ones count too; one refused as unbound does not,
  // since Record throws first.
  if (FailingSpectrumRequests.count(++FSpectrumRequests) != 0) return Fail(SpectrumFailure);
  auto* out = static_cast<std::uint8_t*>(Buffer);
  // At most 4000 channels are written, even for a larger Count. Channels past the end of Counts
  // read as 0: with 3 counts, First 3 and Count 2 give the third count and a 0.
  for (std::uint32_t i = 0; i < Count && i < CAMMaxBlockChannels; ++i) {
    const std::size_t k = First - 1 + i;
    const std::uint32_t count = k < Counts.size() ? Counts[k] : 0;
    if (AsFloat) {
      const float f = static_cast<float>(count);
      std::memcpy(out + 4 * i, &f, 4);
    } else {
      std::memcpy(out + 4 * i, &count, 4);
    }
  }
  return 0;
}

std::int16_t TScriptedCAMBackend::CloseDataSource(std::uint32_t) {
  Record("CloseDataSource");
  return CloseStatus;
}

std::int16_t TScriptedCAMBackend::LastStatusCode(std::uint32_t, std::uint32_t& Code) {
  Record("LastStatusCode");
  // The query itself can be made to fail; Code is then left untouched.
  if (StatusQueryStatus != 0) return StatusQueryStatus;
  Code = FLastCode;
  return 0;
}

std::int16_t TScriptedCAMBackend::DeleteDescriptor(std::uint32_t) {
  Record("DeleteDescriptor");
  return DeleteStatus;
}
