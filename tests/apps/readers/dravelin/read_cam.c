/* Reads a CAM file through libdravelin.so, compiled as C: prints the result,
   the number of channels and every count, one a line. Both exports must
   agree. */
#include <stdio.h>
#include <stdlib.h>

#include "apps/readers/dravelin/Dravelin.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int32_t capacity = 32767;
  double* counts = malloc(sizeof(double) * (size_t)capacity);
  double* again = malloc(sizeof(double) * (size_t)capacity);
  int32_t n = -1, m = -1;
  if (!counts || !again) return 2;
  const int32_t r = CAMReadDataEx(argv[1], &n, counts, capacity);
  const int32_t s = CAMReadData(argv[1], &m, again);
  printf("\nresult %d %d channels %d %d\n", (int)r, (int)s, (int)n, (int)m);
  for (int32_t k = 0; r == 0 && k < n; ++k) {
    if (counts[k] != again[k]) printf("differ %d\n", (int)k);
    printf("%.0f\n", counts[k]);
  }
  free(counts);
  free(again);
  return 0;
}
