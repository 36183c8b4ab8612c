// Writes the seed files of the CAM reader's fuzz run: files of the test
// generator with a few channel counts, times and analyser types.
#include <string>

#include "tests/apps/readers/CAMTestFile.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = argv[1];
  int i = 0;
  for (std::size_t channels : {0u, 1u, 16u, 512u}) {
    zorvik::test::TCAMTestSpectrum s;
    s.Counts = zorvik::test::PatternCounts(channels);
    s.LiveTime = 100.0 + i;
    s.RealTime = 120.5 + i;
    s.StartTicks = zorvik::test::CAMTicks(zorvik::test::kMjd2000 + i, 1, 2, 3);
    s.McaType = i % 2 ? "DSP analyser" : "";
    zorvik::test::WriteCAMFile(folder + "/seed" + std::to_string(i++) + ".cnf", s);
  }
  return 0;
}
