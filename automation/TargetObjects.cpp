// Targets, foils, windows and outgoing-path targets ("Zorvik.Target",
// "Zorvik.TargetOut", "Zorvik.Foil", "Zorvik.Window").

#include "automation/ObjectKit.h"

namespace zorvik::automation {

TClassParts TargetClass() { return PlainClass("Target"); }
TClassParts TargetOutClass() { return PlainClass("TargetOut"); }
TClassParts FoilClass() { return PlainClass("Foil"); }
TClassParts WindowClass() { return PlainClass("Window"); }

}  // namespace zorvik::automation
