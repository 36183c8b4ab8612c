/* Dravelin: the counts of a CAM spectrum file for programs in C and C++.
   See README.md ("Reading CAM spectra from C"). */
#ifndef DRAVELIN_H
#define DRAVELIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the counts of FileName into Spectrum (channel k at index k - 1) and
   the number of channels into NumberOfChannels. The caller's array must hold
   as many doubles as the file has channels; new callers use CAMReadDataEx.
   Result: 0 success, 1 no descriptor, 2 file not opened, 3 channel count not
   read (or more than 32767 channels), 4 a block of counts not read, 5 closing
   failed, 6 deleting the descriptor failed. */
__attribute__((visibility("default"))) int32_t CAMReadData(const char* FileName,
                                                           int32_t* NumberOfChannels,
                                                           double* Spectrum);

/* The same for an array of Capacity doubles: a file of more channels is not
   read (NumberOfChannels then tells how many there are) and the result is 7. */
__attribute__((visibility("default"))) int32_t CAMReadDataEx(const char* FileName,
                                                             int32_t* NumberOfChannels,
                                                             double* Spectrum, int32_t Capacity);

#ifdef __cplusplus
}
#endif

#endif
