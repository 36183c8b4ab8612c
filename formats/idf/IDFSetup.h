#pragma once
// The experimental setup in data files: angles and geometry type, beam spot,
// detector with aperture, distance, detector layer and time-of-flight or
// electrostatic parts, beam energy, spread and fluence, real and live time,
// the amplifier, energy calibrations, detector resolutions and efficiency,
// and the setup's live-time, pile-up and dual-scattering settings among the
// physics defaults (with the per-simulation overrides on reading).
//
// Every quantity is converted from the unit the file names; a missing
// element, a content that is no number or a unit that is not accepted keeps
// the value the setup had after its reset.

#include <libxml/tree.h>

#include <string>

#include "simulation/Setup.h"

// Resets Setup and reads it from the spectrum of Node (a data or simulation
// element), then from Node's overrides. Relative file names of the document
// (roughness of the detector layer) are resolved against the folder of
// DocFileName; the efficiency curve takes DocFileName as its file name.
void IDFGetSetup(xmlDocPtr Doc, const std::string& DocFileName, xmlNodePtr Node, TSetup& Setup);
// Dual-scattering values of a default or override group; each keeps its
// value when missing. Nothing for a null group.
void ZORVIKGetDualScattering(xmlNodePtr Group, TSetup& Setup);
// The efficiency curve of spectrum/i:calibrations/i:detectorefficiencies,
// appended to Sensitivity when its mode is "energy" (any letter case).
void IDFGetDetectorEfficiency(xmlNodePtr Efficiencies, const std::string& DocFileName,
                              TSensitivity& Sensitivity);

// Fills the template-held elements of the spectrum and creates the
// calibration, resolution, efficiency and detector-layer entries; overrides
// are never written.
void IDFWriteSetup(xmlDocPtr Doc, xmlNodePtr Spectrum, const std::string& DocFileName,
                   const TSetup& Setup);
// Appends one i:energycalibration (b in keV, a in keV/channel, c in
// keV/channel^2); no i:calibrationion when Ion is empty.
void IDFWriteEnergyCalibration(xmlNodePtr Calibrations, const std::string& Ion, double Offset,
                               double Gain, double Quadratic);
// Appends one i:detectorresolution with the FWHM in keV.
void IDFWriteDetectorResolution(xmlNodePtr Resolutions, const std::string& Ion, double FWHM);
// Deletes Efficiencies when the sensitivity has no points, otherwise appends
// the i:detectorefficiency entry.
void IDFWriteDetectorEfficiency(xmlNodePtr Efficiencies, const TSensitivity& Sensitivity);
