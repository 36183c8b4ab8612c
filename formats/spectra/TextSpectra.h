#pragma once
// Readers of measured spectra stored as text by other programs. A reader
// takes the file name from Spectrum.Name, stores the counts through the
// spectrum's channel setters (channels 0 to 8192; further data are dropped
// with the too-many-points warning) and reports its own problems through
// MessageDlgX. Error is true when the file could not be read.

#include <string>

#include "simulation/Spectrum.h"

class TSetup;
class TFreeFormatReader;

// Two columns, channel and counts; lines before the first numeric line are
// skipped and the first line that is not numeric ends the data. A file
// without useful data gives the "No useful spectrum data" warning and Error;
// so does a count that no measurement gives (negative, not finite, above
// 2^53), named with its line.
void ReadASCIIFile(TSpectrum& Spectrum, bool& Error);

// One column of counts: the first number of each numeric line, the first
// line going to channel 0; otherwise as ReadASCIIFile.
void ReadASCIIFileOneColumn(TSpectrum& Spectrum, bool& Error);

// Quom: line 1 gives the number of channels N, nine header lines follow,
// then the counts of channels 1 to N, ten a line. A value that is no number
// sets Error.
void ReadQuomFile(TSpectrum& Spectrum, bool& Error);

// ISI: 15 header lines, then counts ten a line for channels 1 to at most
// 8191. A value that is no number sets Error.
void ReadISIFile(TSpectrum& Spectrum, bool& Error);

// SWALLOW: the counts of channels 0 to at most 8191 follow the line that
// holds "SWALLOW" (any case), or start at the first line when there is no
// such line. A value that is no number sets Error without a message.
void ReadSwallowFile(TSpectrum& Spectrum, bool& Error);

// IAEA SPE: the counts after "$DATA:" (a line with the first and the last
// channel, then one value a line), the live and real time after
// "$MEAS_TIM:" into LiveTime and RealTime (0 when missing), the start of
// the measurement after "$DATE_MEA:" (0 when missing) and its end, the real
// time later. Error when there is no "$DATA:" or its values do not read.
// Data that end before the announced last channel are kept with a warning
// naming both channels. With a Setup, the energy calibration after
// "$MCA_CAL:" (the number of coefficients, then offset, gain and quadratic
// term with their unit, keV or MeV) becomes b, a and c; a gain that is not
// positive is not taken, with a hint.
void ReadIAEAFile(TSpectrum& Spectrum, double& RealTime, double& LiveTime, bool& Error,
                  TSetup* Setup = nullptr);
// Reads lines from the current position up to the first one that holds
// KeyWord; false when the end comes first.
bool FindKeyWord(TFreeFormatReader& F, const std::string& KeyWord);
// "month/day/year hours:minutes:seconds" (time optional, seconds optional,
// AM or PM allowed; a two-digit year within 50 years of today); 0 when the
// text is no such date.
double IAEATimeToDateTime(const std::string& S);

// MCERD energy spectrum: energy (MeV) and counts. The calibration becomes
// a = the first energy step, c = 0, and b = a/2 once the counts are placed
// with b = 0. Fewer than two points, or a second energy not above the
// first, leave the calibration unchanged and set Error after the "No useful
// spectrum data" warning; so does a file that cannot be read.
void ReadMCERDFile(TSpectrum& Spectrum, TSetup& Setup, bool& Error);

// Energy and counts, re-binned onto channels of constant width w (keV)
// with calibration a = w, b = 0, c = 0. The energies are in the unit the
// header names (keV or MeV), else in MeV when all lie below 100 and in keV
// otherwise; the re-binning dialog lets the user choose. Equidistant
// energies take their step without the dialog (with a warning naming an
// assumed unit); otherwise the dialog proposes the mean of the smallest and
// the largest step. Counts are placed deterministically and stay whole up
// to 2^53. Cancel sets Error and marks the read cancelled (no message);
// fewer than two points, an impossible count or a width that is not
// positive set Error with a message.
void ReadEnergyFile(TSpectrum& Spectrum, TSetup& Setup, bool& Error);

// The user's plug-in "user.so" in Path->UserDllPath, loaded for one call of
// its export ReadData (docs/user-plugin.md). Every failure leaves the
// spectrum empty, sets Error and, except for an exception in the plug-in,
// shows why.
void ReadUserFile(TSpectrum& Spectrum, bool& Error);
