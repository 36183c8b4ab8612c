#pragma once
// Import of a measured spectrum in one of the fifteen formats: the reader of
// each format with what it fills besides the spectrum, and the import that
// runs it on copies of the setup and the incident ion and takes the result
// over only when the read succeeded and every value read is possible. A
// refused file changes nothing and is reported in one box that names the
// cause; a question the user cancelled imports nothing without a box.

#include <array>
#include <string>

#include "simulation/Spectrum.h"

class TElement;
class TSetup;

enum TSpectrumDataFormat : int {
  SpectrumDataFormat_Quom = 0,
  SpectrumDataFormat_ASCII = 1,
  SpectrumDataFormat_CAM = 2,
  SpectrumDataFormat_ISI = 3,
  SpectrumDataFormat_RUMPRBS = 4,
  SpectrumDataFormat_User = 5,
  SpectrumDataFormat_MCERD = 6,
  SpectrumDataFormat_Swallow = 7,
  SpectrumDataFormat_Energy = 8,
  SpectrumDataFormat_IDF = 9,
  SpectrumDataFormat_AVA = 10,
  SpectrumDataFormat_MPA = 11,
  SpectrumDataFormat_ASCIIOneColumn = 12,
  SpectrumDataFormat_IAEA = 13,
  SpectrumDataFormat_RUMPSpectrum = 14,
};
inline constexpr int NumSpectrumDataFormats = 15;

// Setup-change value meaning "nothing posted".
inline constexpr int NoSetupChange = -1;

// What a format's reader fills besides the spectrum.
enum class TReadsBeside { Nothing, Times, Calibration, SetupAndIon };

struct TSpectrumReader {
  TSpectrumDataFormat Format;
  // Reads Spectrum.Name into Spectrum and, for some formats, the setup or
  // the incident ion; Error tells a failed read.
  void (*Read)(TSpectrum& Spectrum, TSetup& Setup, TElement& Projectile, bool& Error);
  TReadsBeside Beside;
  int SetupChange;  // the value of the setup-change message; NoSetupChange: none
};
// By format index.
extern const std::array<TSpectrumReader, NumSpectrumDataFormats> SpectrumReaders;

enum class TImportResult { Imported, Refused, Cancelled };

// Reads FileName in Format into copies of Setup and Projectile and into a
// new spectrum. Imported: Spectrum holds the spectrum (named FileName),
// Setup and Projectile the values read, the live-time correction follows
// the times, and SetupChange is the format's setup-change value. Refused:
// the reader failed, gave no channel, or a value read is impossible (a
// count, a time, or a setup value that fails its check); one box names the
// cause (the reader's own, or the import's), and Setup, Projectile and
// Spectrum are unchanged. Cancelled: the user cancelled a question of the
// reader; nothing changed and nothing is shown. An unknown format is
// refused.
TImportResult ImportSpectrumFile(const std::string& FileName, int Format, TSetup& Setup,
                                 TElement& Projectile, TSpectrum& Spectrum, int& SetupChange);
