/*
 * Keeps gamma lines in two parallel arrays, of which only the first NumGammas entries count.
 * AddCounts finds or appends a line through AddEGamma; writing to a named file sorts the list
 * first, writing to a stream keeps its order.
 */
#include "simulation/PIGEList.h"

#include <algorithm>
#include <cstring>
#include <ios>
#include <span>
#include <sstream>

#include "core/SimMath.h"
#include "core/StringUtils.h"
#include "platform/AtomicFile.h"

void TPIGEList::SetEqual(const TPIGEList* APIGEList) {
  if (APIGEList == nullptr || APIGEList == this) return;
  NumGammas = APIGEList->NumGammas;
  std::copy_n(APIGEList->EGamma.Items.begin(), NumGammas, EGamma.Items.begin());
  std::copy_n(APIGEList->CountsGamma.Items.begin(), NumGammas, CountsGamma.Items.begin());
}

int TPIGEList::AddEGamma(double E) {
  for (int i = 1; i <= NumGammas; ++i)
    if (EGamma[i] == E) return i;
  if (NumGammas >= MaxPIGEGammas) return -1;
  ++NumGammas;
  EGamma[NumGammas] = E;
  // Reset only sets NumGammas to 0, so this entry may still hold counts of an earlier run.
  CountsGamma[NumGammas] = 0;
  return NumGammas;
}

void TPIGEList::AddCounts(double E, double Counts) {
  const int i = AddEGamma(E);
  if (i > 0) CountsGamma[i] += Counts;
}

void TPIGEList::Sort() {
  const auto n = static_cast<std::size_t>(NumGammas);
  Sort2(std::span(EGamma.Items).first(n), std::span(CountsGamma.Items).first(n), true);
}

void TPIGEList::WriteFile(const std::string& FileName) {
  Sort();
  std::ostringstream text;
  // The whole text is built in memory, so a formatting failure throws before the file is touched.
  WriteFile(text);
  int error = 0;
  if (!zorvik::platform::WriteFileAtomically(FileName, text.str(), &error))
    throw std::ios_base::failure("Cannot write " + FileName + ": " + std::strerror(error));
}

void TPIGEList::WriteFile(std::ostream& F) const {
  F << "Energy (keV)\tCounts\n";
  for (int i = 1; i <= NumGammas; ++i)
    F << FormatReal23(EGamma[i]) << '\t' << FormatReal23(CountsGamma[i]) << '\n';
  // One check at the end is enough, because a failed stream stays failed.
  if (!F) throw std::ios_base::failure("Write error in the gamma-line list");
}
