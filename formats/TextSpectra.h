#pragma once
// Readers of measured spectra stored as text by other programs. A reader
// takes the file name from Spectrum.Name, stores the counts through the
// spectrum's channel setters (channels 0 to 8192; further data are dropped
// with the too-many-points warning) and reports its own problems through
// MessageDlgX. Error is true only when the file could not be read.

#include "simulation/Spectrum.h"

// Two columns, channel and counts; lines before the first numeric line are
// skipped and the first line that is not numeric ends the data. A file
// without useful data gives the "No useful spectrum data" warning, which is
// no error.
void ReadASCIIFile(TSpectrum& Spectrum, bool& Error);
