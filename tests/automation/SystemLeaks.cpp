// The window tests of the automation classes run Qt's offscreen platform in
// this program: the system libraries' own allocations are not reported.
#include "gui/main/SystemLeakSuppressions.h"
