#pragma once
// Partial data files: a layer, target, foil, window, setup with its incident
// ion, or calculation settings, each a complete whole data file in which
// only that part comes from the caller and every other part is a new
// default object. Reading takes the whole document into temporary objects
// and hands back only the part asked for, so each reader also takes its part
// out of a whole data file or any other IDF file. Further readers take the
// detector sensitivity and the measured spectrum with its times out of a
// data file.
//
// Writers never back up and never change a folder; a file is replaced in
// one step, so a failed save leaves the previous one intact. File and text
// readers give false without a message for input that is no IDF document
// and leave the caller's object untouched.

#include <libxml/tree.h>

#include <string>

#include "core/Calc.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Layer.h"
#include "physics/transport/Target.h"
#include "simulation/Setup.h"
#include "simulation/Spectrum.h"

// A null layer writes a new default layer.
bool WriteIDFLayerToDoc(xmlDocPtr& Doc, const std::string& TemplateFileName,
                        const std::string& FileName, const TLayer* Layer);
bool WriteIDFLayerToFile(const std::string& TemplateFileName, const std::string& FileName,
                         const TLayer* Layer);
bool WriteIDFLayerToMemory(const std::string& TemplateFileName, std::string& Text,
                           const TLayer* Layer);
// The first layer of the document's target; a target without layers gives
// the reset layer and true.
bool ReadIDFLayerFromDoc(xmlDocPtr Doc, const std::string& FileName, TLayer& Layer);
bool ReadIDFLayerFromFile(const std::string& FileName, TLayer& Layer);
bool ReadIDFLayerFromMemory(const std::string& Text, TLayer& Layer);

bool WriteIDFTargetToDoc(xmlDocPtr& Doc, const std::string& TemplateFileName,
                         const std::string& FileName, const TTarget& Target);
bool WriteIDFTargetToFile(const std::string& TemplateFileName, const std::string& FileName,
                          const TTarget& Target);
bool WriteIDFTargetToMemory(const std::string& TemplateFileName, std::string& Text,
                            const TTarget& Target);
bool ReadIDFTargetFromDoc(xmlDocPtr Doc, const std::string& FileName, TTarget& Target);
bool ReadIDFTargetFromFile(const std::string& FileName, TTarget& Target);
bool ReadIDFTargetFromMemory(const std::string& Text, TTarget& Target);

bool WriteIDFFoilToDoc(xmlDocPtr& Doc, const std::string& TemplateFileName,
                       const std::string& FileName, const TTarget& Foil);
bool WriteIDFFoilToFile(const std::string& TemplateFileName, const std::string& FileName,
                        const TTarget& Foil);
bool WriteIDFFoilToMemory(const std::string& TemplateFileName, std::string& Text,
                          const TTarget& Foil);
bool ReadIDFFoilFromDoc(xmlDocPtr Doc, const std::string& FileName, TTarget& Foil);
bool ReadIDFFoilFromFile(const std::string& FileName, TTarget& Foil);
bool ReadIDFFoilFromMemory(const std::string& Text, TTarget& Foil);

bool WriteIDFWindowToDoc(xmlDocPtr& Doc, const std::string& TemplateFileName,
                         const std::string& FileName, const TTarget& Window);
bool WriteIDFWindowToFile(const std::string& TemplateFileName, const std::string& FileName,
                          const TTarget& Window);
bool WriteIDFWindowToMemory(const std::string& TemplateFileName, std::string& Text,
                            const TTarget& Window);
bool ReadIDFWindowFromDoc(xmlDocPtr Doc, const std::string& FileName, TTarget& Window);
bool ReadIDFWindowFromFile(const std::string& FileName, TTarget& Window);
bool ReadIDFWindowFromMemory(const std::string& Text, TTarget& Window);

// The setup with the incident ion. The readers keep the setup's real and
// live time, also when the read fails.
bool WriteIDFSetupToDoc(xmlDocPtr& Doc, const std::string& TemplateFileName,
                        const std::string& FileName, const TSetup& Setup,
                        const TElement& Projectile);
bool WriteIDFSetupToFile(const std::string& TemplateFileName, const std::string& FileName,
                         const TSetup& Setup, const TElement& Projectile);
bool WriteIDFSetupToMemory(const std::string& TemplateFileName, std::string& Text,
                           const TSetup& Setup, const TElement& Projectile);
bool ReadIDFSetupFromDoc(xmlDocPtr Doc, const std::string& FileName, TSetup& Setup,
                         TElement& Projectile);
bool ReadIDFSetupFromFile(const std::string& FileName, TSetup& Setup, TElement& Projectile);
bool ReadIDFSetupFromMemory(const std::string& Text, TSetup& Setup, TElement& Projectile);

bool WriteIDFCalcToDoc(xmlDocPtr& Doc, const std::string& TemplateFileName,
                       const std::string& FileName, const TCalc& Calc);
bool WriteIDFCalcToFile(const std::string& TemplateFileName, const std::string& FileName,
                        const TCalc& Calc);
bool WriteIDFCalcToMemory(const std::string& TemplateFileName, std::string& Text,
                          const TCalc& Calc);
bool ReadIDFCalcFromDoc(xmlDocPtr Doc, const std::string& FileName, TCalc& Calc);
bool ReadIDFCalcFromFile(const std::string& FileName, TCalc& Calc);
bool ReadIDFCalcFromMemory(const std::string& Text, TCalc& Calc);

// The detector sensitivity of a data file, read as a whole file (a file that
// is no IDF is reported); Sensitivity is that of the file's setup whatever
// the read gave, a default setup's for a failed read.
bool ReadIDFSensitivityFile(const std::string& FileName, TSensitivity& Sensitivity);
// The measured spectrum with real and live time, pulse rise time and the
// pile-up rejector of the file's setup.
bool ReadIDFSpectrumFromFile(const std::string& FileName, TSpectrum& Spectrum, double& RealTime,
                             double& LiveTime, double& PulseRiseTime, bool& PUROn, double& PURTime);
bool ReadIDFSpectrumFromDoc(xmlDocPtr Doc, const std::string& FileName, TSpectrum& Spectrum,
                            double& RealTime, double& LiveTime, double& PulseRiseTime, bool& PUROn,
                            double& PURTime);
