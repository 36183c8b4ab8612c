#pragma once
// The main program's automation classes: the type library "Zorvik" 1.0 with
// its fourteen coclasses ("Zorvik.App", "Zorvik.Setup", ...), their class
// objects (single use, created in the library's order) and the objects of
// App and Fit. An object keeps no state: every member works on the global
// model, the main window and the fit window, as the menus do.
//
// Conventions of the members: a command that can fail is guarded (its box
// through MessageDlgX, a false result, the call itself succeeds); indexed
// members test their 1-based index and give a neutral value out of range.

#include <functional>
#include <string>
#include <string_view>

#include "platform/automation/Server.h"

namespace zorvik::automation {

namespace pa = platform::automation;

inline constexpr char TypeLibraryName[] = "Zorvik";
inline constexpr char TypeLibraryHelp[] = "Zorvik Type Library";
inline constexpr char TypeLibraryGuid[] = "{38619874-29CE-4AA9-AE38-CCD202D93375}";
inline constexpr int TypeLibraryMajor = 1, TypeLibraryMinor = 0;

// The interfaces of the library, by coclass name ("App", "Fit", ...).
const pa::TInterfaceInfo& AppInterface();
const pa::TInterfaceInfo& FitInterface();

// Adds the fourteen class objects to Server in the order App, Setup, Target,
// TargetOut, Fit, Spectrum, Calc, Stopping, Projectile, CrossSec, Foil,
// Window, Forms, PIGE.
void AddZorvikClasses(pa::TAutomationServer& Server);

// Convention 2: runs Command; when it raises, shows Title / Text (joined with
// Name and "." when Name is given) through MessageDlgX and gives false.
bool Guarded(std::string_view Title, std::string_view Text, const std::function<bool()>& Command,
             std::string_view Name = {});
// Convention 4: a 1-based Index inside 1..Count.
bool IndexInRange(int Index, int Count);

// Priority classes and the process's nice value.
inline constexpr unsigned PriorityIdle = 64, PriorityBelowNormal = 16384, PriorityNormal = 32,
                          PriorityAboveNormal = 32768, PriorityHigh = 128;
// False for a value that is no class.
bool NiceOfPriorityClass(unsigned Class, int& Nice);
// The class nearest to a nice value.
unsigned PriorityClassOfNice(int Nice);

// Held puts and calls of the server while the main window runs a
// simulation, fit or pile-up (set by the program when it serves).
void SetAutomationServer(pa::TAutomationServer* Server);
// Objects are alive in the program's server.
bool AutomationObjectsInUse();

}  // namespace zorvik::automation
