#pragma once
// Import of a measured spectrum: the reader of each of the fifteen formats,
// what it fills besides the spectrum, and the setup change it reports; the
// dispatcher that puts the spectrum and its smoothed copy into the chart;
// the file commands of the import and of RUMP sample descriptions. The
// dispatcher works on the document's model objects and the chart; what the
// main window does around an import is injected.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "formats/spectra/SpectrumImportFile.h"
#include "simulation/Spectrum.h"

class QWidget;
class TElement;
class TSetup;
class TTarget;

namespace zorvik::gui {

class TDataPreferences;
class TRBSChart;

using ::NoSetupChange;
using ::NumSpectrumDataFormats;
using ::TSpectrumDataFormat;
using enum ::TSpectrumDataFormat;

// Bits of the setup-change value: real and live time changed; times read
// from a spectrum file.
inline constexpr int SetupChangeTimes = 8;
inline constexpr int SetupChangeTimesRead = 32;

// One import format: its menu item and the value of the setup-change
// message posted after it (the reader is formats/spectra/SpectrumImportFile's).
struct TSpectrumFormat {
  TSpectrumDataFormat Format;
  const char* Caption;  // menu item
  int SetupChange;      // NoSetupChange: none
};
// By format index.
extern const std::array<TSpectrumFormat, NumSpectrumDataFormats> SpectrumFormats;

// The items of File > Read spectrum data in menu order, with the preference
// they follow; RUMP RBS files are read from File > RUMP.
struct TSpectrumMenuItem {
  TSpectrumDataFormat Format;
  bool TDataPreferences::*Visible;
  const char* ToolButton;  // caption of its tool button; null: none
};
extern const std::array<TSpectrumMenuItem, 14> SpectrumMenuItems;

// Which menu items (by SpectrumMenuItems index) are visible: in mode 0 each
// follows its preference; in mode 1 (PIGE) they keep the visibility given.
std::array<bool, 14> SpectrumDataVisibility(const TDataPreferences& Preferences, int SimulationMode,
                                            const std::array<bool, 14>& Current);

// Smoothed := the running-median smoothing "(N-1)2N3Htwice" of Spectrum with
// N = SmoothWindowWidth - 1, created when null, named after Spectrum with
// "(Smoothed)" and with Spectrum's highest channel.
void CalculateSmoothedData(const TSpectrum* Spectrum, std::unique_ptr<TSpectrum>& Smoothed);

// The import into the document. Null model pointers mean the globals.
class TSpectrumImport {
 public:
  TSetup* Setup = nullptr;
  TElement* Projectile = nullptr;
  TTarget* Target = nullptr;
  TTarget* Foil = nullptr;
  TRBSChart* Chart = nullptr;
  QWidget* DialogParent = nullptr;

  // What the main window does around an import; each may be empty.
  std::function<void(bool)> SetDataSaved;
  std::function<bool()> AutoScaling;              // Plot > Auto scaling ticked
  std::function<void()> UpdateShowSpectrumItems;  // Show experimental / smoothed items
  std::function<void()> UpdateSpectrumForms;      // the open tool windows
  std::function<void()> ShowChi2;                 // the chi-square panel

  // Reads FileName in Format (ImportSpectrumFile); on success it replaces
  // the experimental series and its smoothed copy and posts the format's
  // setup change. A refused or cancelled read changes neither the model nor
  // the chart, posts nothing and gives false; a refused one shows one box
  // with its cause.
  // A spectrum without times (ASCII, say) that replaces one whose real and
  // live times were read from its file takes those times away (0: no
  // live-time correction), posts the times' change and says so; times the
  // user typed since stay.
  bool ReadDataFile(const std::string& FileName, int Format);
  // The open dialog with the format's filter, then ReadDataFile; false when
  // cancelled.
  bool OpenDataFile(int Format);

  // File > RUMP > Read / Write Sample Description File...: target and
  // absorber foil from or to a ".LCM" file chosen in a file dialog.
  void ReadRUMPSampleDescription();
  void WriteRUMPSampleDescription();

 private:
  TSetup& TheSetup() const;
  TElement& TheProjectile() const;
  void RemoveFileTimes(const std::string& FileName);

  // The real and live times the last spectrum file gave; none when its
  // format holds none.
  struct TFileTimes {
    double Real, Live;
  };
  std::optional<TFileTimes> FFileTimes;
};

inline constexpr char RUMPSampleDescriptionFilter[] =
    "RUMP sample description files (*.LCM)|*.LCM|All files (*.*)|*.*";

}  // namespace zorvik::gui
