#pragma once
// The cross-section lists: an index of the usable R33 files below the
// cross-section data folder, one item of seven lines per file, holding what
// the header pass found. "CRSEC.LST" serves particle spectra,
// "CRSEC_PIGE.LST" gamma emission.
//
// Item: file name relative to the data folder ("\" between folders),
// reaction, source, "Typ DataTyp AllIsotopes", "ZAA ZA ZB ZBB",
// "MAA MA MB MBB Q" and "EMin EMax", reals in the 23-character form.

#include <ostream>
#include <string>

#include "core/Modes.h"
#include "core/StringUtils.h"
#include "formats/CrSecListProgress.h"
#include "physics/nuclear/CrossSec.h"

// Mode 1 (gamma emission) "CRSEC_PIGE.LST", every other mode "CRSEC.LST".
std::string CrSecListFileName(TSimulationMode SimulationMode);

// The part of Path after Path->CrSecDataPath (found anywhere, case
// sensitive), with "\" between folders; empty when the data path is absent.
std::string AbsPathToRelPath(const std::string& Path);

void WriteItemInCrSecList(std::ostream& F, const TCrSecData& CrSecData);
// The next item; on any failure the data set is reset (empty file name,
// charges -1), which matches nothing, and the result is false.
bool ReadItemInCrSecList(TFreeFormatReader& F, TCrSecData& CrSecData);

// Rebuilds the list of the mode from every *.r33 (any case) below the data
// folder, subfolders before their parent. The list is written whole at the
// end; after Stop or a failure the previous list stays as it was. False
// when no list was written.
bool WriteCrSecList(TSimulationMode SimulationMode, TReactListProgressForm& ProgressForm,
                    TReactIgnoredForm& IgnoredForm);
bool WriteCrSecList(TSimulationMode SimulationMode);

// Adds or refreshes the items of the R33 files created today or later; the
// list is replaced in one step.
void UpdateCrSecList(TSimulationMode SimulationMode, TReactListProgressForm& ProgressForm,
                     TReactIgnoredForm& IgnoredForm);
void UpdateCrSecList(TSimulationMode SimulationMode);

// Whether an item's file name without folder equals FileName, letter case
// aside. False when the list cannot be read.
bool InCrSecList(const std::string& FileName, TSimulationMode SimulationMode);

// Scan of one folder and its recursive form, appending items to F; true when
// a file was put on the ignored list.
bool WriteCrSecListFromDir(const std::string& Dir, std::ostream& F, TSimulationMode SimulationMode,
                           TReactListProgressForm& ProgressForm, TReactIgnoredForm& IgnoredForm);
bool WriteCrSecListFromDirX(const std::string& Dir, std::ostream& F, TSimulationMode SimulationMode,
                            TReactListProgressForm& ProgressForm, TReactIgnoredForm& IgnoredForm);
