#pragma once
// A stack of layers through which particles move: the sample, the absorber
// foil in front of the detector, the window in front of the sample and the
// separate stack of the outgoing path. The stack keeps the depth boundaries
// of its layers consistent, answers composition queries over all layers,
// runs the validity scans of the input checks, writes its report and depth
// profile, and carries particles from a depth to its surfaces.
//
// Depths and areal densities in 1e15 atoms/cm^2 from the front surface,
// energies in keV, masses in u, angles in rad. Layers are numbered from 1
// at the front surface.

#include <cassert>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "core/IonState.h"
#include "core/Modes.h"
#include "core/TransportKinds.h"
#include "physics/nuclear/CrSecKinds.h"
#include "physics/nuclear/Nuclides.h"
#include "physics/transport/Layer.h"
#include "physics/transport/ReachSurface.h"

class TCalc;
class TExitPathTable;
class TListOfCrSecs;
class TListOfStops;
class TListOfStraggs;

constexpr int MaxLayers = 10000;

// Owned layers of a stack, numbered 1..Count.
class TLayerArray {
 public:
  std::unique_ptr<TLayer>& operator[](int i) {
    assert(i >= 1 && i <= Count());
    return FItems[static_cast<std::size_t>(i - 1)];
  }
  const std::unique_ptr<TLayer>& operator[](int i) const {
    assert(i >= 1 && i <= Count());
    return FItems[static_cast<std::size_t>(i - 1)];
  }
  int Count() const { return static_cast<int>(FItems.size()); }

 private:
  friend class TTarget;
  std::vector<std::unique_ptr<TLayer>> FItems;
};

class TTarget {
 public:
  TTarget();
  explicit TTarget(TTargetType ATargetType);
  // Copy of ATarget; with none, an empty sample stack.
  explicit TTarget(const TTarget* ATarget);
  virtual ~TTarget();

  TTarget(const TTarget&) = delete;
  TTarget& operator=(const TTarget&) = delete;

  TTargetType TargetType() const { return FTargetType; }

  // --- Life cycle and editing
  // Deletes the layers, clears the cache and the values; the type stays.
  void Reset();
  void SetEqual(const TTarget* ATarget);  // null is ignored
  // Appends a copy of ALayer (an empty layer for null) and sets its
  // boundaries. A full stack shows "Problem adding layer" and gives false.
  bool AddLayer(const TLayer* ALayer);
  // Inserts a copy as layer lay, the later layers moving one place down; a
  // lay beyond the last layer appends. False without a message for lay < 1;
  // a full stack shows "Problem inserting layer" and gives false.
  bool InsertLayer(int lay, const TLayer* ALayer);
  // False (nothing changes) for lay outside 1..NumLayers.
  bool DeleteLayer(int lay, bool UpdateLayerBoundary);
  bool DeleteAllLayers();
  // x0 and x1 of layer lay from the layer above; D of the stack when lay is
  // the last layer. Other lay do nothing.
  void SetLayerBoundary(int lay);
  void SetLayerBoundary();
  // Boundaries, an empty cache, then every layer's Init in order; false
  // after the first layer that fails (the later ones are not initialised).
  bool Init(const TListOfCrSecs& ListOfCrSecs, TListOfStops& ListOfStops,
            TListOfStraggs& ListOfStraggs, const TCalc& Calc);
  // Init in two parts (see TLayer::InitData and TLayer::BindGrid); the
  // layers of Earlier, an earlier copy of this stack, lend their summed
  // stopping layer by layer.
  bool InitData(const TListOfCrSecs& ListOfCrSecs, TListOfStops& ListOfStops,
                TListOfStraggs& ListOfStraggs, const TCalc& Calc);
  void BindGrid(const TCalc& RunCalc, TTarget* Earlier = nullptr);
  void ResetReachSurface() { ReachSurface.Reset(); }
  void AddRBSRutherford(int Z1, double M1, TCrSecKind RBSTyp, TListOfCrSecs& ListOfCrSecs);
  void AddERDRutherford(int Z1, double M1, TListOfCrSecs& ListOfCrSecs);
  void GetAtomData(bool Isotopes);
  void SetToMeanIsotope();
  // No thickness distribution in any layer.
  void SetNoDDistribution();
  // Reads the thickness distribution of every layer that takes it from a
  // file; false after the first failure (the later files are not read).
  bool ReadLayerRoughnessFromFile();

  // --- Counts and lookups (0 for an index out of range)
  int NumberOfLayers() const { return NumLayers; }
  // Distinct elements of the whole stack.
  int NumberOfElements() const;
  int NumberOfElements(int lay) const;
  int NumberOfIsotopes(int lay, int el) const;
  int NumberOfCrSecs(int lay, int el, int iso) const;
  // The layer that contains Depth; a depth on a boundary belongs to the
  // deeper layer, the back surface to the last one. 0 outside 0..D or
  // without layers.
  int LayerNr(double Depth) const;
  double GetElementAmountbyZ(int Z) const;
  double GetIsotopeAmountbyZAndM(int Z, double M) const;
  bool ContainsElement(int Z) const;
  bool ContainsIsotope(int Z, double M) const;

  // --- Validity scans: the first failing layer, -1 when none fails
  int ContainsUnknownElement() const;
  int HasValidLayerNumberOfElements() const;
  int ConcentrationOK() const;
  int HasValidLayerThicknesses() const;
  // A layer fails when some ion (Z 1..100) has a stopping factor <= 0.
  int HasValidFactors() const;
  // Layers take no roughness type but none, gamma and from file.
  int HasValidLayerRoughnesses() const;
  int HasValids2es() const;

  // --- Thickness distributions
  // Some layer has a distribution in effect.
  bool HasDDistribution() const;
  // lay := the first layer after lay with a thickness distribution, -1
  // when there is none.
  void NextLayerWithDDistribution(int& lay) const;

  // --- Composition lists
  // Distinct atomic numbers of the layers lay..NumLayers with c >= cmin, at
  // most 100, ascending.
  void MakeListOfElements(int lay, int& N, TElementZList& ElementList, double cmin) const;
  void MakeListOfElements(int& N, TElementZList& ElementList, double cmin) const;
  // The elements by decreasing total amount; equal amounts by ascending Z.
  void MakeOrderedListOfElements(int& N, TElementZList& ElementList) const;
  // Element names in that order, at most MaxElements of them (the first
  // always), " ..." when there are more.
  std::string OrderedListOfElements(int MaxElements) const;
  bool IdenticalElements(const TTarget& ATarget) const;
  // Every element (Z > 0) of this stack occurs in ATarget.
  bool ContainsElements(const TTarget& ATarget) const;
  // Every element (Z > 0) below layer lay occurs in layer lay; false for an
  // invalid lay.
  bool SameElementsDeeperThan(int lay) const;
  // Distinct nuclides (same element, same mass number) in layer order, at
  // most 1000.
  void MakeListOfIsotopes(int& N, TZandMList& IsotopeList, double cmin) const;

  // --- Output
  // Report lines of every layer, then an empty line; a failed write throws
  // std::ios_base::failure.
  void WriteFile(std::ostream& F) const;
  // Tab-separated step profile of the concentrations over depth, lines
  // ending with CR LF, numbers with the given decimal separator. The
  // boundaries are recomputed first.
  void DepthProfileToStr(std::string& S, const std::string& DecimalSeparator);

  // --- Automation input
  // Rebuilds the stack from the flat numbers of an automation client; V[k-1]
  // holds array index k. Layout: the number of layers L; per layer its
  // number of elements n, n pairs (Z, c) and its areal density; last the
  // TargetOutShift. Counts and Z are rounded to integers (halves to even).
  // The whole array is checked first: when it is short, holds a value that
  // is not finite, a negative count, more than 40 elements in a layer, more
  // than 10000 layers or a Z outside the element table, an error box tells
  // why and the stack stays as it was (result false). Otherwise the stack
  // takes the layers with their boundaries, the cache and the other values
  // are cleared, the type stays, and Index is the position of the
  // TargetOutShift, so that a caller can read values behind it.
  bool SetFromVariant(std::span<const double> V, bool BIsotopes, int& Index);
  bool SetFromVariant(std::span<const double> V, bool BIsotopes);

  // --- Transport (TargetTransport.cpp)
  // Stopping and electronic straggling rate of the layer at Depth; 0
  // outside the stack.
  double Stopping(double Depth, int Z1, double M1, double E0, const TCalc& Calc) const;
  double ElStraggling(double Depth, int Z1, double M1, double E0,
                      TElectronicStragglingModel StragglingModel) const;
  // Carries Ion from its depth (shifted by TargetOutShift) through the
  // layers to the front surface (cosAngle > 0) or the back of the stack
  // (cosAngle < 0). A particle that cannot get there ends with energy 0;
  // a charged particle that falls below Calc.EMin is remembered in the
  // surface-reach cache, which later sets equal or less favourable starts
  // of its kind to energy 0 without any transport. A path parallel to the
  // surface (|cosAngle| < 1e-6) loses the particle.
  void EnergyAtSurface(TIonState& Ion, double cosAngle, const TCalc& Calc, bool EnergyLossOnly);
  // The same with straggling, each layer crossed by Table where it serves
  // the crossing (TExitPathTable) and by the layer's own propagation
  // elsewhere.
  void EnergyAtSurface(TIonState& Ion, double cosAngle, const TCalc& Calc,
                       TExitPathTable& Table);
  // The cross-section seen by Ion at isotope iso of element el of layer lay
  // and the reshaping of its electronic part (TIsotope.StragglingByCrossSec).
  // Indices must exist.
  void StragglingByCrossSec(int lay, int el, int iso, int CrsecNr, TIonState& Ion, double Theta,
                            double& CrSec, const TCalc& Calc) const;
  // Ion becomes the particle detected at Theta after the event of data set
  // CrsecNr at that isotope (TIsotope.Scatter). Indices must exist.
  void Scatter(int lay, int el, int iso, int CrsecNr, TIonState& IonState, double Theta) const;

  // Read access to the surface-reach cache.
  const TReachSurface& ReachSurfaceCache() const { return ReachSurface; }

  int NumLayers = 0;
  double D = 0;                // total areal density: x1 of the last layer
  // Distribution of the local tilt of the substrate.
  TSubstrateRoughness SubstrateRoughness = TSubstrateRoughness::None;
  double RoughnessFWHM = 0;    // FWHM of the tilt distribution, rad
  double TargetOutShift = 0;   // depth added before a particle is carried out
  TLayerArray Layer;
  std::string Description;

 private:
  // The full-stack error box of the given operation.
  static void ShowFullStack(const char* Title, const char* Text);
  // The walk of EnergyAtSurface; Cross(l) carries the particle across layer l.
  template <class TCross>
  void Walk(TIonState& Ion, double cosAngle, const TCalc& Calc, TCross Cross);

  TReachSurface ReachSurface;
  TTargetType FTargetType = ttTarget;
};
