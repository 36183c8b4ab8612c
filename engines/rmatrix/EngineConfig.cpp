#include "engines/rmatrix/EngineConfig.h"

namespace rmatrix {

EngineConfig RmatrixAlphaEngineConfig() {
  EngineConfig c;
  c.program = "rmatrix-alpha-engine";
  return c;
}

}  // namespace rmatrix
