/*
 * Keeps an owned stack of layers whose depth boundaries follow from their thicknesses, and answers
 * questions about the stack by looping over its layers. Edits change Layer.FItems, then bring
 * NumLayers into line and recompute x0, x1 and D, on which the depth lookup and the profile rely.
 * Init, or InitData followed by BindGrid, prepares the layers for transport; both Init and
 * InitData empty the surface-reach cache first. The composition lists merge the lists of the
 * single layers without duplicates. Input from an automation client is parsed completely before
 * the stack is touched, so a refused array changes nothing.
 */
#include "physics/transport/Target.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string_view>

#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/LayerComponents.h"

namespace {

constexpr std::string_view kLineBreak = "\r\n";
constexpr const char* kTitleBuild = "Problem building target";

std::string MaxLayersLine() {
  return ConcatWords("The maximum number of layers is", std::to_string(MaxLayers), ".");
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle and editing

TTarget::TTarget() { Reset(); }

TTarget::TTarget(TTargetType ATargetType) : TTarget() { FTargetType = ATargetType; }

// The delegated constructor runs first, so a null ATarget, which SetEqual ignores, leaves a valid
// empty stack.
TTarget::TTarget(const TTarget* ATarget) : TTarget() { SetEqual(ATarget); }

TTarget::~TTarget() = default;

// FTargetType is the one setting left alone, because callers reuse a stack for the same role.
void TTarget::Reset() {
  ReachSurface.Reset();
  DeleteAllLayers();
  D = 0;
  SubstrateRoughness = TSubstrateRoughness::None;
  RoughnessFWHM = 0;
  TargetOutShift = 0;
  Description.clear();
}

void TTarget::SetEqual(const TTarget* ATarget) {
  // Copying a stack onto itself must stop here, since DeleteAllLayers below would destroy the
  // source before it is read.
  if (ATarget == nullptr || ATarget == this) return;
  ReachSurface.Reset();
  DeleteAllLayers();
  FTargetType = ATarget->FTargetType;
  D = ATarget->D;
  SubstrateRoughness = ATarget->SubstrateRoughness;
  RoughnessFWHM = ATarget->RoughnessFWHM;
  ReachSurface.SetEqual(ATarget->ReachSurface);
  // AddLayer makes deep copies and recomputes the boundaries as it goes, so with at least one
  // layer D ends as the sum of the copied thicknesses, whatever was assigned above.
  for (int i = 1; i <= ATarget->NumLayers; ++i) AddLayer(ATarget->Layer[i].get());
  Description = ATarget->Description;
  TargetOutShift = ATarget->TargetOutShift;
}

// Without a registered dialog the box is skipped, and the caller's false result is the only sign
// of the failure.
void TTarget::ShowFullStack(const char* Title, const char* Text) {
  if (MessageDlgX)
    MessageDlgX->ShowError(Title, std::string(Text) + std::string(kLineBreak) + MaxLayersLine());
}

bool TTarget::AddLayer(const TLayer* ALayer) {
  if (NumLayers >= MaxLayers) {
    ShowFullStack("Problem adding layer",
                  "Cannot add a layer: The maximum number of layers has been reached.");
    return false;
  }
  Layer.FItems.push_back(std::make_unique<TLayer>(ALayer));
  NumLayers = Layer.Count();
  // Only the new last layer needs boundaries, as the layers above it did not move; this also
  // updates D.
  SetLayerBoundary(NumLayers);
  return true;
}

bool TTarget::InsertLayer(int lay, const TLayer* ALayer) {
  if (lay < 1) return false;
  if (NumLayers >= MaxLayers) {
    ShowFullStack("Problem inserting layer",
                  "Cannot insert a layer: The maximum number of layers has been reached.");
    return false;
  }
  if (lay > NumLayers) return AddLayer(ALayer);
  // FItems counts from 0, so layer lay sits at lay - 1. Inserting there makes the copy layer lay
  // and pushes the old one to lay + 1.
  Layer.FItems.insert(Layer.FItems.begin() + (lay - 1), std::make_unique<TLayer>(ALayer));
  NumLayers = Layer.Count();
  // The inserted thickness shifts each deeper layer, so the boundaries of the whole stack are
  // recomputed.
  SetLayerBoundary();
  return true;
}

// With UpdateLayerBoundary false, x0, x1 and D keep their old values; the caller must call
// SetLayerBoundary() before using depths again, for instance once after a series of deletions.
// Deleting several layers by number has to allow for the later ones moving up by one place.
bool TTarget::DeleteLayer(int lay, bool UpdateLayerBoundary) {
  if (lay < 1 || lay > NumLayers) return false;
  Layer.FItems.erase(Layer.FItems.begin() + (lay - 1));
  NumLayers = Layer.Count();
  if (UpdateLayerBoundary) SetLayerBoundary();
  return true;
}

bool TTarget::DeleteAllLayers() {
  while (!Layer.FItems.empty()) Layer.FItems.pop_back();
  NumLayers = 0;
  SetLayerBoundary();
  return true;
}

// Relies on x1 of the layer above being current, so after a change in the middle of the stack the
// layers must be handled from front to back. Thicknesses 100 and 50 give layer 1 the range 0 to
// 100, layer 2 the range 100 to 150, and D = 150.
void TTarget::SetLayerBoundary(int lay) {
  if (lay < 1 || lay > NumLayers) return;
  TLayer& l = *Layer[lay];
  l.x0 = lay == 1 ? 0.0 : Layer[lay - 1]->x1;
  l.x1 = l.x0 + l.D;
  if (lay == NumLayers) D = l.x1;
}

void TTarget::SetLayerBoundary() {
  // The loop below does nothing for an empty stack, so D has to be cleared here.
  if (NumLayers == 0) D = 0;
  for (int lay = 1; lay <= NumLayers; ++lay) SetLayerBoundary(lay);
}

bool TTarget::Init(const TListOfCrSecs& ListOfCrSecs, TListOfStops& ListOfStops,
                   TListOfStraggs& ListOfStraggs, const TCalc& Calc) {
  SetLayerBoundary();
  // Cache entries can end a particle at energy 0 without transport, so results gained with earlier
  // layers or stopping data must not survive a new initialisation. The editing methods AddLayer,
  // InsertLayer and DeleteLayer do not clear the cache themselves.
  ReachSurface.Reset();
  for (int lay = 1; lay <= NumLayers; ++lay)
    if (!Layer[lay]->Init(ListOfCrSecs, ListOfStops, ListOfStraggs, Calc)) return false;
  return true;
}

// Same sequence as Init, but each layer does only its data part; BindGrid has to follow for the
// rest. On false the layers after the failing one are left untouched.
bool TTarget::InitData(const TListOfCrSecs& ListOfCrSecs, TListOfStops& ListOfStops,
                       TListOfStraggs& ListOfStraggs, const TCalc& Calc) {
  SetLayerBoundary();
  ReachSurface.Reset();
  for (int lay = 1; lay <= NumLayers; ++lay)
    if (!Layer[lay]->InitData(ListOfCrSecs, ListOfStops, ListOfStraggs, Calc)) return false;
  return true;
}

// Layers are paired by number alone. If Earlier has 3 layers and this stack has 5, layers 4 and 5
// get a null partner.
void TTarget::BindGrid(const TCalc& RunCalc, TTarget* Earlier) {
  for (int lay = 1; lay <= NumLayers; ++lay)
    Layer[lay]->BindGrid(RunCalc, Earlier != nullptr && lay <= Earlier->NumLayers
                                      ? Earlier->Layer[lay].get()
                                      : nullptr);
}

void TTarget::AddRBSRutherford(int Z1, double M1, TCrSecKind RBSTyp, TListOfCrSecs& ListOfCrSecs) {
  for (int lay = 1; lay <= NumLayers; ++lay)
    Layer[lay]->AddRBSRutherford(Z1, M1, RBSTyp, ListOfCrSecs);
}

void TTarget::AddERDRutherford(int Z1, double M1, TListOfCrSecs& ListOfCrSecs) {
  for (int lay = 1; lay <= NumLayers; ++lay) Layer[lay]->AddERDRutherford(Z1, M1, ListOfCrSecs);
}

void TTarget::GetAtomData(bool Isotopes) {
  for (int lay = 1; lay <= NumLayers; ++lay) Layer[lay]->GetAtomData(Isotopes);
}

void TTarget::SetToMeanIsotope() {
  for (int lay = 1; lay <= NumLayers; ++lay) Layer[lay]->SetToMeanIsotope();
}

// Only the type is changed; s2 keeps its value, so HasValids2es still tests it.
void TTarget::SetNoDDistribution() {
  for (int lay = 1; lay <= NumLayers; ++lay)
    Layer[lay]->LayerRoughness.RoughnessType = RoughnessNone;
}

bool TTarget::ReadLayerRoughnessFromFile() {
  for (int lay = 1; lay <= NumLayers; ++lay) {
    TLayerRoughness& r = Layer[lay]->LayerRoughness;
    // The && keeps layers of other roughness types from opening a file.
    if (r.RoughnessType == RoughnessFromFile && !r.ReadFromFile()) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Counts and lookups

int TTarget::NumberOfElements() const {
  // Counts by building the merged list with cmin 0, so an element present in several layers counts
  // once.
  int n = 0;
  TElementZList list;
  MakeListOfElements(n, list, 0);
  return n;
}

int TTarget::NumberOfElements(int lay) const {
  if (lay < 1 || lay > NumLayers) return 0;
  return Layer[lay]->NumElements;
}

int TTarget::NumberOfIsotopes(int lay, int el) const {
  if (lay < 1 || lay > NumLayers) return 0;
  const TLayer& l = *Layer[lay];
  if (el < 1 || el > l.NumElements) return 0;
  return l.Element[el]->NumIsotopes;
}

// Each index is checked before it is used for the next level, because the element limit depends on
// the layer and the isotope limit on the element.
int TTarget::NumberOfCrSecs(int lay, int el, int iso) const {
  if (lay < 1 || lay > NumLayers) return 0;
  const TLayer& l = *Layer[lay];
  if (el < 1 || el > l.NumElements) return 0;
  const TElement& e = *l.Element[el];
  if (iso < 1 || iso > e.NumIsotopes) return 0;
  return e.Isotope[iso]->NumCrSecs;
}

// Needs current boundaries that do not decrease with depth. For starts 0, 10, 30, 60 and Depth 30,
// the last layer is ruled out, mid = 2 raises lo to 2, mid = 3 raises lo to 3, and the result is
// 3.
int TTarget::LayerNr(double Depth) const {
  // Written as a negated range test so that a NaN depth, for which each comparison is false, also
  // gives 0.
  if (NumLayers == 0 || !(Depth >= 0 && Depth <= D)) return 0;
  // Handles the back surface, and also establishes for the bisection below that Depth lies before
  // the start of layer hi.
  if (Depth >= Layer[NumLayers]->x0) return NumLayers;
  if (NumLayers <= 2) return 1;
  // Bisection on the layer starts: x0 of lo <= Depth < x0 of hi.
  int lo = 1, hi = NumLayers;
  // Ends when lo and hi are neighbours. Because the test uses >=, a depth shared by several starts
  // selects the deepest of those layers, passing over layers of zero thickness.
  while (hi > lo + 1) {
    const int mid = (lo + hi) / 2;
    if (Depth >= Layer[mid]->x0)
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

double TTarget::GetElementAmountbyZ(int Z) const {
  double sum = 0;
  for (int lay = 1; lay <= NumLayers; ++lay) sum += Layer[lay]->GetElementAmountbyZ(Z);
  return sum;
}

double TTarget::GetIsotopeAmountbyZAndM(int Z, double M) const {
  double sum = 0;
  for (int lay = 1; lay <= NumLayers; ++lay) sum += Layer[lay]->GetIsotopeAmountByZAndM(Z, M);
  return sum;
}

bool TTarget::ContainsElement(int Z) const {
  for (int lay = 1; lay <= NumLayers; ++lay)
    if (Layer[lay]->ContainsElement(Z)) return true;
  return false;
}

bool TTarget::ContainsIsotope(int Z, double M) const {
  for (int lay = 1; lay <= NumLayers; ++lay)
    if (Layer[lay]->ContainsIsotope(Z, M)) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Validity scans

namespace {

// Calls fails on the layers from the front and stops at the first hit. The scans built on it
// return a layer number, not a truth value: -1 means that all is well, so even the HasValid...
// results must be compared with -1. An empty stack gives -1.
template <class Fails>
int FirstFailing(const TLayerArray& Layer, int NumLayers, Fails fails) {
  for (int lay = 1; lay <= NumLayers; ++lay)
    if (fails(*Layer[lay])) return lay;
  return -1;
}

}  // namespace

int TTarget::ContainsUnknownElement() const {
  return FirstFailing(Layer, NumLayers, [](const TLayer& l) { return l.ContainsUnknownElement(); });
}

int TTarget::HasValidLayerNumberOfElements() const {
  return FirstFailing(Layer, NumLayers, [](const TLayer& l) { return l.NumElements < 0; });
}

// The layer's own check returns true for good input, hence the negation; the predicate must be
// true for a failing layer.
int TTarget::ConcentrationOK() const {
  return FirstFailing(Layer, NumLayers, [](const TLayer& l) { return !l.ConcentrationOK(); });
}

int TTarget::HasValidLayerThicknesses() const {
  return FirstFailing(Layer, NumLayers, [](const TLayer& l) { return l.D < 0; });
}

int TTarget::HasValidFactors() const {
  // Every ion counts, whatever the factor of Z 0 (neutrons and photons).
  return FirstFailing(Layer, NumLayers, [](const TLayer& l) {
    for (int Z = 1; Z <= TStopFactor::HighBoundary; ++Z)
      if (l.StopFactor.GetFactor(Z) <= 0) return true;
    return false;
  });
}

// Accepts a fixed set of types, so a newly introduced roughness type is reported as invalid until
// it is added here.
int TTarget::HasValidLayerRoughnesses() const {
  return FirstFailing(Layer, NumLayers, [](const TLayer& l) {
    const int t = l.LayerRoughness.RoughnessType;
    return t != RoughnessNone && t != RoughnessGamma && t != RoughnessFromFile;
  });
}

int TTarget::HasValids2es() const {
  return FirstFailing(Layer, NumLayers, [](const TLayer& l) { return l.s2 < 0; });
}

// ---------------------------------------------------------------------------
// Thickness distributions

bool TTarget::HasDDistribution() const {
  for (int lay = 1; lay <= NumLayers; ++lay) {
    const TLayer& l = *Layer[lay];
    const int t = l.LayerRoughness.RoughnessType;
    // A gamma distribution counts only with s2 above 0, while one from a file counts whatever s2
    // holds.
    if (((t == 2 || t == RoughnessGamma) && l.s2 > 0) || t == RoughnessFromFile) return true;
  }
  return false;
}

// Start with lay = 0 and feed each result back in to visit the layers in turn. The loop must stop
// at -1: passing -1 in again is treated like 0 and starts over at layer 1.
void TTarget::NextLayerWithDDistribution(int& lay) const {
  for (int i = std::max(lay, 0) + 1; i <= NumLayers; ++i)
    if (Layer[i]->HasDDistribution()) {
      lay = i;
      return;
    }
  lay = -1;
}

// ---------------------------------------------------------------------------
// Composition lists

void TTarget::MakeListOfElements(int lay, int& N, TElementZList& ElementList, double cmin) const {
  N = 0;
  if (lay < 1) return;
  TElementZList own;
  for (int i = lay; i <= NumLayers; ++i) {
    int n = 0;
    Layer[i]->MakeListOfElements(n, own, cmin);
    // The limit on N keeps the merged list within its fixed size; further new elements are
    // dropped.
    for (int j = 1; j <= n && N < MaxElementZ; ++j) {
      bool known = false;
      for (int k = 1; k <= N && !known; ++k) known = ElementList[k] == own[j];
      if (!known) ElementList[++N] = own[j];
    }
  }
  // Items counts from 0, so this range covers entries 1 to N. IdenticalElements and the tie order
  // of MakeOrderedListOfElements depend on the ascending order.
  std::sort(ElementList.Items.begin(), ElementList.Items.begin() + N);
}

void TTarget::MakeListOfElements(int& N, TElementZList& ElementList, double cmin) const {
  MakeListOfElements(1, N, ElementList, cmin);
}

void TTarget::MakeOrderedListOfElements(int& N, TElementZList& ElementList) const {
  MakeListOfElements(N, ElementList, 0);
  std::vector<std::pair<int, double>> amounts;
  for (int i = 1; i <= N; ++i)
    amounts.emplace_back(ElementList[i], GetElementAmountbyZ(ElementList[i]));
  // The input is ascending in Z and the sort is stable, so equal amounts stay in that order.
  // Elements 8, 14 and 26 with amounts 200, 500 and 200 come out as 14, 8, 26.
  std::stable_sort(amounts.begin(), amounts.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  for (int i = 1; i <= N; ++i) ElementList[i] = amounts[static_cast<std::size_t>(i - 1)].first;
}

std::string TTarget::OrderedListOfElements(int MaxElements) const {
  int n = 0;
  TElementZList list;
  MakeOrderedListOfElements(n, list);
  if (n == 0) return {};
  auto name = [&](int i) {
    return Trim(ListOfElements ? ListOfElements->ElementName(list[i]) : std::string("XX"));
  };
  // The first name is written before MaxElements is looked at, so a limit of 0 still yields one
  // name. With 4 elements and a limit of 2 the result is two names followed by " ...".
  std::string s = name(1);
  for (int i = 2; i <= std::min(n, MaxElements); ++i) s += " " + name(i);
  if (n > MaxElements) s += " ...";
  return s;
}

bool TTarget::IdenticalElements(const TTarget& ATarget) const {
  int n1 = 0, n2 = 0;
  TElementZList l1, l2;
  MakeListOfElements(n1, l1, 0);
  ATarget.MakeListOfElements(n2, l2, 0);
  // Both lists are sorted and free of duplicates, so comparing them place by place compares the
  // sets. Amounts and layer order play no part.
  return n1 == n2 && std::equal(l1.Items.begin(), l1.Items.begin() + n1, l2.Items.begin());
}

// The test runs one way only: ATarget may hold further elements. A stack without elements gives
// true.
bool TTarget::ContainsElements(const TTarget& ATarget) const {
  int n = 0;
  TElementZList list;
  MakeListOfElements(n, list, 0);
  for (int i = 1; i <= n; ++i)
    if (list[i] > 0 && !ATarget.ContainsElement(list[i])) return false;
  return true;
}

bool TTarget::SameElementsDeeperThan(int lay) const {
  if (lay < 1 || lay > NumLayers) return false;
  int n = 0;
  TElementZList list;
  // For the last layer the start lies beyond NumLayers, the list stays empty and the result is
  // true.
  MakeListOfElements(lay + 1, n, list, 0);
  for (int i = 1; i <= n; ++i)
    if (list[i] > 0 && !Layer[lay]->ContainsElement(list[i])) return false;
  return true;
}

void TTarget::MakeListOfIsotopes(int& N, TZandMList& IsotopeList, double cmin) const {
  N = 0;
  auto own = std::make_unique<TZandMList>();
  for (int lay = 1; lay <= NumLayers; ++lay) {
    int n = 0;
    Layer[lay]->MakeListOfIsotopes(n, *own, cmin);
    for (int j = 1; j <= n && N < MaxZandM; ++j) {
      const TZandM& zm = (*own)[j];
      bool known = false;
      // Masses are matched by SameIsotopeMass rather than by equality, so the entry kept is the
      // one met first, from the layer nearest the front.
      for (int k = 1; k <= N && !known; ++k)
        known = SameElement(IsotopeList[k].Z, zm.Z) && SameIsotopeMass(IsotopeList[k].M, zm.M);
      if (!known) IsotopeList[++N] = zm;
    }
  }
}

// ---------------------------------------------------------------------------
// Output

void TTarget::WriteFile(std::ostream& F) const {
  if (NumLayers == 0) ReportLine(F, "No layers");
  for (int lay = 1; lay <= NumLayers; ++lay) {
    ReportLine(F, ConcatWords("Layer", std::to_string(lay)));
    Layer[lay]->WriteFile(F);
  }
  ReportLine(F, "");
}

void TTarget::DepthProfileToStr(std::string& S, const std::string& DecimalSeparator) {
  S.clear();
  SetLayerBoundary();
  int n = 0;
  TElementZList list;
  MakeListOfElements(n, list, 0);
  const std::string eol(kLineBreak);
  S += "Depth";
  for (int i = 1; i <= n; ++i)
    S += "\t" + (ListOfElements ? ListOfElements->ElementName(list[i]) : std::string("XX"));
  // A row of zeros at depth 0 precedes the first layer, so that a plot rises from zero at the
  // surface.
  S += eol + "0";
  for (int i = 1; i <= n; ++i) S += "\t0";
  S += eol;
  for (int lay = 1; lay <= NumLayers; ++lay) {
    const TLayer& l = *Layer[lay];
    std::string columns;
    for (int i = 1; i <= n; ++i) {
      // Stays 0 when the layer lacks this element, which keeps the columns aligned with the
      // header.
      double c = 0;
      for (int el = 1; el <= l.NumElements; ++el)
        if (l.Element[el]->Z == list[i]) c = l.Element[el]->c;
      columns += "\t" + FloatToStrGeneral(c, DecimalSeparator);
    }
    // Two rows with the same concentrations draw a flat step. Layers of 100 and 200 give the
    // depths 0, 100, 100 and 300 after the leading zero row.
    S += FloatToStrGeneral(l.x0, DecimalSeparator) + columns + eol;
    S += FloatToStrGeneral(l.x1, DecimalSeparator) + columns + eol;
  }
}

// ---------------------------------------------------------------------------
// Automation input

namespace {

// One layer of an automation array, checked.
struct TArrayLayer {
  std::vector<std::pair<int, double>> Elements;  // (Z, c)
  double D = 0;
};

// Reads the array V (V[k-1] is index k); false with the reason in Title and
// Text.
bool ParseTargetArray(std::span<const double> V, std::vector<TArrayLayer>& Layers,
                      double& TargetOutShift, int& Index, std::string& Title, std::string& Text) {
  Title = kTitleBuild;
  std::size_t pos = 0;  // values read so far
  // Reads one value and moves on. As pos is raised before the finiteness test, it is then the
  // 1-based position of the value just read, as the message needs.
  auto next = [&](double& x) {
    if (pos >= V.size()) {
      Text = ConcatWords("The target array ends after", std::to_string(V.size()),
                         "values; its layer counts ask for more.");
      return false;
    }
    x = V[pos++];
    if (!std::isfinite(x)) {
      Text = ConcatWords("The value at position", std::to_string(pos),
                         "of the target array is not a finite number.");
      return false;
    }
    return true;
  };
  double value = 0;
  if (!next(value)) return false;
  // Still a double here, so that the range tests below run before the conversion to an integer
  // type, which would be undefined for a huge value.
  const double L = std::nearbyint(value);
  if (L < 0) {
    Text = "The number of layers in the target array is negative.";
    return false;
  }
  if (L > MaxLayers) {
    Title = "Problem adding layer";
    Text = "Cannot add a layer: The maximum number of layers has been reached." +
           std::string(kLineBreak) + MaxLayersLine();
    return false;
  }
  // Without a table of elements the limit is 0, so an array with any element is refused.
  const int highestZ = ListOfElements ? ListOfElements->HighestElement() : 0;
  Layers.assign(static_cast<std::size_t>(L), {});
  for (int k = 1; k <= static_cast<int>(L); ++k) {
    TArrayLayer& layer = Layers[static_cast<std::size_t>(k - 1)];
    if (!next(value)) return false;
    const double n = std::nearbyint(value);
    if (n < 0 || n > MaxLayerElements) {
      Text = ConcatWords("Layer", std::to_string(k), "of the target array has", FloatToStrX(0, n),
                         "elements; a layer holds 0 to", std::to_string(MaxLayerElements),
                         "elements.");
      return false;
    }
    for (int i = 1; i <= static_cast<int>(n); ++i) {
      double z = 0, c = 0;
      // Only finiteness is tested for c, and likewise for the layer's density; a negative density
      // passes and is left to HasValidLayerThicknesses.
      if (!next(z) || !next(c)) return false;
      z = std::nearbyint(z);
      if (z < 1 || z > highestZ) {
        Text =
            ConcatWords("Layer", std::to_string(k), "of the target array holds the atomic number",
                        FloatToStrX(0, z), ", which is not in the table of elements.");
        return false;
      }
      layer.Elements.emplace_back(static_cast<int>(z), c);
    }
    if (!next(layer.D)) return false;
  }
  if (!next(TargetOutShift)) return false;
  // One layer with two elements takes 1 + 1 + 4 + 1 + 1 = 8 values, so Index is 8, the position of
  // the shift; the next unread value is V[8].
  Index = static_cast<int>(pos);
  return true;
}

}  // namespace

bool TTarget::SetFromVariant(std::span<const double> V, bool BIsotopes, int& Index) {
  std::vector<TArrayLayer> parsed;
  double shift = 0;
  int index = 0;
  std::string title, text;
  if (!ParseTargetArray(V, parsed, shift, index, title, text)) {
    if (MessageDlgX) MessageDlgX->ShowError(title, text);
    return false;
  }
  // Built apart, then taken over whole.
  std::vector<std::unique_ptr<TLayer>> layers;
  layers.reserve(parsed.size());
  for (const TArrayLayer& p : parsed) {
    auto layer = std::make_unique<TLayer>();
    for (const auto& [Z, c] : p.Elements) {
      layer->AddElement(nullptr);
      // AddElement appends, so NumElements is the index of the element just added.
      TElement& e = *layer->Element[layer->NumElements];
      e.GetAtomData(Z, BIsotopes);
      e.c = c;
    }
    layer->D = p.D;
    layers.push_back(std::move(layer));
  }
  // Must come before the new layers and the shift are stored, since it deletes the layers and
  // zeroes TargetOutShift.
  Reset();
  Layer.FItems = std::move(layers);
  NumLayers = Layer.Count();
  SetLayerBoundary();
  TargetOutShift = shift;
  // Written on success only; after a refused array the caller's Index is unchanged.
  Index = index;
  return true;
}

bool TTarget::SetFromVariant(std::span<const double> V, bool BIsotopes) {
  int index = 0;
  return SetFromVariant(V, BIsotopes, index);
}
