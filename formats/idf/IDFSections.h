#pragma once
// The frame of the program's data files: tells the program's own files from
// foreign IDF files and from documents that are no IDF at all, writes the
// version marks, the file name and the creation time, reads and writes the
// technique (the simulation mode), and creates the simulation sections of a
// document being written.
//
// Document classes of IDFFileType (not the file-type codes of the
// extension table): 1 own file (root "idf", format version >= 1), 2 foreign
// IDF file (root "idf", format version below 1), 3 no IDF document.

#include <libxml/tree.h>

#include <string>

inline constexpr int IDFDocument_Own = 1;
inline constexpr int IDFDocument_Foreign = 2;
inline constexpr int IDFDocument_None = 3;

// Format version of the own sections written by this program.
inline constexpr char XZVKFormatVersion[] = "1.1";

int IDFFileType(xmlDocPtr Doc);
// Format version of the own sections; 1 for a file-type mark without a
// version number, -1 when the document carries no own marks.
double XZVKVersionNr(xmlDocPtr Doc);
// "Experimental" for a data element, "Simulated" for a simulation, else "".
std::string SpectrumName(xmlNodePtr Node);

// A note naming the program, the program version, the file-type mark and
// the format version, under root/i:notes and root/i:attributes.
void IDFWriteVersion(xmlDocPtr Doc, const std::string& ProgramVersion,
                     const std::string& FormatVersion);
// The file name without directory and the current local time.
void IDFWriteFileName(xmlDocPtr Doc, const std::string& FileName);

// Simulation mode from spectrum/i:reactions/i:technique: RBS, ERDA and NRA
// give 0 (particle spectra), PIGE 1 (gamma lines); anything else leaves it.
void IDFGetTechnique(xmlDocPtr Doc, xmlNodePtr Spectrum, int& SimulationMode);
// "PIGE" for mode 1, "RBS" for every other mode.
void IDFWriteTechnique(xmlDocPtr Doc, xmlNodePtr Spectrum, int SimulationMode);

// Appends an i:simulation skeleton (physics, type, target particle, data
// and channel mode, simple data with channel and yield axes, graphics) to
// Simulations and returns it.
xmlNodePtr IDFCreateSimulation(xmlNodePtr Simulations);
// Appends an empty z:graphics group (legend, line colour, active, symbol
// with shape and visibility) to Parent; null unless the own namespace is
// bound to Parent's document.
xmlNodePtr IDFCreateGraphics(xmlNodePtr Parent);
