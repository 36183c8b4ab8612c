// Spectra and cross-sections ("Zorvik.Spectrum", "Zorvik.CrossSec").

#include "automation/ObjectKit.h"

namespace zorvik::automation {

TClassParts SpectrumClass() { return PlainClass("Spectrum"); }
TClassParts CrossSecClass() { return PlainClass("CrossSec"); }

}  // namespace zorvik::automation
