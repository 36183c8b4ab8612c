// Plug-ins that misbehave, for the checks of the import of user plug-ins.
// ODD_HIGH_CHANNEL: ReadData reports that highest channel and fills the
// first channels with their numbers; ODD_THROW: ReadData throws; without
// either the library exports no ReadData.

#include <cstdint>
#include <stdexcept>

#if defined(ODD_HIGH_CHANNEL)
extern "C" int32_t ReadData(const char*, int32_t* HighChannel, int32_t* Counts,
                            int32_t CountsLength) {
  for (int32_t i = 0; i < CountsLength && i < 10; ++i) Counts[i] = i;
  *HighChannel = ODD_HIGH_CHANNEL;
  return 0;
}
#elif defined(ODD_THROW)
extern "C" int32_t ReadData(const char*, int32_t*, int32_t*, int32_t) {
  throw std::runtime_error("plug-in failure");
}
#else
extern "C" int32_t ReadSomethingElse() { return 0; }
#endif
