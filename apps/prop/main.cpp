// prop register <file> | prop unregister <file>
// Records or removes a property-schema file; the outcome on standard output.

#include <iostream>
#include <string>
#include <vector>

#include "apps/prop/Prop.h"

int main(int argc, char** argv) {
  TPropertySchemaRegistry registry;
  const int code = RunProp(std::vector<std::string>(argv + 1, argv + argc), registry, std::cout);
  std::cout.flush();
  return code;
}
