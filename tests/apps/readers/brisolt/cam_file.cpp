// Writes a CAM file of the test generator for the Python tests:
//   zorvik-test-cam-file <file> <channels>
// counts PatternCounts, live 3540 s, real 3600 s, start 2000-01-01 00:00:00.
#include <cstdlib>

#include "tests/apps/readers/CAMTestFile.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  zorvik::test::TCAMTestSpectrum s;
  s.Counts = zorvik::test::PatternCounts(static_cast<std::size_t>(std::atoi(argv[2])));
  s.LiveTime = 3540;
  s.RealTime = 3600;
  s.StartTicks = zorvik::test::CAMTicks(zorvik::test::kMjd2000);
  zorvik::test::WriteCAMFile(argv[1], s);
  return 0;
}
