/*
 * Imports a spectrum file in one of the numbered formats, changing the caller's setup, ion and
 * spectrum only after the whole read has succeeded. The format number picks a row of
 * SpectrumReaders, whose small adapters give the different readers one common signature. The
 * reader fills working copies, ImpossibleValue checks the parts that the row says the format
 * delivers beside the counts, and only then are the copies taken over. Refusals end in at most one
 * error box from here, and none if the reader has already shown its own.
 */
#include "formats/spectra/SpectrumImportFile.h"

#include <exception>

#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "formats/idf/IDFPartial.h"
#include "formats/spectra/AVAFile.h"
#include "formats/spectra/CAMFile.h"
#include "formats/spectra/MPAFile.h"
#include "formats/spectra/RUMPFile.h"
#include "formats/spectra/SpectrumValues.h"
#include "formats/spectra/TextSpectra.h"
#include "physics/nuclear/Element.h"
#include "simulation/Setup.h"
#include "simulation/ValidateSetup.h"

namespace {

// Real and live time changed, plus times read from a spectrum file.
constexpr int TimesChanged = 40;
// These values are combined as bits: TimesChanged, 40 = 32 + 8, already contains this one, and the
// IAEA row's 32 | 4 gives 36.
constexpr int TimesRead = 32;
constexpr int CalibrationChanged = 4;
constexpr int EverythingChanged = 0xFFFF;

using B = TReadsBeside;

}  // namespace

// Rows must stand in the order of the format numbers, because ImportSpectrumFile uses the number
// as an index and does not compare it with the row's first field. RUMPRBS, for example, is row 4
// and RUMPSpectrum row 14.
const std::array<TSpectrumReader, NumSpectrumDataFormats> SpectrumReaders{{
    {SpectrumDataFormat_Quom,
     [](TSpectrum& S, TSetup&, TElement&, bool& Error) { ReadQuomFile(S, Error); }, B::Nothing,
     NoSetupChange},
    {SpectrumDataFormat_ASCII,
     [](TSpectrum& S, TSetup&, TElement&, bool& Error) { ReadASCIIFile(S, Error); }, B::Nothing,
     NoSetupChange},
    {SpectrumDataFormat_CAM,
     [](TSpectrum& S, TSetup& U, TElement&, bool& Error) {
       ReadCAMFile(S, U.TReal, U.TLive, U.PulseRiseTime, U.PUROn, Error);
     },
     B::Times, TimesChanged},
    {SpectrumDataFormat_ISI,
     [](TSpectrum& S, TSetup&, TElement&, bool& Error) { ReadISIFile(S, Error); }, B::Nothing,
     NoSetupChange},
    {SpectrumDataFormat_RUMPRBS,
     [](TSpectrum& S, TSetup& U, TElement& P, bool& Error) { ReadRUMP_RBSFile(P, U, S, Error); },
     B::SetupAndIon, EverythingChanged},
    {SpectrumDataFormat_User,
     [](TSpectrum& S, TSetup&, TElement&, bool& Error) { ReadUserFile(S, Error); }, B::Nothing,
     NoSetupChange},
    {SpectrumDataFormat_MCERD,
     [](TSpectrum& S, TSetup& U, TElement&, bool& Error) { ReadMCERDFile(S, U, Error); },
     B::Calibration, CalibrationChanged},
    {SpectrumDataFormat_Swallow,
     [](TSpectrum& S, TSetup&, TElement&, bool& Error) { ReadSwallowFile(S, Error); },
     B::Nothing, NoSetupChange},
    {SpectrumDataFormat_Energy,
     [](TSpectrum& S, TSetup& U, TElement&, bool& Error) { ReadEnergyFile(S, U, Error); },
     B::Calibration, CalibrationChanged},
    {SpectrumDataFormat_IDF,
     [](TSpectrum& S, TSetup& U, TElement&, bool& Error) {
       // This reader returns true on success, the reverse of Error, and takes the file name from
       // the spectrum's Name.
       Error = !ReadIDFSpectrumFromFile(S.Name, S, U.TReal, U.TLive, U.PulseRiseTime, U.PUROn,
                                        U.PURTime);
     },
     B::Times, TimesChanged},
    {SpectrumDataFormat_AVA,
     [](TSpectrum& S, TSetup& U, TElement&, bool& Error) {
       ReadAVAFile(S, U.TReal, U.TLive, U.PulseRiseTime, U.PUROn, Error);
     },
     B::Times, TimesChanged},
    {SpectrumDataFormat_MPA,
     [](TSpectrum& S, TSetup& U, TElement&, bool& Error) { ReadMPAFile(S, U, Error); }, B::Times,
     TimesRead},
    {SpectrumDataFormat_ASCIIOneColumn,
     [](TSpectrum& S, TSetup&, TElement&, bool& Error) { ReadASCIIFileOneColumn(S, Error); },
     B::Nothing, NoSetupChange},
    {SpectrumDataFormat_IAEA,
     [](TSpectrum& S, TSetup& U, TElement&, bool& Error) {
       ReadIAEAFile(S, U.TReal, U.TLive, Error, &U);
     },
     B::Times, TimesRead | CalibrationChanged},
    {SpectrumDataFormat_RUMPSpectrum,
     [](TSpectrum& S, TSetup& U, TElement&, bool& Error) {
       ReadRUMP_Spectrum(S, U.TReal, U.TLive, Error);
     },
     B::Times, NoSetupChange},
}};

namespace {

// Why the values read cannot be taken; empty when they can.
std::string ImpossibleValue(const TSpectrumReader& Reader, const TSpectrum& Spectrum,
                            const TSetup& Setup, const TElement& Projectile) {
  // A negative index means that no channel is impossible, so channel 0 is still reported.
  if (const int i = FirstImpossibleChannel(Spectrum); i >= 0)
    return ConcatWords("channel", std::to_string(i) + ":", ImpossibleCount(Spectrum.Get_Data(i)));
  // Catches files that read without error but gave no counts, such as a RUMP ASCII file without a
  // known keyword. A single channel 0 with a nonzero count passes.
  if (Spectrum.HighChannel() <= 0 && Spectrum.Get_Data(0) == 0)
    return "The file holds no spectrum data.";
  switch (Reader.Beside) {
    case B::Nothing:
      return {};
    case B::Times:
      return TimesProblem(Setup.TReal, Setup.TLive);
    case B::Calibration:
      // The validator only returns a bool; the reason is fetched from TValidate's shared
      // WarningItem directly after the failed check.
      return TValidateSetup::IsValidEnergyPerChannel(Setup.Calibration.Geta())
                 ? std::string()
                 : TValidate::WarningItem.Details;
    case B::SetupAndIon:
      // The ion is checked before the setup because SetupProblem is given its Z.
      if (!TValidateSetup::IsValidProjectile(Projectile)) return TValidate::WarningItem.Details;
      if (std::string times = TimesProblem(Setup.TReal, Setup.TLive); !times.empty())
        return times;
      return SetupProblem(Setup, Projectile.Z);
  }
  return {};
}

}  // namespace

TImportResult ImportSpectrumFile(const std::string& FileName, int Format, TSetup& Setup,
                                 TElement& Projectile, TSpectrum& Spectrum, int& SetupChange) {
  SetupChange = NoSetupChange;
  // The count before the read shows later whether the reader reported an error itself: 2 before
  // and 3 after means the user has had a box, so refuse adds none.
  const int errorsBefore = MessageDlgX ? MessageDlgX->ErrorCount() : 0;
  const auto refuse = [&](const std::string& Cause) {
    // One box: the reader's own when it showed one, else the cause.
    if (MessageDlgX && MessageDlgX->ErrorCount() == errorsBefore)
      MessageDlgX->ShowReadFileError(FileName, Cause);
    return TImportResult::Refused;
  };
  // Must come before the table access, which has no range check of its own.
  if (Format < 0 || Format >= NumSpectrumDataFormats)
    return refuse(ConcatWords("The spectrum data format", std::to_string(Format),
                              "is unknown: the formats are 0 to",
                              std::to_string(NumSpectrumDataFormats - 1), "."));
  const TSpectrumReader& reader = SpectrumReaders[static_cast<std::size_t>(Format)];

  // The copies start from the caller's values, so whatever the file does not hold keeps its
  // present setting.
  TSetup setup(&Setup);
  TElement projectile(&Projectile);
  TSpectrum read(FileName);
  bool error = false;
  // The result is dropped on purpose: a cancel left over from an earlier read must not count for
  // this one.
  TakeReadCancelled();
  try {
    reader.Read(read, setup, projectile, error);
  } catch (const std::exception& e) {
    error = true;
    // An exception from a reader becomes an ordinary refusal with its text as the cause.
    return refuse(e.what());
  }
  // Tested before error, so that a cancelled read ends without an error box.
  if (TakeReadCancelled()) return TImportResult::Cancelled;
  if (error) return refuse({});
  if (const std::string why = ImpossibleValue(reader, read, setup, projectile); !why.empty())
    return refuse(why);

  // Set on the copy before it is taken over, and for every format: the correction is on only if
  // the real and live times now in the setup give a valid dead time.
  setup.CalculateLiveTimeCorrection = TValidateSetup::IsValidDeadTime(setup.TReal, setup.TLive);
  Setup.SetEqual(&setup);
  Projectile.SetEqual(&projectile, false);
  Spectrum = read;
  // Set again after the assignment, so the name is the file's whatever the reader left there.
  Spectrum.Name = FileName;
  // Reported only on success; a refused or cancelled import leaves NoSetupChange from the start.
  SetupChange = reader.SetupChange;
  return TImportResult::Imported;
}
