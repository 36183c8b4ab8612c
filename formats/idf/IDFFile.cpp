/*
 * Saves the whole working state as one IDF document and restores it again. Writing starts from a
 * template, fills its sample and spectrum elements from the objects TIDFParameters points at, and
 * hands the document on to a file or a string. Reading from a file or string goes through
 * ReadIDFFromDoc, which snapshots the setup, lets ReadIDFFromDocBody pick the elements and fill
 * the model through ReadIDFFromDocSingle, then puts refused values back. The data folder is
 * process-wide state behind a mutex, updated by file reads and successful file saves.
 */
#include "formats/idf/IDFFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/Calc.h"
#include "core/Constants.h"
#include "core/FileUtils.h"
#include "core/MessageDlgX.h"
#include "core/ProgVer.h"
#include "core/StringUtils.h"
#include "formats/MultipleSelect.h"
#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFCalc.h"
#include "formats/idf/IDFCrossSections.h"
#include "formats/idf/IDFGraphics.h"
#include "formats/idf/IDFNodes.h"
#include "formats/idf/IDFQuantities.h"
#include "formats/idf/IDFSections.h"
#include "formats/idf/IDFSetup.h"
#include "formats/idf/IDFSpectrum.h"
#include "formats/idf/IDFTarget.h"
#include "formats/spectra/SpectrumValues.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"
#include "platform/ProgramIdentity.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/ValidateSetup.h"

namespace {

constexpr char kCRLF[] = "\r\n";

// The folder of the data file last read or saved; the lock guards it.
std::mutex DataFolderLock;
// Either empty or ending in "/", since SetIDFDataFolder normalises what it stores; callers can
// therefore append a file name directly.
std::string DataFolder;

// Keeps the closing slash so that a name can be appended: "runs/a.xzvk" gives "runs/", while a
// bare "a.xzvk" gives "", the process's current folder.
std::string FolderOf(const std::string& FileName) {
  const std::filesystem::path folder = std::filesystem::path(FileName).parent_path();
  return folder.empty() ? std::string() : folder.string() + "/";
}

// Returns a reference, so the name used for a null spectrum has to be static; a local string would
// be gone when the caller reads it.
const std::string& NameOf(const std::unique_ptr<TSpectrum>& Spectrum) {
  static const std::string kNone;
  return Spectrum ? Spectrum->Name : kNone;
}

// Entry k (from 0) of an element array of the spectrum graphics; the
// default of a reset graphics when the array is shorter.
template <class T>
T EntryOr(const std::vector<T>& Values, std::size_t k, T Default) {
  return k < Values.size() ? Values[k] : Default;
}

// Calibration offsets lowered by Shift channels of their own gain: the
// default one and those of all 101 elements.
void ShiftCalibration(TCalibration& Calibration, double Shift) {
  // Energy is gain times channel plus offset, so moving the channel origin by Shift changes only
  // the offset. With gain 2, offset 10 and Shift 0.5 the offset becomes 10 - 0.5 * 2 = 9; the gain
  // stays 2.
  if (Shift == 0) return;
  // The new element offsets are computed from the untouched calibration first. Computing them
  // after Setb would lower elements that follow the default a second time.
  std::array<double, MaxCalibrationZ + 1> offsets{};
  for (int Z = 0; Z <= MaxCalibrationZ; ++Z) {
    const TCalibrationData& e = Calibration.ElementCalibration[Z];
    offsets[Z] = e.b - Shift * e.a;
  }
  // The default's setter also moves the elements that carry the default.
  Calibration.Setb(Calibration.Getb() - Shift * Calibration.Geta());
  // Writes the prepared offsets over whatever Setb did to the elements, so each one ends up
  // lowered by its own gain exactly once.
  for (int Z = 0; Z <= MaxCalibrationZ; ++Z) Calibration.ElementCalibration[Z].b = offsets[Z];
}

// Without a dialog object the warning is dropped; the caller still learns of the missing files
// from the result of IDFGetCrossSections.
void ShowMissingCrossSections(const std::string& Missing) {
  if (MessageDlgX)
    MessageDlgX->ShowWarning(
        "Missing cross-section data files",
        std::string("The following cross-section data files could not be found:") + kCRLF +
            Missing);
}

// The graphics style of a pile-up or per-element spectrum; a spectrum without
// a graphics group keeps its name.
void ReadStyle(xmlDocPtr Doc, xmlNodePtr Node, std::string& Name, int& Color, int& Symbol,
               bool& SymbolVisible, bool& Active) {
  IDFGetGraphics(ZORVIKGraphicsPtr(Doc, Node), Name, Color, Symbol, SymbolVisible, Active);
}

}  // namespace

// P holds addresses of this object's own members, so it is valid only as long as the object lives.
// This is also why copying is deleted: a copied P would still point into the source object.
TIDFObjects::TIDFObjects() {
  P.Setup = &Setup;
  P.Calc = &Calc;
  P.Projectile = &Projectile;
  P.Target = &Target;
  P.Foil = &Foil;
  P.Window = &Window;
  P.ListOfCrSecs = &ListOfCrSecs;
  P.Spectra = &Spectra;
  P.PIGEList = &PIGEList;
  P.Graphic = &Graphic;
  P.Regions = &Regions;
}

// The unqualified names on the right are the global pointers. Their present values are copied, so
// a global that is pointed at another object later is not followed by P.
void PointAtGlobalModel(TIDFParameters& P) {
  P.Setup = Setup;
  P.Calc = Calc;
  P.Projectile = Projectile;
  P.Target = Target;
  P.Foil = Foil;
  P.Window = Window;
  P.ListOfCrSecs = ListOfCrSecs;
  P.PIGEList = PIGEList;
  P.Regions = Regions;
}

// Returns a copy made under the lock, so the caller's string cannot change when another thread
// sets the folder.
std::string IDFDataFolder() {
  const std::lock_guard<std::mutex> lock(DataFolderLock);
  return DataFolder;
}

void SetIDFDataFolder(const std::string& Folder) {
  std::string folder = Folder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const std::lock_guard<std::mutex> lock(DataFolderLock);
  DataFolder = std::move(folder);
}

// On success the caller owns the document and has to release it with IDFReleaseDoc.
xmlDocPtr ReadIDFTemplate(const std::string& TemplateFileName) {
  xmlDocPtr doc = nullptr;
  IDFGetDocFromFile(TemplateFileName, doc);
  if (!doc && MessageDlgX)
    MessageDlgX->ShowError(
        "Unable to read template file",
        ConcatWords("Unable to read the template file", TemplateFileName, ".") + kCRLF +
            "This is not a valid IBA data format (IDF) file or the file could not be found.");
  return doc;
}

// Whatever Doc pointed at is overwritten without being released, so pass a pointer that owns
// nothing. The caller owns the new document. Model objects that are null are skipped, while
// missing spectra, graphics or gamma lines are replaced by empty or default ones.
bool WriteIDFToDoc(xmlDocPtr& Doc, const std::string& TemplateFileName, const std::string& FileName,
                   const TIDFParameters& P) {
  Doc = ReadIDFTemplate(TemplateFileName);
  if (!Doc) return false;
  ZORVIKEnforceNS(Doc);
  const bool particles = P.SimulationMode == TSimulationMode::Particles;
  const bool lines = P.SimulationMode == TSimulationMode::GammaLines;
  static const TSpectrumGraphic kDefaultGraphic;
  const TSpectrumGraphic& G = P.Graphic ? *P.Graphic : kDefaultGraphic;
  TListOfSpectra noSpectra;
  const TListOfSpectra& S = P.Spectra ? *P.Spectra : noSpectra;

  xmlNodePtr sample = IDFSamplePtr(Doc, 1);
  xmlNodePtr spectrum = IDFSpectrumPtr(Doc, 1);
  xmlNodePtr data = IDFDataPtr(Doc, spectrum);
  xmlNodePtr smoothed = IDFSmoothedDataPtr(Doc, spectrum);

  IDFWriteVersion(Doc, ProgramVersion(zorvik::platform::ExecutablePath()), XZVKFormatVersion);
  IDFWriteFileName(Doc, FileName);
  if (P.Setup) IDFWriteSetup(Doc, spectrum, FileName, *P.Setup);
  if (P.Calc) IDFWriteCalc(Doc, spectrum, *P.Calc);
  if (P.Projectile) IDFWriteProjectile(Doc, spectrum, *P.Projectile);
  if (P.Target) IDFWriteTarget(Doc, sample, FileName, *P.Target);
  if (P.Foil) IDFWriteFoil(Doc, spectrum, FileName, *P.Foil);
  if (P.Window) IDFWriteWindow(Doc, spectrum, FileName, *P.Window);
  if (particles) {
    IDFWriteSpectrum(Doc, data, S.ExpSpectrum.get(), "");
    IDFWriteAcquisition(Doc, spectrum, S.ExpSpectrum.get());
    IDFWriteSpectrum(Doc, smoothed, S.ExpSmoothSpectrum.get(), "");
    IDFWriteSmoothingParameter(smoothed, P.SmoothingMethod, P.SmoothingWindow);
  } else if (lines) {
    // In gamma line mode there is no measured particle spectrum, so the template's data element is
    // removed. The pointer is cleared because the node it named no longer exists.
    DeleteNode(data);
    data = nullptr;
  }
  IDFWriteGraphicsParameter(ZORVIKGraphicsPtr(Doc, smoothed), NameOf(S.ExpSmoothSpectrum),
                            G.SmoothColor, G.SmoothSymbol, G.SmoothSymbolVisible, G.SmoothActive);

  xmlNodePtr simulations = IDFSimulationsPtr(Doc, spectrum);
  // The total gets its own simulation element, which also carries the chi-square and the
  // cross-section choices; the reader passes this same element to ReadIDFFromDocSingle to get them
  // back.
  xmlNodePtr total = IDFCreateSimulation(simulations);
  if (particles) {
    IDFWriteSpectrum(Doc, total, S.SimSpectrum.get(), "total");
  } else if (lines) {
    static const TPIGEList kNoLines;
    IDFWriteLines(Doc, total, P.PIGEList ? *P.PIGEList : kNoLines, "total");
  }
  IDFWriteGraphicsParameter(ZORVIKGraphicsPtr(Doc, total), NameOf(S.SimSpectrum), G.SimColor,
                            G.SimSymbol, G.SimSymbolVisible, G.SimActive);
  IDFWriteChi2(total, P.Regions);
  IDFWriteTechnique(Doc, spectrum, P.SimulationMode);
  // Cross-sections go under the total only; the pile-up and element simulations below carry just a
  // spectrum and its style.
  if (P.ListOfCrSecs) IDFWriteCrossSections(Doc, total, *P.ListOfCrSecs);

  if (particles) {
    xmlNodePtr pileup = IDFCreateSimulation(simulations);
    IDFWriteSpectrum(Doc, pileup, S.PileupSpectrum.get(), "pileup");
    IDFWriteGraphicsParameter(ZORVIKGraphicsPtr(Doc, pileup), NameOf(S.PileupSpectrum),
                              G.PileupColor, G.PileupSymbol, G.PileupSymbolVisible, G.PileupActive);
    // The element arrays may be shorter than the list of element spectra:
    // missing entries take the defaults of a reset graphics.
    for (std::size_t k = 0; k < S.Spectrum.size(); ++k) {
      xmlNodePtr element = IDFCreateSimulation(simulations);
      IDFWriteSpectrum(Doc, element, S.Spectrum[k].get(), "partialelement");
      IDFWriteGraphicsParameter(ZORVIKGraphicsPtr(Doc, element), NameOf(S.Spectrum[k]),
                                EntryOr(G.ElementColor, k, 0), EntryOr(G.ElementSymbol, k, 0),
                                EntryOr<bool>(G.ElementSymbolVisible, k, false),
                                EntryOr<bool>(G.ElementActive, k, true));
    }
  }
  IDFWriteGraphics(spectrum, NameOf(S.ExpSpectrum), NameOf(S.SimSpectrum), G.ExpColor, G.ExpSymbol,
                   G.ExpSymbolVisible, G.ExpActive, G.SimColor, G.SimSymbol, G.SimSymbolVisible,
                   G.SimActive, P.LegendOutside);
  IDFWriteScaling(spectrum, P.XMin, P.XMax, P.XLog, P.YMin, P.YMax, P.YLog, P.AutoScaling);
  if (particles) IDFWriteSubSpectra(spectrum, P.ElementSpectra, P.IsotopeSpectra);
  return true;
}

bool WriteIDFToFile(const std::string& TemplateFileName, const std::string& FileName,
                    const TIDFParameters& P, bool Backup) {
  // The copy must be made before the save replaces the file. It goes to the data folder as it
  // stands now, because the folder changes only after a successful save: if the last file was in
  // "/a/", saving over "/b/y.xzvk" puts the old y.xzvk into "/a/backup.xzvk".
  if (Backup && std::filesystem::is_regular_file(FileName)) {
    // Best effort: a failed copy does not stop the save.
    CopyFile(FileName, IDFDataFolder() + "backup.xzvk");
  }
  xmlDocPtr doc = nullptr;
  bool result = WriteIDFToDoc(doc, TemplateFileName, FileName, P);
  if (result) result = IDFSaveDocToFile(doc, FileName);
  // Runs after success and failure alike, so a failed save does not leak the document.
  IDFReleaseDoc(doc);
  if (result) SetIDFDataFolder(FolderOf(FileName));
  return result;
}

bool WriteIDFToMemory(const std::string& TemplateFileName, std::string& Text,
                      const TIDFParameters& P) {
  xmlDocPtr doc = nullptr;
  // There is no file behind the text, so the file name is empty and the data folder is left alone.
  const bool result = WriteIDFToDoc(doc, TemplateFileName, "", P);
  IDFGetMemoryFromDoc(doc, Text);
  IDFReleaseDoc(doc);
  return result;
}

// Setup, Calc, Projectile, Target, Foil and Window are dereferenced unchecked and must exist;
// ListOfCrSecs and PIGEList may be null and are then skipped. A null Element returns before
// anything is changed, which ReadIDFFromDocBody relies on when no spectrum was found or chosen.
bool ReadIDFFromDocSingle(xmlDocPtr Doc, xmlNodePtr Element, const std::string& FileName,
                          TIDFParameters& P, std::unique_ptr<TSpectrum>& SingleSpectrum, int& Color,
                          int& Symbol, bool& SymbolVisible, bool& Active) {
  if (!Doc || !Element) return false;
  bool result = true;
  // Element may be a data or a simulation element, and the enclosing spectrum is looked up
  // differently for each, so the second lookup runs only when the first finds nothing.
  xmlNodePtr spectrum = IDFSpectrumPtrForData(Element);
  if (!spectrum) spectrum = IDFSpectrumPtrForSimulation(Element);
  xmlNodePtr sample = IDFSamplePtrForSpectrum(spectrum);
  xmlNodePtr graphics = ZORVIKGraphicsPtr(Doc, Element);

  // The technique is read first because the simulation mode decides below whether counts or gamma
  // lines are read, and which cross-sections are looked for.
  IDFGetTechnique(Doc, spectrum, P.SimulationMode);
  IDFGetSetup(Doc, FileName, Element, *P.Setup);
  IDFGetCalc(Doc, Element, *P.Calc);
  IDFGetProjectile(Doc, Element, *P.Projectile);
  IDFGetTarget(Doc, sample, *P.Target, FileName);
  IDFGetFoil(Doc, Element, *P.Foil, FileName);
  IDFGetWindow(Doc, Element, *P.Window, FileName);

  // Needed in gamma line mode too, although no counts are read then: the graphics step below
  // writes into the spectrum's Name.
  if (!SingleSpectrum) SingleSpectrum = std::make_unique<TSpectrum>();
  // A channel mode that is none of the three words shifts nothing.
  int channelMode = ChannelMode_Left;
  if (P.SimulationMode == TSimulationMode::Particles) {
    IDFGetSpectrum(Doc, Element, FileName, *SingleSpectrum, channelMode);
    IDFGetAcquisition(Doc, spectrum, *SingleSpectrum);
  } else if (P.SimulationMode == TSimulationMode::GammaLines && P.PIGEList) {
    IDFGetLines(Doc, Element, *P.PIGEList);
  }
  const double shift = channelMode == ChannelMode_Middle  ? 0.5
                       : channelMode == ChannelMode_Right ? 1.0
                                                          : 0.0;
  // Has to follow both IDFGetSetup, which supplies the calibration, and IDFGetSpectrum, which
  // supplies the channel mode.
  ShiftCalibration(P.Setup->Calibration, shift);

  // The list is rebuilt from the projectile, target, scattering angle and isotope setting, so
  // these must have been read before. Missing files turn the result to false but do not stop the
  // read; an exception leaves the result as it was.
  if (P.ListOfCrSecs) {
    try {
      std::string missing;
      if (!IDFGetCrossSections(Doc, FileName, Element, *P.Projectile, *P.Target, *P.Setup, *P.Calc,
                               P.SimulationMode, *P.ListOfCrSecs, missing)) {
        result = false;
        ShowMissingCrossSections(missing);
      }
    } catch (const std::exception&) {
      // The rest of the file is read regardless.
    }
  }
  IDFGetGraphics(graphics, SingleSpectrum->Name, Color, Symbol, SymbolVisible, Active);
  IDFGetLegendOutsideOfChart(spectrum, P.LegendOutside);
  IDFGetScaling(spectrum, P.XMin, P.XMax, P.XLog, P.YMin, P.YMax, P.YLog, P.AutoScaling);
  IDFGetSubSpectra(spectrum, P.ElementSpectra, P.IsotopeSpectra);
  return result;
}

namespace {

bool ReadIDFFromDocBody(xmlDocPtr Doc, const std::string& FileName, TIDFParameters& P);

// The values read that fail their check, replaced by the reset setup's
// value, and counts that no measurement gives, left out (0), each recorded.
// Values the read changed (a file that names none keeps what was there) and
// that fail their check go back to what they were before the read.
void RefuseImpossibleValues(TIDFParameters& P, const TSetup* Before, TIDFRefusedValues& Record) {
  using V = TValidateSetup;
  // Without a snapshot there is nothing to go back to, so the setup checks are skipped and only
  // the spectra are looked at.
  if (P.Setup && Before) {
    TSetup& s = *P.Setup;
    const TSetup& b = *Before;
    // The energy and scattering angle checks depend on the ion; without a projectile they are made
    // for Z = 2.
    const int Z = P.Projectile ? P.Projectile->Z : 2;
    // NaN never equals itself, so an unchanged NaN would otherwise pass for a value the file had
    // changed.
    const auto same = [](double x, double y) {
      return x == y || (std::isnan(x) && std::isnan(y));
    };
    // Acts only on a value that is both invalid and different from the snapshot. Now and Was are
    // compared in internal units, while Shown and ShownUsed go into the record, so angles are
    // compared in radians and reported in degrees. Put runs last and does the actual restoring.
    const auto refuse = [&](bool Valid, double Now, double Was, const char* Element,
                            double Shown, double ShownUsed, const char* Unit, auto&& Put) {
      if (Valid || same(Now, Was)) return;
      Record.Add(Element, ConcatWords(FloatToStrGeneral(Shown), Unit),
                 ConcatWords(FloatToStrGeneral(ShownUsed), Unit));
      Put();
    };
    refuse(V::IsValidE0(s.E0, Z), s.E0, b.E0, "beam/beamenergy", s.E0, b.E0, "keV",
           [&] { s.E0 = b.E0; });
    refuse(V::IsValidEnergyPerChannel(s.Calibration.Geta()), s.Calibration.Geta(),
           b.Calibration.Geta(), "calibrationparameter", s.Calibration.Geta(),
           b.Calibration.Geta(), "keV/channel", [&] { s.Calibration.Seta(b.Calibration.Geta()); });
    refuse(V::IsValidAlpha(s.Alpha()), s.Alpha(), b.Alpha(), "geometry/incidenceangle",
           s.Alpha() * kRadToDeg, b.Alpha() * kRadToDeg, "degree", [&] { s.SetAlpha(b.Alpha()); });
    refuse(V::IsValidBeta(s.Beta()), s.Beta(), b.Beta(), "geometry/exitangle",
           s.Beta() * kRadToDeg, b.Beta() * kRadToDeg, "degree", [&] { s.SetBeta(b.Beta()); });
    refuse(V::IsValidTheta(Z, s.Theta()), s.Theta(), b.Theta(), "geometry/scatteringangle",
           s.Theta() * kRadToDeg, b.Theta() * kRadToDeg, "degree", [&] { s.SetTheta(b.Theta()); });
    refuse(V::IsValidNdO(s.NdO), s.NdO, b.NdO, "beam/beamfluence", s.NdO, b.NdO, "particles*sr",
           [&] { s.NdO = b.NdO; });
    refuse(V::IsValidRealTime(false, s.TReal), s.TReal, b.TReal, "log/realtime", s.TReal,
           b.TReal, "s", [&] { s.TReal = b.TReal; });
    refuse(V::IsValidLiveTime(false, s.TLive), s.TLive, b.TLive, "log/livetime", s.TLive,
           b.TLive, "s", [&] { s.TLive = b.TLive; });
    // Checked after the single times because it compares the two as they stand after any
    // restoring. A change in either one is enough to trigger it. The live time is then set to the
    // real time, which means no dead time: with a real time of 100 s the live time becomes 100 s.
    if (s.TReal > 0 && s.TLive > 0 && !V::IsValidDeadTime(true, s.TReal, s.TLive) &&
        !(same(s.TReal, b.TReal) && same(s.TLive, b.TLive))) {
      Record.Add("log/livetime", ConcatWords(FloatToStrGeneral(s.TLive), "s"),
                 ConcatWords(FloatToStrGeneral(s.TReal), "s, the real time"));
      s.TLive = s.TReal;
    }
  }
  if (P.Spectra)
    for (TSpectrum* spectrum : {P.Spectra->ExpSpectrum.get(), P.Spectra->SimSpectrum.get()}) {
      if (!spectrum) continue;
      // Each pass zeroes the channel just found and searches again, until the search gives a
      // negative index. The loop ends only because a count of 0 is accepted as possible. The old
      // count is recorded before it is overwritten.
      for (int i = FirstImpossibleChannel(*spectrum); i >= 0; i = FirstImpossibleChannel(*spectrum)) {
        Record.Add(ConcatWords("channel", std::to_string(i), "of", spectrum->Name),
                   ImpossibleCount(spectrum->Get_Data(i)), "0");
        spectrum->Set_Data(i, 0);
      }
    }
}

}  // namespace

bool ReadIDFFromDoc(xmlDocPtr Doc, const std::string& FileName, TIDFParameters& P) {
  // A caller's record (the spectrum import) reports itself; otherwise one
  // warning after the read lists every refused value and what was used.
  std::optional<TIDFRefusedValues> own;
  // Only one record is in use at a time: an own one is made just when the caller has none. The
  // check below dereferences Current(), so it must not be null from here on.
  if (!TIDFRefusedValues::Current()) own.emplace();
  // Taken before the read changes the setup; RefuseImpossibleValues needs it to tell which values
  // the file changed and what to restore.
  std::optional<TSetup> before;
  if (P.Setup) before.emplace(P.Setup);
  const bool result = ReadIDFFromDocBody(Doc, FileName, P);
  // A false result means the document was no IDF and nothing was read, so there is nothing to
  // check.
  if (result)
    RefuseImpossibleValues(P, before ? &*before : nullptr, *TIDFRefusedValues::Current());
  if (own && !own->Empty() && MessageDlgX)
    MessageDlgX->ShowWarning(
        "Values not read",
        ConcatWords("These values of file", FileName.empty() ? "(memory)" : FileName,
                    "are not valid; the values named after them have been used:") +
            "\r\n" + own->Lines());
  return result;
}

namespace {

// Gives false only for a document that is no IDF. The results of ReadIDFFromDocSingle are ignored
// on purpose of the flow: missing cross-section files or an absent spectrum still count as a
// successful read.
bool ReadIDFFromDocBody(xmlDocPtr Doc, const std::string& FileName, TIDFParameters& P) {
  if (IDFFileType(Doc) == IDFDocument_None) {
    if (MessageDlgX)
      MessageDlgX->ShowReadFileError(
          FileName, "The file does not exist, or it is not a valid IBA data format (IDF) file.");
    return false;
  }
  P.LegendOutside = true;
  TSpectrumGraphic scratchGraphic;
  TSpectrumGraphic& G = P.Graphic ? *P.Graphic : scratchGraphic;
  TListOfSpectra scratchSpectra;
  TListOfSpectra& S = P.Spectra ? *P.Spectra : scratchSpectra;
  xmlNodePtr measured = nullptr, smoothed = nullptr, total = nullptr;

  TNodeNames names;
  IDFGetNamesOfSpectra(Doc, names);
  // In a foreign file only one spectrum is taken, as the measured one: a single spectrum without
  // asking, otherwise the chosen one. A cancelled choice gives index -1, leaves measured null, and
  // the read below then does nothing.
  if (IDFFileType(Doc) == IDFDocument_Foreign) {
    if (names.size() == 1) {
      measured = names[0].Node;
    } else if (names.size() > 1) {
      std::unique_ptr<TMultipleSelectForm> form = CreateMultipleSelectForm();
      form->SetFileText(FileName);
      form->SetMultipleItemText("spectra");
      for (const TNodeName& n : names) form->AddItem(n.Name);
      const int index = form->ShowModal() == TMultipleSelectForm::mrOK ? form->ItemIndex() : -1;
      if (index >= 0 && index < static_cast<int>(names.size()))
        measured = names[static_cast<std::size_t>(index)].Node;
    }
  } else {
    // The tests for null make the first element of each kind win; later ones of the same kind are
    // passed over.
    for (const TNodeName& n : names) {
      const std::string element = IDFGetName(n.Node);
      if (!measured && element == "data") measured = n.Node;
      if (!smoothed && element == "smootheddata") smoothed = n.Node;
      if (!total && IDFIsSimulationTotal(n.Node)) total = n.Node;
    }
  }

  // Returns at once when measured is null, as in a gamma line file, whose data element the writer
  // removes; the model then comes from the total below.
  ReadIDFFromDocSingle(Doc, measured, FileName, P, S.ExpSpectrum, G.ExpColor, G.ExpSymbol,
                       G.ExpSymbolVisible, G.ExpActive);
  if (smoothed) {
    // The channel mode is read but not used here or for the simulated spectra below, since the
    // calibration shift belongs to ReadIDFFromDocSingle.
    int mode = ChannelMode_Left;
    IDFGetSpectrum(Doc, smoothed, FileName, S.ExpSmoothSpectrum, mode);
    IDFGetSmoothingParameter(smoothed, P.SmoothingMethod, P.SmoothingWindow);
    ReadStyle(Doc, smoothed, S.ExpSmoothSpectrum->Name, G.SmoothColor, G.SmoothSymbol,
              G.SmoothSymbolVisible, G.SmoothActive);
  }
  // Reads the model into the same objects a second time, now from the total, so what the total
  // supplies comes last. The cross-section choices are stored there by the writer.
  if (total) {
    ReadIDFFromDocSingle(Doc, total, FileName, P, S.SimSpectrum, G.SimColor, G.SimSymbol,
                         G.SimSymbolVisible, G.SimActive);
    IDFGetChi2(total, P.Regions);
  }
  for (const TNodeName& n : names) {
    if (!IDFIsSimulationPileup(n.Node)) continue;
    int mode = ChannelMode_Left;
    IDFGetSpectrum(Doc, n.Node, FileName, S.PileupSpectrum, mode);
    ReadStyle(Doc, n.Node, S.PileupSpectrum->Name, G.PileupColor, G.PileupSymbol,
              G.PileupSymbolVisible, G.PileupActive);
    // Comes after ReadStyle, which also receives the name, so that a name stored with the
    // simulation has the last word.
    IDFGetNameOfPartialElement(n.Node, S.PileupSpectrum->Name);
  }
  for (const TNodeName& n : names) {
    if (!IDFIsSimulationPartial(n.Node)) continue;
    // AddSpectrum appends to the list, so reading into a list that already has element spectra
    // keeps those and adds the new ones behind them.
    TSpectrum* spectrum = S.AddSpectrum(nullptr);
    int mode = ChannelMode_Left;
    IDFGetSpectrum(Doc, n.Node, FileName, *spectrum, mode);
    IDFGetNameOfPartialElement(n.Node, spectrum->Name);
    std::string symbol;
    int mass = 0;
    // Z and the isotope index are worked out from the name alone, as a symbol and a mass number.
    // Without the element table both keep the values they had.
    ParseIsotope(spectrum->Name, symbol, mass);
    if (ListOfElements) {
      spectrum->Z = ListOfElements->ElementZ(symbol);
      spectrum->iso = ListOfElements->IsotopeIso(spectrum->Z, mass);
    }
  }
  return true;
}

}  // namespace

bool ReadIDFFromFile(const std::string& FileName, TIDFParameters& P) {
  // A file that exists but cannot be read is reported with the system's
  // reason (permissions, a folder), not as a file that is not there.
  std::error_code ec;
  if (std::filesystem::exists(FileName, ec)) {
    const int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    // Opening a folder read-only succeeds on POSIX systems, so folders need a test of their own.
    // The errno is taken right after the failed open, before another call can change it.
    const int err = fd < 0 ? errno : std::filesystem::is_directory(FileName, ec) ? EISDIR : 0;
    if (fd >= 0) ::close(fd);
    if (err != 0) {
      if (MessageDlgX) MessageDlgX->ShowReadFileError(FileName, std::strerror(err));
      return false;
    }
  }
  // Set only after the probe above, so an unreadable file leaves the old data folder in place. A
  // file that does not exist gets this far and is reported by ReadIDFFromDoc.
  SetIDFDataFolder(FolderOf(FileName));
  xmlDocPtr doc = nullptr;
  IDFGetDocFromFile(FileName, doc);
  const bool result = ReadIDFFromDoc(doc, FileName, P);
  IDFReleaseDoc(doc);
  return result;
}

bool ReadIDFFromMemory(const std::string& Text, TIDFParameters& P) {
  xmlDocPtr doc = nullptr;
  IDFGetDocFromMemory(Text, doc);
  // The empty name makes the warning about refused values say "(memory)"; the data folder stays as
  // it was.
  const bool result = ReadIDFFromDoc(doc, "", P);
  IDFReleaseDoc(doc);
  return result;
}
