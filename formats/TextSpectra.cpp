/*
 * Loads a two-column text spectrum by reading it into scratch arrays, trimming these to the points
 * read and handing both to the spectrum in one call.
 */
#include "formats/TextSpectra.h"

#include <string>
#include <vector>

#include "core/FileUtils.h"
#include "core/MessageDlgX.h"
#include "core/StringUtils.h"

void ReadASCIIFile(TSpectrum& Spectrum, bool& Error) {
  std::vector<double> x(MaxSpectrumChannel + 1, 0.0), y(MaxSpectrumChannel + 1, 0.0);
  int n = 0;
  Error = !ReadASCIIFileXY(Spectrum.Name, x, y, n);
  if (Error) return;
  // Without the cut, the unused zeros would reach PutArray as extra points at channel 0.
  x.resize(static_cast<std::size_t>(n));
  y.resize(static_cast<std::size_t>(n));
  Spectrum.PutArray(x, y);
  if (Spectrum.HighChannel() <= 0 && MessageDlgX)
    MessageDlgX->ShowWarning(
        "No useful spectrum data",
        ConcatWords("File", Spectrum.Name, "does not contain useful spectrum data.") + "\r\n" +
            ConcatWords("The number of succefully read channels is",
                        std::to_string(Spectrum.HighChannel()), "."));
}
