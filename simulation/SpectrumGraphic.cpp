/*
 * Resetting assigns a default-constructed object, so the member initialisers supply every default.
 */
#include "simulation/SpectrumGraphic.h"

void TSpectrumGraphic::Reset() { *this = TSpectrumGraphic(); }
