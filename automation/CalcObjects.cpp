// The calculation settings, stopping queries, projectile, gamma lines and dialogs
// ("Zorvik.Calc", "Zorvik.Stopping", "Zorvik.Projectile", "Zorvik.PIGE", "Zorvik.Forms").

#include "automation/ObjectKit.h"

namespace zorvik::automation {

TClassParts CalcClass() { return PlainClass("Calc"); }
TClassParts StoppingClass() { return PlainClass("Stopping"); }
TClassParts ProjectileClass() { return PlainClass("Projectile"); }
TClassParts PIGEClass() { return PlainClass("PIGE"); }
TClassParts FormsClass() { return PlainClass("Forms"); }

}  // namespace zorvik::automation
