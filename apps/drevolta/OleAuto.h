#pragma once
// Drevolta's own automation server: the type library "Drevolta" with the
// classes "Drevolta.App" (the window and the open file) and
// "Drevolta.DepthResolutions" (the final depth resolutions of the
// depth-type result windows). Both are multi use: one Drevolta process
// serves every object its clients create, and every object acts on the
// process's one main window.

#include <cstdint>

#include "platform/automation/Server.h"

namespace zorvik::drevolta {

class TLogViewForm;

inline constexpr char TypeLibraryName[] = "Drevolta";
inline constexpr char TypeLibraryGuid[] = "{5E7B2C90-3F4A-4D1E-9B86-21C7A4F0D3E5}";
inline constexpr char AppProgId[] = "Drevolta.App";
inline constexpr char AppClassGuid[] = "{8A31F6D2-C05B-4E77-A9D4-6B2E9F13C780}";
inline constexpr char DepthResolutionsProgId[] = "Drevolta.DepthResolutions";
inline constexpr char DepthResolutionsClassGuid[] = "{D9462B1E-7A8C-4F05-B3E2-0C5F81A7E64B}";

enum TAppDispId : std::int32_t {
  appOLEUser = 0xC9,
  appHide = 0xCD,
  appMaximize,
  appMinimize,
  appRestore,
  appShow,
  appBringToFront,
  appBringToRear,
  appOpen,
  appFileName,
};

enum TDepthResolutionsDispId : std::int32_t {
  drCount = 0xC9,
  drTitle,
  drReaction,
  drResolution,
  drNodeCount,
  drNodeDepth,
  drNodeResolution,
  drNodeBreak,
};

const platform::automation::TInterfaceInfo& AppInterface();
const platform::automation::TInterfaceInfo& DepthResolutionsInterface();

// The two classes over Window, which must outlive the server's objects.
void AddDrevoltaClasses(platform::automation::TAutomationServer& Server, TLogViewForm*& Window);

}  // namespace zorvik::drevolta
