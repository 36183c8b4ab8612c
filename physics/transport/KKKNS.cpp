/*
 * Computes the electronic and nuclear stopping of one projectile in one pure element on a fixed
 * energy grid and stores them as a table file, once the model is known to cover the pair.
 */
#include "physics/transport/KKKNS.h"

#include <memory>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/StringUtils.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Stopping.h"
#include "physics/transport/StoppingFiles.h"

namespace {

constexpr const char* kTitle = "Unable to create KKKNS stopping power data file";

}  // namespace

bool CreateKKKNSStopping(int Z1, double M1, int Z2) {
  if (!TStopData::ExistData_KKKNS(Z1, Z2)) {
    // The model's coefficients exist for these pairs only; any other table
    // would hold zero electronic stopping.
    ReaderMessages().ShowError(kTitle, ConcatWords("The KKKNS model covers hydrogen and helium in",
                                                   "carbon and silicon only."));
    return false;
  }
  const std::string fileName = Path->StopDataPath + KKKNSStoppingFileName(Z1, M1, Z2);
  // Asked before anything is computed, so a refusal ends the call without a half-finished table.
  if (!CanCreateModelTable(fileName, kTitle)) return false;
  TElement element(Z2, true);
  const std::unique_ptr<TStopData> data = element.CreateStopData(Z1, M1, Z2);
  if (!data) return false;
  // The coefficients must be in data before the text is built, because the lambda passes data to
  // the electronic stopping at every grid energy.
  data->ReadCoeff_KKKNS();
  const std::string text =
      StoppingTableText(StoppingEnergyGrid(GeneratedTableFirstEnergy(), Z1), [&](double E) {
        return std::pair(element.Stopping_H_He_KKKNS(*data, E, M1),
                         element.Stopping_Nuclear(E, Z1, M1));
      });
  return WriteModelTable(fileName, text, kTitle);
}
