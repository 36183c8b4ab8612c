#pragma once
// A CAM back end that answers from a script and records the calls, for the
// tests of its users. Before a successful Bind (and after Release) every call
// throws ECAMCallFailed, as a library that is not loaded would.
//
// Calls recorded, one text each: "Bind <import> <sad>", "Release",
// "CreateDescriptor", "Open <file>", "GetParam <code hex> <size>",
// "PutParam <code hex> <size>", "GetSpectrum <first> <count> <int|float>",
// "CloseDataSource", "LastStatusCode", "DeleteDescriptor".

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "apps/readers/cam/CAMBackend.h"

class TScriptedCAMBackend : public TCAMBackend {
 public:
  // A failing call: its status, and the code LastStatusCode gives after it.
  struct TFailure {
    std::int16_t Status = -1;
    std::uint32_t Code = 0;
  };

  // --- the script
  int BindStatus = 0;
  std::int16_t DescriptorStatus = 0;
  std::uint32_t DescriptorHandle = 77;
  std::int16_t OpenStatus = 0;  // with OpenCode for LastStatusCode
  std::uint32_t OpenCode = 0;
  bool OpenThrows = false;
  // Values by code (copied to the buffer, cut or zero-padded to its size);
  // a code without one fails with {-1, 4}, a code in Failures as given.
  std::map<std::uint32_t, std::vector<std::uint8_t>> Params;
  std::map<std::uint32_t, TFailure> Failures;
  std::vector<std::uint32_t> Counts;      // channel k at index k - 1
  std::set<int> FailingSpectrumRequests;  // 1-based numbers of GetSpectrum calls that fail
  TFailure SpectrumFailure{-1, 0x3C};
  std::int16_t PutStatus = 0;
  std::int16_t CloseStatus = 0;
  std::int16_t DeleteStatus = 0;
  std::int16_t StatusQueryStatus = 0;

  // Helpers of the script.
  void SetLong(std::uint32_t Code, std::int32_t Value);
  void SetText(std::uint32_t Code, const std::string& Text);

  // --- what happened
  std::vector<std::string> Calls;
  std::vector<std::uint8_t> LastPut;  // the bytes of the last PutParam
  bool Bound() const { return FBound; }

  int Bind(const std::string& ImportLibName, const std::string& SadLibName) override;
  void Release() override;
  std::int16_t CreateDescriptor(std::uint32_t& Handle) override;
  std::int16_t Open(std::uint32_t Handle, const std::string& FileName) override;
  std::int16_t GetParam(std::uint32_t Handle, std::uint32_t Code, void* Buffer,
                        std::uint16_t Size) override;
  std::int16_t PutParam(std::uint32_t Handle, std::uint32_t Code, const void* Value,
                        std::uint16_t Size) override;
  std::int16_t GetSpectrum(std::uint32_t Handle, std::uint32_t First, std::uint32_t Count,
                           bool AsFloat, void* Buffer) override;
  std::int16_t CloseDataSource(std::uint32_t Handle) override;
  std::int16_t LastStatusCode(std::uint32_t Handle, std::uint32_t& Code) override;
  std::int16_t DeleteDescriptor(std::uint32_t Handle) override;

 private:
  void Record(std::string Call);
  std::int16_t Fail(const TFailure& F);

  bool FBound = false;
  int FSpectrumRequests = 0;
  std::uint32_t FLastCode = 0;
};
