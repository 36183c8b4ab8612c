/*
 * Wraps dravelin::ReadData for C callers, taking a back end from MakeBackend for each call;
 * exceptions must not cross the C boundary, so they end as result 1.
 */
#include "apps/readers/dravelin/Dravelin.h"

#include <memory>

#include "apps/readers/dravelin/DravelinReader.h"

extern "C" int32_t CAMReadData(const char* FileName, int32_t* NumberOfChannels, double* Spectrum) {
  try {
    std::unique_ptr<TCAMBackend> backend = dravelin::MakeBackend();
    return dravelin::ReadData(*backend, FileName, NumberOfChannels, Spectrum, -1);
  } catch (...) {
    return 1;
  }
}

extern "C" int32_t CAMReadDataEx(const char* FileName, int32_t* NumberOfChannels, double* Spectrum,
                                 int32_t Capacity) {
  try {
    std::unique_ptr<TCAMBackend> backend = dravelin::MakeBackend();
    // ReadData takes a negative Capacity as no limit, so -5 becomes 0 here and a file with
    // channels gives 7.
    return dravelin::ReadData(*backend, FileName, NumberOfChannels, Spectrum,
                              Capacity < 0 ? 0 : Capacity);
  } catch (...) {
    return 1;
  }
}
