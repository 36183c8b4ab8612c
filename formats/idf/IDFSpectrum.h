#pragma once
// Spectra, gamma lines and acquisition times in data files. A spectrum lies
// in a data, smoothed-data or simulation element as a list of channel
// numbers and a list of counts (or, in a foreign file, as a separate
// two-column text file named by the element); in gamma-line mode a
// simulation holds gamma-line energies and counts instead.

#include <libxml/tree.h>

#include <memory>
#include <string>

#include "simulation/PIGEList.h"
#include "simulation/Spectrum.h"

// Channel modes of a read spectrum: where in a channel its number lies.
inline constexpr int ChannelMode_Left = 0;
inline constexpr int ChannelMode_Middle = 1;
inline constexpr int ChannelMode_Right = 2;

// Resets (or creates) the spectrum, names it after the element, reads
// simple data and a referenced data file, and sets ChannelMode from
// i:channelmode ("middle" when missing; another word leaves it).
void IDFGetSpectrum(xmlDocPtr Doc, xmlNodePtr Node, const std::string& DocFileName,
                    TSpectrum& Spectrum, int& ChannelMode);
void IDFGetSpectrum(xmlDocPtr Doc, xmlNodePtr Node, const std::string& DocFileName,
                    std::unique_ptr<TSpectrum>& Spectrum, int& ChannelMode);
// i:simpledata; nothing when missing. The spectrum is named after the data
// file (without folder), after the element for a document without name.
void IDFGetSpectrumSimple(xmlDocPtr Doc, xmlNodePtr Node, const std::string& DocFileName,
                          TSpectrum& Spectrum);
// The two-column text file of i:datafile; nothing when missing. A name
// without folder, and any relative name, lies beside the data file.
void IDFGetSpectrumFile(xmlDocPtr Doc, xmlNodePtr Node, const std::string& DocFileName,
                        TSpectrum& Spectrum);
// Empties the list, then reads the gamma lines when i:datamode is "line"
// (any letter case). More than 100 lines: the first 100, with a warning.
void IDFGetLines(xmlDocPtr Doc, xmlNodePtr Node, TPIGEList& List);
// Start and stop of the acquisition from spectrum/i:log; 0 when missing.
void IDFGetAcquisition(xmlDocPtr Doc, xmlNodePtr SpectrumElement, TSpectrum& Spectrum);

// Channels 0 to HighChannel and their counts, data mode "simple", channel
// mode "left" and the simulation type; a null spectrum is written empty.
void IDFWriteSpectrum(xmlDocPtr Doc, xmlNodePtr Node, const TSpectrum* Spectrum,
                      const std::string& SimulationType);
void IDFWriteSpectrumSimple(xmlDocPtr Doc, xmlNodePtr Node, const TSpectrum* Spectrum,
                            const std::string& SimulationType);
// Gamma-line energies (keV) and counts in place of the channel data.
void IDFWriteLines(xmlDocPtr Doc, xmlNodePtr Node, const TPIGEList& List,
                   const std::string& SimulationType);
// Start and stop as date texts; a time of 0 or below deletes its element.
void IDFWriteAcquisition(xmlDocPtr Doc, xmlNodePtr SpectrumElement, const TSpectrum* Spectrum);
