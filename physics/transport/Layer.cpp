/*
 * Describes one target layer by its elements, their concentrations c and its thickness D, and
 * computes how particles lose and spread energy in it. The elements' stopping tables must be
 * loaded before they are bound to a common energy grid; adding or deleting an element drops these
 * bindings. Where a binding holds sums over the elements, stopping is one interpolation and the
 * energy after a path follows in closed form from cumulative path lengths. Elsewhere the stopping
 * is summed over the elements and the energy loss is integrated in Runge-Kutta steps. Variance and
 * third moment of the straggling use the same bindings where they can.
 */
#include "physics/transport/Layer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/Calc.h"
#include "core/Constants.h"
#include "core/MessageDlgX.h"
#include "core/SimMath.h"
#include "core/StringUtils.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Isotope.h"
#include "physics/nuclear/Stopping.h"

namespace {

// Porosity: below this fraction of material on a path (1 - F) the layer
// counts as all pores.
constexpr double MinSolidFraction = 1e-9;

// The straggling models whose layer sums the stopping grid holds.
bool TablesStraggling(TElectronicStragglingModel Model) {
  return Model == TElectronicStragglingModel::Chu || Model == TElectronicStragglingModel::Yang;
}

using TElementVector = std::vector<std::unique_ptr<TElement>>;

// Concentrations scaled to sum 1; equal ones when the sum is not positive.
template <class Elements>
void NormaliseConcentrations(Elements& Items) {
  if (Items.empty()) return;
  double sum = 0;
  for (auto& e : Items) sum += e->c;
  for (auto& e : Items) e->c = sum > 0 ? e->c / sum : 1.0 / static_cast<double>(Items.size());
}

}  // namespace

TLayer::TLayer() { Reset(); }

// A null ALayer makes SetEqual return at once, so the members keep their initial values.
TLayer::TLayer(const TLayer* ALayer) { SetEqual(ALayer); }

TLayer::~TLayer() { DeleteAllElements(); }

void TLayer::Reset() {
  FGridStopping.clear();
  DeleteAllElements();
  StopFactor.Reset();
  LayerRoughness.Reset();
  Porosity.Reset();
  D = 0;
  s2 = 0;
  x0 = 0;
  x1 = 0;
}

void TLayer::SetEqual(const TLayer* ALayer) {
  // Copying a layer onto itself would delete its elements before they are read.
  if (!ALayer || ALayer == this) return;
  DeleteAllElements();
  LayerRoughness.x.clear();
  LayerRoughness.y.clear();
  D = ALayer->D;
  s2 = ALayer->s2;
  x0 = ALayer->x0;
  x1 = ALayer->x1;
  for (int i = 1; i <= ALayer->NumElements; ++i) AddElement(ALayer->Element[i].get());
  StopFactor.SetEqual(&ALayer->StopFactor);
  LayerRoughness.SetEqual(&ALayer->LayerRoughness);
  Porosity.SetEqual(&ALayer->Porosity);
  // The copied elements share the stopping data: the bindings of the
  // original serve the copy, so that it computes as the original does.
  FGridStopping.clear();
  for (const TGridStopping& g : ALayer->FGridStopping) {
    // A binding is copied when its Owner list names exactly the original's present elements in
    // their order; one that belongs to other elements is skipped.
    bool current = g.Owner.size() == static_cast<std::size_t>(NumElements);
    for (int i = 1; current && i <= NumElements; ++i)
      current = g.Owner[static_cast<std::size_t>(i - 1)] == ALayer->Element[i].get();
    if (!current) continue;
    TGridStopping copy = g;
    // Owner has to name the elements of the copy, since the originals can be deleted while the
    // copy lives on and the test above compares these pointers.
    for (int i = 1; i <= NumElements; ++i)
      copy.Owner[static_cast<std::size_t>(i - 1)] = Element[i].get();
    FGridStopping.push_back(std::move(copy));
  }
}

// ---------------------------------------------------------------------------
// Composition

bool TLayer::AddElement(const TElement* AElement) {
  // Elements are numbered from 1 to MaxLayerElements; a full layer refuses the new one and stays
  // unchanged.
  if (NumElements >= MaxLayerElements) return false;
  // A binding holds one table per element in list order, so it no longer fits once the list
  // changes.
  FGridStopping.clear();
  ++NumElements;
  Element[NumElements] =
      AElement ? std::make_unique<TElement>(AElement) : std::make_unique<TElement>();
  return true;
}

// Keeps slots 1 to NumElements filled by moving the later elements down: deleting 2 of 4 moves 3
// to 2 and 4 to 3. An index out of range changes nothing.
bool TLayer::DeleteElement(int el) {
  if (el < 1 || el > NumElements) return false;
  FGridStopping.clear();
  for (int i = el; i < NumElements; ++i) Element[i] = std::move(Element[i + 1]);
  // Frees the element when el is the last one; otherwise the move has already left this slot
  // empty.
  Element[NumElements].reset();
  --NumElements;
  return true;
}

void TLayer::DeleteAllElements() {
  // Runs from the last element down, so that no deletion has to move other elements.
  for (int i = NumElements; i >= 1; --i) DeleteElement(i);
}

// Scales the concentrations alone: D keeps its value, so the amounts D * c change unless the sum
// was 1 already.
void TLayer::NormaliseElements() {
  std::span<std::unique_ptr<TElement>> items(Element.Items.data(),
                                             static_cast<std::size_t>(NumElements));
  NormaliseConcentrations(items);
}

// Rebuilds the composition with one element per atomic number in ascending order and splits
// hydrogen of unnatural isotope mix into one element per isotope. Returns false, with the layer
// unchanged, when the result has too many elements.
bool TLayer::Normalise() {
  // The work is done on copies, so that a refused normalisation leaves the
  // layer as it was.
  TElementVector old;
  for (int i = 1; i <= NumElements; ++i) {
    old.push_back(std::make_unique<TElement>(Element[i].get()));
    old.back()->NormaliseIsotopes();
  }
  NormaliseConcentrations(old);

  // Distinct atomic numbers (of the elements with c >= 0), ascending.
  std::vector<std::int32_t> zs;
  for (const auto& e : old)
    if (e->c >= 0 && std::find(zs.begin(), zs.end(), e->Z) == zs.end() &&
        static_cast<int>(zs.size()) < MaxElementZ)
      zs.push_back(e->Z);
  SortI(zs, false);

  // One table element per atomic number, all amounts 0.
  TElementVector merged;
  for (std::int32_t z : zs) {
    if (static_cast<int>(merged.size()) >= MaxLayerElements) break;
    auto e = std::make_unique<TElement>(z, true);
    // The amounts the new element was created with must go, because the merge below adds to them.
    e->c = 0;
    for (int j = 1; j <= e->NumIsotopes; ++j) e->Isotope[j]->c = 0;
    merged.push_back(std::move(e));
  }

  // Merge per atomic number; an isotope the table does not list is dropped.
  for (const auto& o : old)
    for (auto& n : merged) {
      if (n->Z != o->Z) continue;
      // Isotope amounts are weighted with the element's concentration. Boron once with c = 0.2 of
      // pure mass 10 and once with c = 0.3 of pure mass 11 gives c = 0.5 and isotope amounts 0.2
      // and 0.3, not yet scaled.
      n->c += o->c;
      for (int i = 1; i <= o->NumIsotopes; ++i)
        for (int j = 1; j <= n->NumIsotopes; ++j)
          if (SameIsotopeMass(o->Isotope[i]->M(), n->Isotope[j]->M()))
            n->Isotope[j]->c += o->c * o->Isotope[i]->c;
    }
  for (auto& n : merged) n->NormaliseIsotopes();

  // Non-natural hydrogen becomes single-isotope hydrogen elements at the end.
  for (std::size_t k = merged.size(); k-- > 0;) {
    // h refers to the element itself and not to its slot in the vector, so it stays valid when
    // push_back below moves the vector's storage.
    const TElement& h = *merged[k];
    if (h.Z != 1 || h.IsNatural()) continue;
    for (int j = 1; j <= h.NumIsotopes; ++j) {
      auto e = std::make_unique<TElement>();
      e->GetHydrogenIsotopeData(h.Isotope[j]->M());
      // The concentration is shared out by isotope: c = 0.4 with 75 % of one isotope and 25 % of
      // another gives two elements of 0.3 and 0.1.
      e->c = h.c * h.Isotope[j]->c;
      if (e->c > 0) merged.push_back(std::move(e));
    }
    // Erased after the last use of h. Because k runs downwards, the erasure does not shift the
    // entries still to visit, and the elements appended at the end are not visited again.
    merged.erase(merged.begin() + static_cast<std::ptrdiff_t>(k));
  }

  // The split of hydrogen can push the count over the limit even though the layer itself kept to
  // it. Nothing has been written to the layer up to here.
  if (static_cast<int>(merged.size()) > MaxLayerElements) {
    if (MessageDlgX)
      MessageDlgX->ShowError(
          "Too many elements",
          ConcatWords("The hydrogen isotopes of the layer cannot be held as separate elements: "
                      "a layer holds at most",
                      std::to_string(MaxLayerElements),
                      "elements. The composition of the layer is left unchanged."));
    return false;
  }

  // From here on the layer changes. This also clears the bindings, which belonged to the old
  // elements.
  DeleteAllElements();
  for (auto& e : merged) {
    ++NumElements;
    Element[NumElements] = std::move(e);
  }
  return true;
}

// Sets the amount of one element in the unit of D and keeps the amounts of the others, so
// thickness and concentrations both change. With D = 100 and c = 0.5 and 0.5, setting element 1 to
// 150 gives D = 200 and c = 0.75 and 0.25.
void TLayer::SetElementAmount(int el, double Value) {
  if (el < 1 || el > NumElements) return;
  std::vector<double> a(static_cast<std::size_t>(NumElements));
  for (int i = 1; i <= NumElements; ++i) a[static_cast<std::size_t>(i - 1)] = D * Element[i]->c;
  a[static_cast<std::size_t>(el - 1)] = Value;
  D = 0;
  for (double v : a) D += v;
  // With a total of 0 the concentrations stay as they were, which avoids a division by zero.
  if (D > 0)
    for (int i = 1; i <= NumElements; ++i) Element[i]->c = a[static_cast<std::size_t>(i - 1)] / D;
}

// Moves a concentration sum other than 1 into the thickness, so that each amount D * c is kept: D
// = 100 with c = 0.5 and 0.3 becomes D = 80 with c = 0.625 and 0.375.
void TLayer::AdjustElementConcentrations() {
  double sum = 0;
  for (int i = 1; i <= NumElements; ++i) sum += D * Element[i]->c;
  if (!(sum > 0)) return;
  for (int i = 1; i <= NumElements; ++i) Element[i]->c = D * Element[i]->c / sum;
  // Set last, because the loop above still needs the old D.
  D = sum;
}

void TLayer::GetAtomData(bool UseIsotopes) {
  for (int i = 1; i <= NumElements; ++i) {
    // A copy of the name, since the call refills the very element that holds it.
    const std::string name = Element[i]->Name;
    Element[i]->GetAtomData(name, UseIsotopes);
  }
}

void TLayer::SetToMeanIsotope() {
  for (int i = 1; i <= NumElements; ++i) Element[i]->SetToMeanIsotope();
}

// ---------------------------------------------------------------------------
// Queries

double TLayer::GetElementAmount(int el) const {
  if (el < 1 || el > NumElements) return 0;
  return D * Element[el]->c;
}

// Sums over the list because one Z can occur several times, for example after Normalise has split
// hydrogen by isotope.
double TLayer::GetElementAmountbyZ(int Z) const {
  double sum = 0;
  for (int i = 1; i <= NumElements; ++i)
    if (Element[i]->Z == Z) sum += GetElementAmount(i);
  return sum;
}

double TLayer::GetElementConcentrationByZ(int Z) const {
  double sum = 0;
  for (int i = 1; i <= NumElements; ++i)
    if (Element[i]->Z == Z) sum += Element[i]->c;
  return sum;
}

// Nested shares of the thickness: D = 1000, c = 0.5 and an isotope share of 0.2 give 100. An index
// out of range gives 0.
double TLayer::GetIsotopeAmount(int el, int iso) const {
  if (el < 1 || el > NumElements) return 0;
  const TElement& e = *Element[el];
  if (iso < 1 || iso > e.NumIsotopes) return 0;
  return D * e.c * e.Isotope[iso]->c;
}

double TLayer::GetIsotopeAmountByZAndM(int Z, double M) const {
  double sum = 0;
  for (int i = 1; i <= NumElements; ++i) {
    const TElement& e = *Element[i];
    if (!SameElement(e.Z, Z)) continue;
    for (int j = 1; j <= e.NumIsotopes; ++j)
      if (SameIsotopeMass(e.Isotope[j]->M(), M)) sum += GetIsotopeAmount(i, j);
  }
  return sum;
}

bool TLayer::ContainsElement(int Z) const {
  for (int i = 1; i <= NumElements; ++i)
    if (Element[i]->Z == Z) return true;
  return false;
}

bool TLayer::ContainsIsotope(int Z, double M) const {
  for (int i = 1; i <= NumElements; ++i)
    if (Element[i]->ContainsIsotope(Z, M)) return true;
  return false;
}

bool TLayer::ContainsUnknownElement() const {
  for (int i = 1; i <= NumElements; ++i) {
    const std::string n = NormalizeElementName(Element[i]->Name);
    if (n.empty() || n == "XX") return true;
  }
  return false;
}

// Requires each concentration to lie between 0 and 1.001 and the sum to be 1 within about 0.001.
// An empty layer fails, as its sum is 0.
bool TLayer::ConcentrationOK() const {
  double units = 0;  // running sum in whole units of 1e-4
  for (int i = 1; i <= NumElements; ++i) {
    const double c = Element[i]->c;
    // A NaN passes this test, but it makes the sum NaN, and the comparison at the end is then
    // false.
    if (c < 0 || c > 1.001) return false;
    // Rounding after every addition keeps the sum on whole units: three elements of 0.3333 run
    // through 3333, 6666 and 9999, which ends as 0.9999 and is accepted.
    units = std::nearbyint(units + c * 10000);
  }
  const float sum = static_cast<float>(units / 10000);
  return std::fabs(sum - 1.0f) <= 0.001f;
}

// Not divided by the sum of the concentrations, so this is a mean only when they add up to 1.
double TLayer::MeanM() const {
  double sum = 0;
  for (int i = 1; i <= NumElements; ++i) sum += Element[i]->c * Element[i]->M;
  return sum;
}

// Highest ZB among the cross sections attached to the isotopes, so InitCrSec or Init has to come
// first; -1 when there are none.
int TLayer::MaxOutgoingZ() const {
  int result = -1;
  for (int i = 1; i <= NumElements; ++i) {
    const TElement& e = *Element[i];
    for (int j = 1; j <= e.NumIsotopes; ++j) {
      const TIsotope& iso = *e.Isotope[j];
      for (int k = 1; k <= iso.NumCrSecs; ++k)
        if (iso.CrSecData[k]) result = std::max(result, static_cast<int>(iso.CrSecData[k]->ZB));
    }
  }
  return result;
}

double TLayer::ARho() const {
  double sum = 0;
  for (int i = 1; i <= NumElements; ++i) sum += Element[i]->c * Element[i]->ARho();
  return sum;
}

// D counts 1e15 at/cm2, which is 1e19 at/m2, so a density in atoms per m3 gives metres: D = 1000
// and a density of 5e28 give 2e-7. A layer of zero density has thickness 0 here whatever its D.
double TLayer::Thickness() const {
  const double rho = ARho();
  if (std::fabs(rho) <= 1e-20) return 0;
  return D * 1e19 / rho;
}

// The inverse of Thickness, using the density of the present composition; a later change of
// composition keeps D and not this length. With a density of 0, D becomes 0.
void TLayer::Set_Thickness(double Value) { D = Value * 1e-19 * ARho(); }

// Fills ElementList from index 1 and names each atomic number once. An element with c equal to
// cmin still counts.
void TLayer::MakeListOfElements(int& N, TElementZList& ElementList, double cmin) const {
  N = 0;
  for (int i = 1; i <= NumElements; ++i) {
    const TElement& e = *Element[i];
    if (e.c < cmin || N >= MaxElementZ) continue;
    bool known = false;
    for (int k = 1; k <= N && !known; ++k) known = ElementList[k] == e.Z;
    if (!known) ElementList[++N] = e.Z;
  }
}

void TLayer::MakeListOfIsotopes(int& N, TZandMList& IsotopeList, double cmin) const {
  N = 0;
  auto own = std::make_unique<TZandMList>();
  for (int i = 1; i <= NumElements; ++i) {
    const TElement& e = *Element[i];
    // cmin acts twice: here on the element's concentration and, passed on below, on the list of
    // its isotopes.
    if (e.c < cmin) continue;
    int n = 0;
    e.MakeListOfIsotopes(n, *own, cmin);
    for (int j = 1; j <= n; ++j) {
      const TZandM& zm = (*own)[j];
      bool known = false;
      for (int k = 1; k <= N && !known; ++k)
        known = IsotopeList[k].Z == zm.Z && SameIsotopeMass(IsotopeList[k].M, zm.M);
      if (!known && N < MaxZandM) IsotopeList[++N] = zm;
    }
  }
}

// ---------------------------------------------------------------------------
// Initialisation

void TLayer::InitCrSec(const TListOfCrSecs& ListOfCrSecs) {
  for (int i = 1; i <= NumElements; ++i) Element[i]->InitCrSec(ListOfCrSecs);
}

bool TLayer::InitStop(const TZandMList& ProjList, int NumProj, TListOfStops& StopList,
                      const TCalc& Calc) {
  // The old bindings are set aside so that those with unchanged tables can be taken over
  // afterwards. If an element fails to load, the layer is left without bindings.
  std::vector<TGridStopping> previous = std::move(FGridStopping);
  FGridStopping.clear();
  for (int i = 1; i <= NumElements; ++i)
    if (!Element[i]->InitStop(ProjList, NumProj, StopList, Calc)) return false;
  BindGridStopping(&previous, Calc.ElectronicStragglingModel);
  return true;
}

void TLayer::InitStragg(const TZandMList& ProjList, int NumProj, TListOfStraggs& StraggList) {
  for (int i = 1; i <= NumElements; ++i) Element[i]->InitStragg(ProjList, NumProj, StraggList);
}

bool TLayer::Init(const TListOfCrSecs& ListOfCrSecs, TListOfStops& StopList,
                  TListOfStraggs& StraggList, const TCalc& Calc) {
  // Loading has to come before binding, because BindGrid reads the stopping tables the elements
  // then hold.
  if (!InitData(ListOfCrSecs, StopList, StraggList, Calc)) return false;
  BindGrid(Calc);
  return true;
}

bool TLayer::InitData(const TListOfCrSecs& ListOfCrSecs, TListOfStops& StopList,
                      TListOfStraggs& StraggList, const TCalc& Calc) {
  for (int i = 1; i <= NumElements; ++i)
    if (!Element[i]->Init(ListOfCrSecs, StopList, StraggList, Calc)) {
      // After a partial load the old bindings may no longer match the elements' tables. On success
      // they are left in place, for BindGrid to take over what still fits.
      FGridStopping.clear();
      return false;
    }
  return true;
}

// Rebuilds the bindings from the loaded tables and reuses earlier ones, including those of Earlier
// if it is given. Earlier loses all its bindings, whether they were of use or not.
void TLayer::BindGrid(const TCalc& RunCalc, TLayer* Earlier) {
  std::vector<TGridStopping> previous = std::move(FGridStopping);
  if (Earlier != nullptr && Earlier != this)
    for (TGridStopping& g : Earlier->FGridStopping) previous.push_back(std::move(g));
  BindGridStopping(&previous, RunCalc.ElectronicStragglingModel);
  if (Earlier != nullptr && Earlier != this) Earlier->FGridStopping.clear();
}

// Looks for an earlier binding of the same particle that is still exact: the same tables with the
// same serials, the same concentrations in the same order and the same straggling model. Null when
// there is none.
TLayer::TGridStopping* TLayer::SameBinding(std::vector<TGridStopping>* Previous, int Z1, double M1,
                                           TElectronicStragglingModel StragglingModel) const {
  if (Previous == nullptr) return nullptr;
  // Bindings without tabulated straggling carry None, so the wanted model is mapped the same way:
  // a run with Bohr straggling can reuse a binding marked None.
  const TElectronicStragglingModel model =
      TablesStraggling(StragglingModel) ? StragglingModel : TElectronicStragglingModel::None;
  const auto n = static_cast<std::size_t>(NumElements);
  for (TGridStopping& p : *Previous) {
    // An empty S marks a binding without sums or one that has already been taken over.
    if (p.Z1 != Z1 || p.M1 != M1 || p.S.empty() || p.StragglingModel != model ||
        p.Table.size() != n || p.TableSerial.size() != n || p.C.size() != n)
      continue;
    bool same = true;
    for (std::size_t k = 0; same && k < n; ++k) {
      const TElement& e = *Element[static_cast<int>(k) + 1];
      const TStopData* t = e.FindStopData(Z1, M1);
      // Stored table pointers are not null, since a binding is kept when every element had a
      // table; t can therefore be read once it matches. The serial has to match too, because other
      // contents can stand at the same address.
      same = t == p.Table[k] && t->Serial == p.TableSerial[k] && e.c == p.C[k];
    }
    if (same) return &p;
  }
  return nullptr;
}

// Makes one binding for each particle in the first element's table list, provided every element
// has a table for it with exactly the same energies. One interval index then serves all the
// tables. For other particles no binding is made and the stopping is summed element by element.
void TLayer::BindGridStopping(std::vector<TGridStopping>* Previous,
                              TElectronicStragglingModel StragglingModel) {
  FGridStopping.clear();
  if (NumElements < 1) return;
  const TElement& first = *Element[1];
  for (int s = 1; s <= first.NumStops; ++s) {
    const TStopData* d = first.StopData[s];
    if (d == nullptr || d->Z1 < 1 || !(d->M1 > 0) || d->NumXY < 1) continue;
    // An earlier binding to the same tables and concentrations is taken
    // over whole, for the elements of this layer.
    if (first.FindStopData(d->Z1, d->M1) == d)
      if (TGridStopping* p = SameBinding(Previous, d->Z1, d->M1, StragglingModel)) {
        // The match was made on tables and concentrations, so the owners may still be another
        // layer's elements.
        for (int i = 1; i <= NumElements; ++i)
          p->Owner[static_cast<std::size_t>(i - 1)] = Element[i].get();
        // The source is emptied after the move, so that its remains cannot match a later particle.
        FGridStopping.push_back(std::move(*p));
        *p = TGridStopping{};
        continue;
      }
    TGridStopping g;
    g.Z1 = d->Z1;
    g.M1 = d->M1;
    const auto n = static_cast<std::size_t>(d->NumXY);
    // If the list holds two tables for one particle, the one FindStopData returns is bound and the
    // other is passed over.
    bool shared = first.FindStopData(g.Z1, g.M1) == d;
    for (int i = 1; shared && i <= NumElements; ++i) {
      const TStopData* t = Element[i]->FindStopData(g.Z1, g.M1);
      shared = t != nullptr && t->NumXY == d->NumXY && t->StoppingXY_E.size() >= n &&
               t->StoppingXY_S.size() >= n && t->StoppingXY_dSdE.size() >= n &&
               std::equal(t->StoppingXY_E.begin(), t->StoppingXY_E.begin() + d->NumXY,
                          d->StoppingXY_E.begin());
      g.Owner.push_back(Element[i].get());
      g.Table.push_back(t);
      g.TableSerial.push_back(t != nullptr ? t->Serial : 0);
    }
    // Intervals are looked up through the buckets of the first table, so a table without buckets
    // cannot be bound.
    if (shared && !d->XYBucket.empty()) {
      g.EFirst = d->StoppingXY_E[0];
      g.ELast = d->StoppingXY_E[n - 1];
      // This may drop the sums. The binding is stored all the same, because Stopping can still use
      // the shared grid element by element.
      BindSummedStopping(g, n, Previous, StragglingModel);
      FGridStopping.push_back(std::move(g));
    }
  }
}

// Solves the path integral of dE / S exactly for a stopping that is linear within each interval.
// Path holds this integral from the first grid energy; the layer's factor scales the stopping,
// which equals a path longer by Factor. With S = 10 and slope 0, E = 1050 in the interval from
// 1000 lies at path 5; Factor * dx = 3 leaves 2, so E2 = 1020.
bool TLayer::EnergyAfterPath(const TGridStopping& g, double Factor, double E, double dx, double& E2,
                             std::size_t* Interval) {
  // Written as a negated test so that a NaN energy is refused too.
  if (!(E >= g.EFirst && E <= g.ELast) || !(Factor > 0)) return false;
  const std::vector<double>& En = g.E;
  // The interval of E (En[j] <= E < En[j + 1], the last one for the last
  // point), as the table's buckets find it.
  std::size_t j = 0;
  // The caller's interval is just a hint and is checked before use; a wrong one costs a bucket
  // lookup. The second size test catches the largest index, for which + 1 wraps to 0.
  if (Interval != nullptr && *Interval + 1 < En.size() && *Interval < En.size() &&
      En[*Interval] <= E && E < En[*Interval + 1])
    j = *Interval;
  else
    j = static_cast<std::size_t>(g.Table[0]->BucketIntervalXY(E));
  // This is the interval of the start energy E, not that of E2.
  if (Interval != nullptr) *Interval = j;
  // Path over [E_j, x] of interval j and its inverse.
  const auto path = [&](std::size_t k, double x) {
    // With slope 0 the logarithm form has no value, so the path is dE / S. For small slopes log1p
    // keeps the digits that log(1 + x) would lose.
    const TGridStopping::TPathQuotients& q = g.Quotients[k];
    const double dE = x - En[k];
    return g.Slope[k] == 0 ? dE * q.InvS : std::log1p(dE * q.SlopeOverS) * q.InvSlope;
  };
  double p = path(j, E) - Factor * dx;
  if (p < 0) {
    // The path ends below interval j, so the position is taken from the start of the grid. With
    // Path 0, 2, 5, 9, j = 3 and p = -6, R is 3; k walks down to 1, and p becomes 1.
    const double R = g.Path[j] + p;
    if (R < 0) return false;  // below the grid
    // The last interval that begins at or below R: mostly one of the next
    // few below j, else by bisection.
    std::size_t k = j;
    for (int step = 0; step < 4 && k > 0 && g.Path[k] > R; ++step) --k;
    // Path[0] is 0 and R is not negative, so upper_bound cannot return the first entry and the - 1
    // stays in range.
    if (g.Path[k] > R)
      k = static_cast<std::size_t>(
              std::upper_bound(g.Path.begin(), g.Path.begin() + static_cast<long>(k) + 1, R) -
              g.Path.begin()) -
          1;
    j = k;
    p = R - g.Path[j];
  }
  const double d = g.Slope[j];
  // The inverse of path(): solving p = log1p(d * dE / S) / d for dE gives expm1(d * p) * S / d.
  E2 = En[j] + (d == 0 ? g.S[j] * p : std::expm1(d * p) * g.Quotients[j].SOverSlope);
  return true;
}

// Falls back to a single Runge-Kutta step over the whole dx when the grid does not serve. Its
// error estimate is discarded, so the accuracy there depends on a short dx. No cut-off at EMin is
// applied.
double TLayer::EnergyAfterPath(int Z1, double M1, double E, double dx, const TCalc& Calc) const {
  if (const TGridStopping* g = SummedStopping(Z1, M1, Calc)) {
    double E2 = 0;
    if (EnergyAfterPath(*g, StopFactor.GetFactor(Z1), E, dx, E2)) return E2;
  }
  double unused = 0;
  return E + EnergyLossRK_Single(Z1, M1, E, dx, Calc, unused);
}

// Tabulates the concentration-weighted sums of stopping and slope and, from them, the cumulative
// path. The layer's stopping factor is left out and applied at each use, so the sums do not depend
// on it.
void TLayer::BindSummedStopping(TGridStopping& g, std::size_t n,
                                std::vector<TGridStopping>* Previous,
                                TElectronicStragglingModel StragglingModel) const {
  g.C.clear();
  for (int i = 1; i <= NumElements; ++i) g.C.push_back(Element[i]->c);
  g.S.assign(n, 0);
  g.Slope.assign(n, 0);
  g.Path.assign(n, 0);
  const std::vector<double>& E = g.Table[0]->StoppingXY_E;
  g.E.assign(E.begin(), E.begin() + static_cast<long>(n));
  for (std::size_t j = 0; j < n; ++j) {
    for (int i = 1; i <= NumElements; ++i) {
      const TStopData& t = *g.Table[static_cast<std::size_t>(i - 1)];
      g.S[j] += Element[i]->c * t.StoppingXY_S[j];
      g.Slope[j] += Element[i]->c * t.StoppingXY_dSdE[j];
    }
    // The path integral divides by S, so one grid point without stopping rules out the sums for
    // the whole binding.
    if (!(g.S[j] > 0)) {
      g.S.clear();
      g.Slope.clear();
      g.Path.clear();
      return;
    }
  }
  g.Quotients.assign(n, {});
  for (std::size_t j = 0; j < n; ++j) {
    TGridStopping::TPathQuotients& q = g.Quotients[j];
    const double S = g.S[j], d = g.Slope[j];
    q.InvS = 1 / S;
    q.SlopeOverS = d / S;
    // For slope 0 these two quotients stay unset; their users test the slope first.
    if (d != 0) {
      q.InvSlope = 1 / d;
      q.SOverSlope = S / d;
    }
  }
  // The paths and straggling rates of an earlier binding of the same sums
  // serve again.
  if (TablesStraggling(StragglingModel)) g.StragglingModel = StragglingModel;
  // Compares the sums themselves and not the tables, so tables loaded anew with equal contents
  // still match. Clearing Path after the move makes the size test fail for an entry already used.
  if (Previous != nullptr)
    for (TGridStopping& p : *Previous)
      if (p.Z1 == g.Z1 && p.M1 == g.M1 && p.E == g.E && p.S == g.S && p.Slope == g.Slope &&
          p.C == g.C && p.Path.size() == n && p.StragglingModel == g.StragglingModel) {
        g.Path = std::move(p.Path);
        g.Omega2 = std::move(p.Omega2);
        p.Path.clear();
        p.Omega2.clear();
        return;
      }
  // Evaluated once per grid point for the one model of the run; LayerStraggling interpolates
  // between these values and sums over the elements for other models.
  if (g.StragglingModel != TElectronicStragglingModel::None) {
    g.Omega2.assign(n, 0);
    for (std::size_t j = 0; j < n; ++j)
      for (int i = 1; i <= NumElements; ++i)
        g.Omega2[j] +=
            Element[i]->c * Element[i]->ElStraggling(g.Z1, g.M1, g.E[j], StragglingModel);
  }
  // The path over interval j, from the sum at its upper end as the table's
  // slope gives it.
  for (std::size_t j = 0; j + 1 < n; ++j) {
    const double dE = E[j + 1] - E[j], d = g.Slope[j];
    const double S1 = g.S[j] + d * dE;
    // The logarithm below needs a positive stopping over the whole interval.
    if (!(S1 > 0)) {
      g.S.clear();
      g.Slope.clear();
      g.Path.clear();
      g.Quotients.clear();
      return;
    }
    // For S = 10, slope 0.01 and dE = 100 this adds log1p(0.1) / 0.01 = 9.53, between 100 / 11 and
    // 100 / 10. Each addition is positive, so Path rises steadily, which the bisection in
    // EnergyAfterPath relies on.
    g.Path[j + 1] = g.Path[j] + (d == 0 ? dE / g.S[j] : std::log1p(d * dE / g.S[j]) / d);
  }
}

void TLayer::AddRBSRutherford(int Z1, double M1, TCrSecKind RBSTyp, TListOfCrSecs& ListOfCrSecs) {
  for (int i = 1; i <= NumElements; ++i) Element[i]->AddRBSRutherford(Z1, M1, RBSTyp, ListOfCrSecs);
}

void TLayer::AddERDRutherford(int Z1, double M1, TListOfCrSecs& ListOfCrSecs) {
  for (int i = 1; i <= NumElements; ++i) Element[i]->AddERDRutherford(Z1, M1, ListOfCrSecs);
}

// ---------------------------------------------------------------------------
// Report

void TLayer::WriteFile(std::ostream& F) const {
  ReportLine(F, "Layer thickness (1E15 at/cm2): " + FormatFixedWidth(D, 9, 2));
  if (HasDDistribution())
    ReportLine(F, "Thickness variation FWHM(1E15 at/cm2): " +
                      FormatFixedWidth(sqrtX(s2) * kSigmaToFWHM, 9, 2));
  for (int i = 1; i <= NumElements; ++i) {
    Element[i]->WriteFile(F);
    // Tested after each element, so that a failing stream ends the report with an exception.
    if (!F) throw std::ios_base::failure("Write error in the layer report");
  }
  StopFactor.WriteFile(F);
  Porosity.WriteFile(F);
}

// ---------------------------------------------------------------------------
// Stopping and straggling

double TLayer::Stopping(int Z1, double M1, double E0, const TCalc& Calc) const {
  // Tries the summed grid first, then the elements' tables on their shared grid, and last each
  // element on its own.
  if (const TGridStopping* g = SummedStopping(Z1, M1, Calc);
      g != nullptr && E0 > 0 && E0 >= g->EFirst && E0 <= g->ELast) {
    const auto j = static_cast<std::size_t>(g->Table[0]->BucketIntervalXY(E0));
    // Linear within the interval: S = 20 and slope -0.01 at a point 50 keV above the grid energy
    // give 19.5 before the factor.
    return StopFactor.GetFactor(Z1) * (g->S[j] + g->Slope[j] * (E0 - g->Table[0]->StoppingXY_E[j]));
  }
  double sum = 0;
  if (const TGridStopping* g =
          IsTabulated(Calc.ElectronicStoppingModel) ? GridStopping(Z1, M1) : nullptr) {
    // Each element's table interpolated as TElement::Stopping does, in one
    // interval of the shared grid.
    const int k =
        E0 > 0 && E0 >= g->EFirst && E0 <= g->ELast ? g->Table[0]->BucketIntervalXY(E0) : -1;
    // Outside the shared grid the sum stays 0; nothing is extrapolated.
    if (k >= 0) {
      const auto j = static_cast<std::size_t>(k);
      const double dE = E0 - g->Table[0]->StoppingXY_E[j];
      for (int i = 1; i <= NumElements; ++i) {
        const TStopData& t = *g->Table[static_cast<std::size_t>(i - 1)];
        sum += Element[i]->c * (t.StoppingXY_S[j] + t.StoppingXY_dSdE[j] * dE);
      }
    }
    return StopFactor.GetFactor(Z1) * sum;
  }
  for (int i = 1; i <= NumElements; ++i)
    sum += Element[i]->c * Element[i]->Stopping(Z1, M1, E0, Calc);
  return StopFactor.GetFactor(Z1) * sum;
}

// Straggling rate per unit of path, weighted by concentration. Unlike the stopping, it is not
// multiplied by the layer's stopping factor.
double TLayer::ElStraggling(int Z1, double M1, double E0,
                            TElectronicStragglingModel StragglingModel) const {
  double sum = 0;
  for (int i = 1; i <= NumElements; ++i)
    sum += Element[i]->c * Element[i]->ElStraggling(Z1, M1, E0, StragglingModel);
  return sum;
}

double TLayer::LayerStraggling(int Z1, double M1, double E0,
                               TElectronicStragglingModel StragglingModel,
                               const TCalc& Calc) const {
  if (TablesStraggling(StragglingModel))
    if (const TGridStopping* g = SummedStopping(Z1, M1, Calc);
        g != nullptr && g->StragglingModel == StragglingModel && !g->Omega2.empty() &&
        E0 >= g->EFirst && E0 <= g->ELast) {
      const auto j = static_cast<std::size_t>(g->Table[0]->BucketIntervalXY(E0));
      // Linear between grid points: rates of 4 at 100 keV and 6 at 200 keV give 4.5 at 125 keV.
      const double t = (E0 - g->E[j]) / (g->E[j + 1] - g->E[j]);
      return g->Omega2[j] + t * (g->Omega2[j + 1] - g->Omega2[j]);
    }
  return ElStraggling(Z1, M1, E0, StragglingModel);
}

double TLayer::StragglingVariance(int Z1, double M1, double E1, double E2, double S1, double S2,
                                  double dx, TStragglingType ST, const TCalc& Calc) const {
  switch (ST) {
    case ElStraggling_Type:
      // The rate at the mean of the two energies stands for the whole step, so the step must be
      // short enough for the rate to change little.
      return LayerStraggling(Z1, M1, (E1 + E2) / 2, Calc.ElectronicStragglingModel, Calc) * dx;
    case PorosityStraggling_Type: {
      // A layer that is all pores (F = 1 up to rounding) holds no material
      // to spread the energy over.
      const double solid = 1 - Porosity.F();
      if (!(solid > MinSolidFraction)) return 0;
      const double S = (S1 + S2) / 2;
      // Dividing by the solid fraction enlarges the path: with F = 0.5, dx counts double.
      return S * S * Porosity.V() * dx / solid;
    }
    default:
      return 0;
  }
}

// For callers without settings: default ones with EarlierNumerics set, so the result does not
// depend on the settings of a run.
double TLayer::ElStraggling3Moment(int Z1, double M1, double E,
                                   TElectronicStragglingModel StragglingModel, double dx) const {
  TCalc earlier;
  earlier.EarlierNumerics = true;
  return ElStraggling3Moment(Z1, M1, E, StragglingModel, dx, earlier);
}

double TLayer::ElStraggling3Moment(int Z1, double M1, double E,
                                   TElectronicStragglingModel StragglingModel, double dx,
                                   const TCalc& Calc) const {
  double V;
  switch (StragglingModel) {
    case TElectronicStragglingModel::Bohr:
    case TElectronicStragglingModel::Chu:
      V = LayerStraggling(Z1, M1, E, StragglingModel, Calc) * dx;
      break;
    case TElectronicStragglingModel::Yang:  // the Chu value stands in for Yang's
      V = LayerStraggling(Z1, M1, E, TElectronicStragglingModel::Chu, Calc) * dx;
      break;
    // Other models get no third moment and thus add no skewness.
    default:
      V = 0;
  }
  // Bohr width of the step.
  const double sigmaB = sqrtX(ElStraggling(Z1, M1, E, TElectronicStragglingModel::Bohr) * dx);
  // A zero width, as for dx = 0, would make the division below fail.
  if (!(std::fabs(sigmaB) > 1e-20)) return 0;
  // V grows with dx and sigmaB with its square root, so the result is proportional to dx and the
  // moments of successive steps add up. The minus sign skews the distribution towards low
  // energies.
  return -0.00109715981813 * (E / M1) * std::pow(V, 1.5) / sigmaB;
}

double TLayer::Straggling3Moment(int Z1, double M1, double E1, double E2, double S1, double S2,
                                 double dx, TStragglingType ST, const TCalc& Calc) const {
  switch (ST) {
    case ElStraggling_Type:
      return ElStraggling3Moment(Z1, M1, (E1 + E2) / 2, Calc.ElectronicStragglingModel, dx, Calc);
    case PorosityStraggling_Type: {
      const double solid = 1 - Porosity.F();
      // The same limit as in StragglingVariance, so that variance and third moment vanish
      // together.
      if (!(solid > MinSolidFraction)) return 0;
      const double S = (S1 + S2) / 2;
      return S * S * S * Porosity.M() * dx / solid;
    }
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// Energy loss

double TLayer::EnergyLoss(int Z1, double M1, double E0, double dx, TIonMovement IM,
                          const TCalc& Calc, double& ErrTotal2) const {
  // With the layer's summed table the energy after the path follows
  // exactly; no integration error.
  if (const TGridStopping* g = SummedStopping(Z1, M1, Calc)) {
    double E2 = 0;
    // A particle that ends below EMin counts as stopped and loses everything: with E0 = 1000, E2 =
    // 8 and EMin = 10 the result is -1000, not -992. Z1 below 1 is exempt.
    if (EnergyAfterPath(*g, StopFactor.GetFactor(Z1), E0, dx, E2))
      return Z1 >= 1 && E2 < Calc.EMin ? -E0 : E2 - E0;
  }
  // The depth length of a sub-interval follows from the energy step and the
  // stopping at the start energy.
  const double S0 = Stopping(Z1, M1, E0, Calc);
  // Without stopping there is no loss, and the step length below would divide by 0.
  if (S0 == 0) return 0;
  double x = 0, E = E0;
  bool stopped;
  do {
    const double w = Calc.EnsureStepWidth(E, IM);
    // An energy step of 10 keV at S0 = 0.05 gives a length of 200. S0 stays that of the start
    // energy throughout, while the step width follows E.
    double h = std::min(w, E) / S0;
    if (x + h > dx) h = dx - x;
    E += EnergyLossRK_Auto(Z1, M1, E, h, h, Calc, ErrTotal2);
    x += h;
    stopped = Z1 >= 1 && E < Calc.EMin;
  } while (!stopped && x < dx);
  return stopped ? -E0 : E - E0;
}

// Integrates over dx with steps fitted to the error estimate and returns the energy change, which
// is negative for a loss. Squared errors are added to ErrTotal2, so the caller has to set its
// start value.
double TLayer::EnergyLossRK_Auto(int Z1, double M1, double E, double dx, double h0,
                                 const TCalc& Calc, double& ErrTotal2) const {
  // A non-positive accuracy would accept only error-free steps and shrink
  // the step without end.
  const double A = Calc.AccuracyRK > MinAccuracyRK ? Calc.AccuracyRK : MinAccuracyRK;
  double h = std::min(dx, h0);
  double x = 0, Ex = E;
  for (int n = 1; x < dx; ++n) {
    // A step that no longer advances x, or the last allowed trial, takes
    // the rest of the path at once.
    const bool forced = n >= MaxStepsRK || !(x + h > x);
    if (forced) h = dx - x;
    double e = 0;
    const double dE = EnergyLossRK_Single(Z1, M1, Ex, h, Calc, e);
    const double ae = std::fabs(e);
    if (ae <= A || forced) {
      Ex += dE;
      x += h;
      ErrTotal2 += e * e;
      // After a forced step x can round to just below dx, so the loop condition alone might not
      // end the loop.
      if (forced) break;
      // An error of A / 32 gives a factor of 0.9 * 2, so the next step is 1.8 h; growth is capped
      // at 5 h.
      h = e != 0 ? std::min(0.9 * h * std::pow(A / ae, 0.2), 5 * h) : 5 * h;
      h = std::min(h, dx - x);
    } else {
      // The step is repeated from the same x and Ex. An error of 16 A shrinks it to 0.45 h, and no
      // trial goes below a tenth of the one before.
      h = std::max(0.9 * h * std::pow(A / ae, 0.25), 0.1 * h);
    }
  }
  return Ex - E;
}

// One step over dx without any control of its accuracy. Err receives the difference between the
// two embedded solutions, which EnergyLossRK_Auto uses to accept or repeat the step.
double TLayer::EnergyLossRK_Single(int Z1, double M1, double E, double dx, const TCalc& Calc,
                                   double& Err) const {
  // Cash-Karp embedded Runge-Kutta coefficients.
  constexpr double b21 = 1.0 / 5;
  constexpr double b31 = 3.0 / 40, b32 = 9.0 / 40;
  constexpr double b41 = 3.0 / 10, b42 = -9.0 / 10, b43 = 6.0 / 5;
  constexpr double b51 = -11.0 / 54, b52 = 5.0 / 2, b53 = -70.0 / 27, b54 = 35.0 / 27;
  constexpr double b61 = 1631.0 / 55296, b62 = 175.0 / 512, b63 = 575.0 / 13824,
                   b64 = 44275.0 / 110592, b65 = 253.0 / 4096;
  constexpr double c1 = 37.0 / 378, c3 = 250.0 / 621, c4 = 125.0 / 594, c6 = 512.0 / 1771;
  constexpr double dc1 = c1 - 2825.0 / 27648, dc3 = c3 - 18575.0 / 48384,
                   dc4 = c4 - 13525.0 / 55296, dc5 = -277.0 / 14336, dc6 = c6 - 0.25;

  // dE/dx = -S(E): each stage k = dx * S at its stage energy.
  const double k1 = dx * Stopping(Z1, M1, E, Calc);
  const double k2 = dx * Stopping(Z1, M1, E - b21 * k1, Calc);
  const double k3 = dx * Stopping(Z1, M1, E - (b31 * k1 + b32 * k2), Calc);
  const double k4 = dx * Stopping(Z1, M1, E - (b41 * k1 + b42 * k2 + b43 * k3), Calc);
  const double k5 = dx * Stopping(Z1, M1, E - (b51 * k1 + b52 * k2 + b53 * k3 + b54 * k4), Calc);
  const double k6 =
      dx * Stopping(Z1, M1, E - (b61 * k1 + b62 * k2 + b63 * k3 + b64 * k4 + b65 * k5), Calc);
  // k2 has no weight in either solution, and k5 enters the error alone. For a constant stopping
  // each k equals dx * S, so the loss is exactly that and the error is 0 up to rounding.
  Err = -(dc1 * k1 + dc3 * k3 + dc4 * k4 + dc5 * k5 + dc6 * k6);
  return -(c1 * k1 + c3 * k3 + c4 * k4 + c6 * k6);
}
