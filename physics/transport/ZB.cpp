/*
 * Computes the stopping of a projectile in one element and stores it as a table file.
 * CreateZBStopping is the entry for concurrent use: it takes the lock, looks for the table and
 * only then calls CreateZBStoppingFile, which does no locking itself.
 */
#include "physics/transport/ZB.h"

#include <memory>

#include "core/Path.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Stopping.h"
#include "physics/transport/StoppingFiles.h"
#include "physics/transport/StoppingMutexes.h"

namespace {

constexpr const char* kTitle = "Unable to create Ziegler-Biersack stopping power data file";

}  // namespace

bool CreateZBStoppingFile(int Z1, double M1, int Z2) {
  const std::string fileName = Path->StopDataPath + ZBStoppingFileName(Z1, M1, Z2);
  if (!CanCreateModelTable(fileName, kTitle)) return false;
  TElement element(Z2, true);
  const std::unique_ptr<TStopData> data = element.CreateStopData(Z1, M1, Z2);
  // Without coefficients a table would hold zeros and serve every later run.
  if (!data || !data->ReadCoeff_ZB()) return false;
  const std::string text =
      StoppingTableText(StoppingEnergyGrid(GeneratedTableFirstEnergy(), Z1), [&](double E) {
        // Electronic stopping comes first and nuclear second, which fixes the order of the columns
        // after E.
        return std::pair(element.Stopping_ZB(*data, E), element.Stopping_Nuclear(E, Z1, M1));
      });
  return WriteModelTable(fileName, text, kTitle);
}

bool CreateZBStopping(int Z1, double M1, int Z2) {
  // Taken before the file check, so that check and writing are not interleaved with another
  // holder's.
  TStoppingMutexLock lock(TStoppingMutex::ZB);
  if (!lock.Obtained()) return false;
  // Another instance may have written the table while this one waited.
  if (TableFileExists(Path->StopDataPath + ZBStoppingFileName(Z1, M1, Z2))) return true;
  return CreateZBStoppingFile(Z1, M1, Z2);
}
