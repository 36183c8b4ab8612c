#pragma once
// The members of App by group: the DISPIDs of the interface and the members
// that move, show and shape the main window (AppWindow.cpp).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/automation/Server.h"

namespace zorvik::automation {

namespace pa = platform::automation;

enum : std::int32_t {
  appOpen = 1,
  appCalculateSpectrum = 2,
  appSaveAs = 3,
  appReadSpectrumData = 4,
  appMinimize = 5,
  appRestore = 6,
  appBringToFront = 7,
  appWriteSpectrumData = 8,
  appCopySpectrumData = 9,
  appActive = 10,
  appHide = 11,
  appShow = 12,
  appFitSpectrum = 13,
  appDeleteSpectrumOnCalculate = 14,
  appShowMessages = 15,
  appLastMessage = 16,
  appMaximize = 17,
  appCalculateSpectrumFast = 18,
  appCalculatingSpectrum = 19,
  appSpectrumChanged = 20,
  appFileName = 21,
  appCalculateSpectrumToDepth = 22,
  appLeft = 23,
  appWidth = 24,
  appTop = 25,
  appHeight = 26,
  appVersion = 27,
  appCreateListOfCrSecs = 28,
  appSaveThumbnailAs = 201,
  appOpenAs = 202,
  appLegendVisible = 203,
  appStandalone = 204,
  appBringToRear = 205,
  appLegendOutsideOfChart = 206,
  appTopAxisCaption = 207,
  appOpenStream = 208,
  appIncidentIonEnergyIsZero = 209,
  appVisible = 210,
  appReset = 211,
  appToolbarVisible = 212,
  appMenuVisible = 213,
  appStatusbarVisible = 214,
  appControlsVisible = 215,
  appResizeSpectrum = 216,
  appBorderStyle = 217,
  appOLEUser = 218,
  appSRIMDirectory = 219,
  appCalculatePileup = 220,
  appCalculateDualScatteringBackground = 221,
  appCloseButtonEnabled = 222,
  appTargetOutItemVisible = 223,
  appOpenMemory = 224,
  appSaveMemory = 225,
  appCopy = 226,
  appPriority = 227,
  appCalculateSpectrumFromTargets = 228,
  appCalculateSpectrumFromTargetsFast = 229,
  appSimulationMode = 230,
  appGetThumbnailAsVariant = 231,
};

// A window member of App: its result in Result, false when DispId is none.
bool AppWindowMember(std::int32_t DispId, pa::TInvokeKind Kind, std::vector<pa::TVariant>& Args,
                     pa::TVariant& Result);

}  // namespace zorvik::automation
