// Sample import plug-in: a spectrum file of counts, one channel a line from
// channel 0 on; lines starting with "#" are comments.
//   0  counts read
//   1  the file cannot be opened
//   2  a line is no whole number of counts
//   3  more channels than the program holds

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int32_t ReadData(const char* FileName, int32_t* HighChannel, int32_t* Counts,
                            int32_t CountsLength) {
  std::FILE* f = std::fopen(FileName, "rb");
  if (!f) return 1;
  int32_t n = 0;
  int32_t code = 0;
  char line[256];
  while (code == 0 && std::fgets(line, sizeof line, f)) {
    char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '#' || *p == '\r' || *p == '\n' || *p == '\0') continue;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n') ++end;
    if (end == p || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
      code = 2;
    else if (n >= CountsLength)
      code = 3;
    else
      Counts[n++] = static_cast<int32_t>(v);
  }
  std::fclose(f);
  if (code == 0 && n == 0) code = 2;
  if (code == 0) *HighChannel = n - 1;
  return code;
}
