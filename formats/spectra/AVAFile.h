#pragma once
// Reader of the XML spectrum files of multichannel analysers (".ava"): a
// root element "mcadata" with a "spectrum" element, whose text holds the
// counts of channels 0, 1, 2, ... and whose attributes hold the real and live
// times and the start of acquisition, and "parameter" elements with the
// pulse-shaping settings. The children read lie in the AVA namespace.
//
// Numbers are read with "." whatever the locale; a text that is no number
// counts as 0. Texts are UTF-8 and trimmed.

#include <libxml/tree.h>

#include <string>
#include <vector>

#include "core/DateTime.h"
#include "simulation/Spectrum.h"

// Pulse-shaping parameters, in µs; the names are written with the Greek mu.
inline constexpr char AVARiseTimeParameter[] = "Rise Time (\u03bcs)";
inline constexpr char AVAFlatTopParameter[] = "Flat Top (\u03bcs)";

// Reads the file Spectrum.Name: counts of channels 0 to 8192 (further counts
// are dropped), the real and live times (s), the start and end of
// acquisition, and the pulse rise time (s) from the rise and flat-top times
// of the shaping, with the pile-up rejector on. A file that is missing, no
// XML or no AVA document sets Error without a message (the caller reports
// it), and the times, the pulse rise time and PUROn keep their values.
void ReadAVAFile(TSpectrum& Spectrum, double& RealTime, double& LiveTime, double& PulseRiseTime,
                 bool& PUROn, bool& Error);

// --- Document access ----------------------------------------------------------

// The parsed file when it is an AVA document, else null. The file is only
// ever read as a file (no URL, no network, no external entities), and the
// parser prints nothing.
void AVAGetDoc(const std::string& FileName, xmlDocPtr& Doc);
// The root element's local name is "mcadata" (its namespace is not compared).
bool AVACheckDoc(xmlDocPtr Doc);
// Frees the document only (null allowed) and sets Doc to null; the parser's
// global state is released once, at the end of the program.
void AVAReleaseDoc(xmlDocPtr& Doc);
// The namespace URI that the children read must carry: that of the
// document's root element. "" for null.
std::string AVANamespaceURI(xmlNodePtr Node);

// The first "spectrum" child of the root, or null.
xmlNodePtr AVASpectrumPtr(xmlDocPtr Doc);
// Child elements of that name in the AVA namespace.
xmlNodePtr AVAGetFirstChild(xmlNodePtr Node, const std::string& Name);
xmlNodePtr AVAGetNextChild(xmlNodePtr Node, const std::string& Name);
// The trimmed attribute; "" when missing.
std::string AVAGetProperty(xmlNodePtr Node, const std::string& Name);
// The element's concatenated text, trimmed and as it is.
std::string AVAGetContent(xmlNodePtr Node);
std::string AVAGetContentRaw(xmlNodePtr Node);
std::vector<double> AVAGetDoubleArray(xmlNodePtr Node);

// --- Text conversions -------------------------------------------------------

double AVAStrToFloat(const std::string& Text, double Default);
// Numbers separated by blanks, commas, semicolons, tabs, carriage returns or
// line feeds; empty parts are skipped, other parts that are no number give 0.
std::vector<double> AVAStrToFloatArray(const std::string& Text);
// A start text "Www Mmm d hh:mm:ss GMT+hhmm yyyy" (fields separated by
// blanks; "Jan" to "Dec") as the date-time of Greenwich; 0 when it does not
// convert.
TDateTime AVAStrToDateTime(const std::string& Text);
// The "value" of the first "parameter" child of the root whose "name" is
// Name (letter case included); Default when there is none.
double AVAGetParameter(xmlDocPtr Doc, const std::string& Name, double Default);
