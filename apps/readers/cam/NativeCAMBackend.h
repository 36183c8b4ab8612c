#pragma once
// The CAM back end that reads the file itself (TCAMImage). It binds always;
// each descriptor holds one data source. Parameters: CAM_L_CHANNELS, the
// start, real and live time, and the analyser type where the file records
// it; any other code is "unknown code". A value put is kept for the open
// source only: nothing is written to the file. A failed call returns -1 and
// leaves its code for LastStatusCode.

#include <cstdint>
#include <map>
#include <vector>

#include "apps/readers/cam/CAMBackend.h"
#include "apps/readers/cam/CAMImage.h"

class TNativeCAMBackend : public TCAMBackend {
 public:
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
  enum class TKind { Number, Text };
  struct TValue {
    TKind Kind = TKind::Number;
    std::vector<std::uint8_t> Bytes;  // a number's bytes, or a text without its end
  };
  struct TDescriptor {
    bool Open = false;
    TCAMImage Image;
    std::map<std::uint32_t, TValue> Values;  // parameters of the open source by code
    std::uint32_t LastCode = 0;
  };

  void CheckBound() const;
  TDescriptor& Descriptor(std::uint32_t Handle);
  static std::int16_t Fail(TDescriptor& D, TCAMStatus Status);

  bool FBound = false;
  std::uint32_t FNextHandle = 1;
  std::map<std::uint32_t, TDescriptor> FDescriptors;
};
