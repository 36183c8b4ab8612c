/*
 * Writes one final state's amplitude table as text. AMPOUT checks both sizes before any output,
 * then sends the header and one block per projection combination through the run's formatted
 * writer, so a refused table leaves no partial text.
 */
#include "engines/reaction/optical/AmplitudeTables.h"

#include <algorithm>
#include <array>

#include "engines/reaction/runtime/RunTime.h"

namespace reaction {

namespace {
constexpr int kWorkValues = 1024;
const char* const kHeader =
    "('   2JX=',I3,A1,' 2sa+1=',I3,' 2JA+1=',I3,' 2sb+1=',I3,' 2JX+1=',I3,'   NLM=',I3,/,"
    "'    Ex=',F10.5,'  Elab=',F10.5,' kwave=',1P,E22.14,'   eta=',1P,E22.14)";
// The group of three is used again while values remain, so a block with NLM=4 has 8 values on
// lines of 3, 3 and 2.
const char* const kBlock = "(3(1P,E22.14))";
}  // namespace

void AMPOUT(engine::RunTime& rt, int unit, int twoJX, const std::string& parity, int twoSa1,
            int twoJA1, int twoSb1, int nlm, int length, const double* amp, double ex, double elab,
            double kwave, double eta) {
  // NLM=512 just fills the work array and passes, while 513 stops the run.
  if (2 * nlm > kWorkValues)
    throw engine::EngineStop({"", "",
                              "Stop in AMPOUT because NLM=" + std::to_string(nlm) + " > " +
                                  std::to_string(kWorkValues / 2)});
  const int twoJX1 = twoJX + 1;
  // The leading 2LL makes the whole product 64-bit, so large tables compare correctly with length.
  const long long needed = 2LL * nlm * twoJA1 * twoSa1 * twoSb1 * twoJX1;
  if (needed > length)
    throw engine::EngineStop({"", "",
                              "Stop in AMPOUT because the table holds " + std::to_string(length) +
                                  " < " + std::to_string(needed) + " values"});
  rt.Write(unit, kHeader,
           {twoJX, parity.substr(0, 1), twoSa1, twoJA1, twoSb1, twoJX1, nlm, ex, elab, kwave, eta});
  std::array<double, kWorkValues> work{};
  const std::size_t block = 2 * static_cast<std::size_t>(std::max(nlm, 0));
  const std::size_t blocks = static_cast<std::size_t>(twoJA1 * twoSa1 * twoSb1 * twoJX1);
  for (std::size_t b = 0; b < blocks; ++b) {
    std::copy(amp + b * block, amp + (b + 1) * block, work.begin());
    engine::OutList values(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(block));
    rt.Write(unit, kBlock, values);
  }
}

}  // namespace reaction
