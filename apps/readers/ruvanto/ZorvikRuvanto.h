#pragma once
// "Ruvanto.ZorvikRuvanto": an outside program's late-bound view of one data
// file of the main program, read by the process's model (TMainForm). Single
// use: every object a client creates gets a process, and so a model, of its
// own.

#include <memory>
#include <string>
#include <vector>

#include "platform/automation/Server.h"

namespace zorvik::ruvanto {

class TMainForm;

namespace pa = platform::automation;

// The interface's members with their DISPIDs, in slot order.
const pa::TInterfaceInfo& ZorvikRuvantoInterface();

// The class object served by the program; its objects read the model that
// Form holds by the time of their creation (a creation before it fails).
pa::TAutomationClass ZorvikRuvantoClass(const std::unique_ptr<TMainForm>& Form);

// The text of a stream argument: a stream or a byte array decoded as UTF-8
// (a sequence that is no UTF-8 becomes U+FFFD), Null or Empty an empty text;
// any other value fails the call with "Type mismatch.".
std::string StreamArgumentText(const pa::TVariant& Value);

// Type library name of the server and the class's ProgID.
inline constexpr const char* RuvantoLibrary = "Ruvanto";
inline constexpr const char* RuvantoProgId = "Ruvanto.ZorvikRuvanto";

}  // namespace zorvik::ruvanto
