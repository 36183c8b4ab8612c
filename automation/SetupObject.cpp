// The experimental setup ("Zorvik.Setup").

#include "automation/ObjectKit.h"

namespace zorvik::automation {

TClassParts SetupClass() { return PlainClass("Setup"); }

}  // namespace zorvik::automation
