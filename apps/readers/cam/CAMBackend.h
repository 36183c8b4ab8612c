#pragma once
// The least a CAM data source needs of a library that reads CAM spectrum
// files: binding, descriptors, opening, parameters by code, spectrum blocks
// and the status of the last failure. Calls return a 16-bit status, 0 on
// success; a call that cannot run at all (nothing bound) throws
// ECAMCallFailed, which the callers treat as the library raising.

#include <cstdint>
#include <stdexcept>
#include <string>

// The start, real and live time: CAMStartTime, CAMRealTime and CAMLiveTime.
#include "formats/spectra/CAMFile.h"

// CAM parameters by their codes.
inline constexpr std::uint32_t CAM_L_CHANNELS = 0x20000007;  // 32-bit integer: channels
inline constexpr std::uint32_t CAM_L_CNVGAIN = 0x2000002A;   // 32-bit integer: conversion gain
inline constexpr std::uint32_t CAM_T_MCATYPE = 0x20000083;   // text: type of the analyser

// Most channels one spectrum request may ask for.
inline constexpr std::uint32_t CAMMaxBlockChannels = 4000;

class ECAMCallFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TCAMBackend {
 public:
  virtual ~TCAMBackend() = default;

  // Binds the reading libraries: 0, or 1 (first library not loadable),
  // 2 (an entry of it missing), 4 (second library not loadable), 5 (an
  // entry of it missing).
  virtual int Bind(const std::string& ImportLibName, const std::string& SadLibName) = 0;
  // Unbinds; every descriptor goes with it.
  virtual void Release() = 0;

  // A new descriptor in Handle; a non-zero status otherwise.
  virtual std::int16_t CreateDescriptor(std::uint32_t& Handle) = 0;
  // Opens the file (UTF-8 path) as the descriptor's data source.
  virtual std::int16_t Open(std::uint32_t Handle, const std::string& FileName) = 0;
  // The value of Code into the caller's buffer of Size bytes.
  virtual std::int16_t GetParam(std::uint32_t Handle, std::uint32_t Code, void* Buffer,
                                std::uint16_t Size) = 0;
  // Keeps the value of Size bytes as Code's value for the open source.
  virtual std::int16_t PutParam(std::uint32_t Handle, std::uint32_t Code, const void* Value,
                                std::uint16_t Size) = 0;
  // Count (at most CAMMaxBlockChannels) channels from First (1-based) at the
  // start of Buffer: 32-bit unsigned counts, or 4-byte floats when AsFloat.
  virtual std::int16_t GetSpectrum(std::uint32_t Handle, std::uint32_t First, std::uint32_t Count,
                                   bool AsFloat, void* Buffer) = 0;
  virtual std::int16_t CloseDataSource(std::uint32_t Handle) = 0;
  // The code of the descriptor's last failure into Code.
  virtual std::int16_t LastStatusCode(std::uint32_t Handle, std::uint32_t& Code) = 0;
  virtual std::int16_t DeleteDescriptor(std::uint32_t Handle) = 0;
};
