#pragma once
// Reader of the sectioned text files of multichannel analysers with several
// ADCs (".mpa"): a header, one section per ADC ("[ADC1]", "[ADC2]", ...) with
// its times, and one data section per ADC ("[DATA0" holds the counts of
// [ADC1], one count per line from channel 0). Only the text encoding of the
// data ("mpafmt=asc") is read. Every line test is whether the line contains
// the text, letter case included.

#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/StringUtils.h"
#include "simulation/Setup.h"
#include "simulation/Spectrum.h"

// Reads the file Spectrum.Name: the spectrum of the active ADC (the user
// chooses when several are active), Setup.TReal and Setup.TLive, the end and
// start of acquisition. On success Spectrum.Name is the file name, a blank
// and the ADC's name. Error is set on every failure (with its message, none
// when the user cancels the choice); Setup then keeps its times.
void ReadMPAFile(TSpectrum& Spectrum, TSetup& Setup, bool& Error);

// --- Steps of the reader ----------------------------------------------------

// 0 when a line containing "mpafmt=asc" is read, -1 when the file ends
// before; the file stays after that line.
int GetMPAFormat(TFreeFormatReader& File);
// The active ADCs from the current position on: a line containing "[ADC" is
// an ADC (the trimmed line is its name), listed when one of the two lines
// after it contains "active=1" or "active=2". Ends at the end of the file or
// at a line containing "[DATA0".
std::vector<std::string> GetADCNames(TFreeFormatReader& File);
// One name is taken as it is; from several the user chooses in the choice
// dialog. Empty when the dialog is not confirmed.
std::string SelectADCName(const std::string& FileName, const std::vector<std::string>& Names);
// Opens the file Spectrum.Name again and reads the section and the data of
// the ADC; Spectrum.Name becomes the file name and the ADC's name.
void ReadMPAData(TSpectrum& Spectrum, TSetup& Setup, const std::string& ADCName, bool& Error);

// The number after the first "=" of Line; 0 when there is none.
double ExtractTime(const std::string& Line);
// The number between "[ADC" and "]"; -1 when there is none.
int ExtractADCNr(const std::string& Name);
// The trimmed text after "written" and one further character; "" when the
// line has no "written".
std::string ExtractMPATime(const std::string& Line);
// A date and time written month/day/year hours:minutes:seconds (the seconds
// may be missing, AM or PM may follow); 0 when the text does not convert.
TDateTime MPATimeToDateTime(const std::string& Text);
