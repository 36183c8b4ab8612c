#pragma once
// Whole data files: everything the user works on in one IDF document built
// from the template (setup, calculation settings, incident ion, target,
// foil, window, chosen cross-sections, measured and smoothed spectra, the
// simulated total, pile-up and per-element spectra or the gamma lines, the
// chi-square regions and the state of the chart), written to a file or a
// text, and read back from the program's own files and foreign IDF files.
//
// The process's current folder is never changed. File names inside a
// document are resolved against the folder of the data file, and the folder
// of the data file last read or saved is kept as the data folder, where a
// save with backup puts "backup.xzvk".

#include <libxml/tree.h>

#include <memory>
#include <string>

#include "core/Calc.h"
#include "core/Modes.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"
#include "simulation/PIGEList.h"
#include "simulation/Regions.h"
#include "simulation/Setup.h"
#include "simulation/Spectrum.h"
#include "simulation/SpectrumGraphic.h"

// The model and chart state that a whole data file carries. The writer
// reads the objects; the reader fills them (the model objects must exist;
// Regions may be null for both). Spectra: ExpSpectrum, ExpSmoothSpectrum,
// SimSpectrum and PileupSpectrum are replaced (created when null), element
// spectra are appended to Spectrum.
struct TIDFParameters {
  TSimulationMode SimulationMode = TSimulationMode::Particles;  // 0 particle spectra, 1 gamma lines
  TSetup* Setup = nullptr;
  TCalc* Calc = nullptr;
  TElement* Projectile = nullptr;
  TTarget* Target = nullptr;
  TTarget* Foil = nullptr;
  TTarget* Window = nullptr;
  TListOfCrSecs* ListOfCrSecs = nullptr;
  TListOfSpectra* Spectra = nullptr;
  TPIGEList* PIGEList = nullptr;
  double XMin = 0, XMax = 1000;
  bool XLog = false;
  double YMin = 0, YMax = 1000;
  bool YLog = false;
  TSpectrumGraphic* Graphic = nullptr;
  bool AutoScaling = false;
  bool LegendOutside = false;
  bool ElementSpectra = false;
  bool IsotopeSpectra = false;
  std::string SmoothingMethod;
  int SmoothingWindow = 0;
  TRegions* Regions = nullptr;
};

// Points the model objects of the parameters at the program's global model
// (setup, calculation settings, incident ion, target, foil, window, loaded
// cross-sections, gamma lines, regions); spectra and chart stay the caller's.
void PointAtGlobalModel(TIDFParameters& P);

// Every object of the parameters, owned, with the parameters pointing at
// them (a target, a foil and a window of their kinds, no spectra): the
// default objects of a partial file and the temporaries of its readers.
// Needs the element table, since a setup's detector layer is silicon.
struct TIDFObjects {
  TSetup Setup;
  TCalc Calc;
  TElement Projectile;
  TTarget Target{ttTarget};
  TTarget Foil{ttFoil};
  TTarget Window{ttWindow};
  TListOfCrSecs ListOfCrSecs;
  TListOfSpectra Spectra;
  TPIGEList PIGEList;
  TSpectrumGraphic Graphic;
  TRegions Regions;
  TIDFParameters P;

  TIDFObjects();
  TIDFObjects(const TIDFObjects&) = delete;
  TIDFObjects& operator=(const TIDFObjects&) = delete;
};

// The folder ("" for the process's current folder) of the data file last
// read or saved, with "/" at the end.
std::string IDFDataFolder();
void SetIDFDataFolder(const std::string& Folder);

// The template, or null after the error "Unable to read template file".
xmlDocPtr ReadIDFTemplate(const std::string& TemplateFileName);

// Builds the document; false only when the template cannot be read (Doc is
// then null).
bool WriteIDFToDoc(xmlDocPtr& Doc, const std::string& TemplateFileName, const std::string& FileName,
                   const TIDFParameters& P);
// With Backup, an existing file is first copied to "backup.xzvk" in the
// data folder (a failed copy is ignored). The document replaces the file in
// one step: a failed save (no space, no permission, an interrupted write)
// leaves the previous file as it was and gives false; nothing is reported
// here. A successful save makes the file's folder the data folder.
bool WriteIDFToFile(const std::string& TemplateFileName, const std::string& FileName,
                    const TIDFParameters& P, bool Backup);
// The document as text, "" when no document was built.
bool WriteIDFToMemory(const std::string& TemplateFileName, std::string& Text,
                      const TIDFParameters& P);

// False, with the read-file error and nothing touched, for a document that
// is no IDF. A foreign file with several spectra asks the chooser (the first
// is taken headless); a cancelled choice reads no model. Missing
// cross-section files are reported as a warning; the read still gives true.
bool ReadIDFFromDoc(xmlDocPtr Doc, const std::string& FileName, TIDFParameters& P);
// The model and one spectrum from a data, smoothed-data or simulation
// element, with its style; false for a null document or element, or when
// cross-section files the document names are missing. The channel mode of
// a foreign spectrum ("middle", "right") lowers every calibration offset.
bool ReadIDFFromDocSingle(xmlDocPtr Doc, xmlNodePtr Element, const std::string& FileName,
                          TIDFParameters& P, std::unique_ptr<TSpectrum>& SingleSpectrum, int& Color,
                          int& Symbol, bool& SymbolVisible, bool& Active);
// The file's folder becomes the data folder before reading.
bool ReadIDFFromFile(const std::string& FileName, TIDFParameters& P);
bool ReadIDFFromMemory(const std::string& Text, TIDFParameters& P);
