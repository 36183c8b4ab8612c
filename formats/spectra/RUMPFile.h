#pragma once
// RBS spectrum files of the RUMP analysis program: the measured spectrum with
// beam, geometry, calibration and collection data, in a binary form of
// big-endian 32-bit records or in an ASCII form of keyword lines followed by
// the counts. The reader tries the binary form with its messages recorded,
// then the ASCII form with its messages shown. The spectrum is filled in
// place (its Name is the file); projectile and setup are replaced only after
// a successful read, from fresh objects into which the file's values went.

#include <cstdint>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "physics/nuclear/Element.h"
#include "simulation/Setup.h"
#include "simulation/Spectrum.h"

// Format index 4: spectrum, projectile and the whole setup. Error is true
// when neither form could be read; projectile and setup are then unchanged.
// An ASCII file in which no keyword is recognised (a file of another kind)
// reads as an empty spectrum without error and changes neither.
void ReadRUMP_RBSFile(TElement& Projectile, TSetup& Setup, TSpectrum& Spectrum, bool& Error);

// Format index 14: only the spectrum and the real and live times (s), which
// keep their values when the read fails or recognises nothing.
void ReadRUMP_Spectrum(TSpectrum& Spectrum, double& RealTime, double& LiveTime, bool& Error);

// The two forms on their own, with the same arguments. Projectile and setup
// should be fresh objects: the readers set only what the file holds.
void ReadRUMP_Binary_RBSFile(TElement& Projectile, TSetup& Setup, TSpectrum& Spectrum, bool& Error);
void ReadRUMP_ASCII_RBSFile(TElement& Projectile, TSetup& Setup, TSpectrum& Spectrum, bool& Error);

// --- Pieces of the binary form --------------------------------------------

// Identification word of record type 0.
inline constexpr std::uint32_t RumpIdentification = 0x10211210u;

// One record: length L in words (3..1027, with the length and checksum words),
// type, the L - 3 data words as decoded from the file, and the checksum,
// which is not checked.
struct TRumpRecord {
  std::int32_t RecordLength = 0;
  std::int32_t RecordType = 0;
  std::vector<std::uint32_t> Data;
  std::uint32_t Checksum = 0;
};

// The file's words, most significant byte first; trailing bytes that do not
// fill a word are not part of the file.
class TRumpWordFile {
 public:
  // False when the file cannot be opened or read.
  bool Open(const std::string& FileName);
  void SetBytes(const std::vector<std::uint8_t>& Bytes);

  bool Eof() const { return FPos >= FWords.size(); }
  // False at the end of the file.
  bool ReadWord(std::uint32_t& Word);

 private:
  std::vector<std::uint32_t> FWords;
  std::size_t FPos = 0;
};

// Word converters: four bytes, most significant first, to a word; a word to
// its two's-complement integer and to its IEEE single-precision real.
std::uint32_t Word2Word(const std::uint8_t* Bytes);
std::int32_t Word2Integer(std::uint32_t Word);
double Word2Real(std::uint32_t Word);

// Reads one record. Error (the record is not usable) when the length word is
// outside 3..1027 or the file ends inside the record.
void ReadRump_Record(TRumpWordFile& F, TRumpRecord& Record, bool& Error);

// Text of a text record: data word 0 is the number of characters, which
// follow from data word 1 on (8-bit, taken as Latin-1), trimmed. False when
// the count is negative or reaches past the record.
bool Record2String(const TRumpRecord& Record, std::string& Text);

// "LT=" live time and "CT=" clock (real) time in s; 0 for a missing value.
void ParseLTCT(const std::string& Text, double& ClockTime, double& LiveTime);

// Start of acquisition: "yyyy-mm-dd" or "mm/dd/yyyy", each optionally followed
// by "hh:mm" or "hh:mm:ss"; 0 for any other text.
TDateTime ParseDateTime(const std::string& Text);

// Decodes a differentially compressed record (type 20) into a plain integer
// record (type 19) of min(Count, 1024) values, but at least two. False (the
// record unchanged) when the compressed values reach past the record's data.
bool UncompressDifferential(TRumpRecord& Record, int Count);

// The data records of a block of N channels after its header. Channels from
// 8192 on are read but not kept; TooManyPoints tells that some were dropped.
void ReadRUMP_DataRecords(TRumpWordFile& F, int N, int DataKind, TSpectrum& Spectrum, bool& Error,
                          std::string& ErrorText, bool& TooManyPoints);
