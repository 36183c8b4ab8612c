// Fuzz target: whole and partial data files read from arbitrary text into
// the model, then the model written with the program's writer and read
// again. Whatever the text, nothing may crash, and what the program writes
// must read back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/MessageDlgX.h"
#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFFile.h"
#include "formats/idf/IDFPartial.h"
#include "physics/nuclear/Element.h"

namespace {

TListOfElements* gTable = nullptr;

using TModel = TIDFObjects;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MessageDlgXInitialization();
  MessageDlgX->ShowMessage = false;
  gTable = new TListOfElements();
  if (!gTable->ReadData(ZORVIK_FUZZ_ATOMDATA)) std::abort();
  ListOfElements = gTable;
  IDFAccessInitialization();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string text(reinterpret_cast<const char*>(Data), Size);
  TModel model;
  const bool read = ReadIDFFromMemory(text, model.P);

  TLayer layer;
  ReadIDFLayerFromMemory(text, layer);
  TSetup setup;
  TElement projectile;
  ReadIDFSetupFromMemory(text, setup, projectile);
  if (!read) return 0;

  // Written with the program's writer, the model reads back.
  std::string written;
  if (!WriteIDFToMemory(ZORVIK_FUZZ_TEMPLATE, written, model.P)) std::abort();
  TModel again;
  if (!ReadIDFFromMemory(written, again.P)) std::abort();
  return 0;
}
