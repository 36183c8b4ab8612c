#pragma once
// The order in which the slab calculation and the calculation log visit the
// reactions of a layer: the elements from the last to the first, the
// isotopes of an element from the last to the first, the cross-section data
// sets of an isotope from the first to the last. Elements and isotopes whose
// concentration is not above 0 are skipped.

#include "physics/transport/Target.h"

// Slot(el, iso, CrsecNr) for every reaction of layer lay of Target;
// ElementDone(el) after the isotopes of every element with a concentration
// above 0 (also when it has no reaction).
template <class FSlot, class FElementDone>
void ForEachReactionSlot(const TTarget& Target, int lay, FSlot&& Slot, FElementDone&& ElementDone) {
  const TLayer& layer = *Target.Layer[lay];
  for (int el = Target.NumberOfElements(lay); el >= 1; --el) {
    const TElement& element = *layer.Element[el];
    if (!(element.c > 0)) continue;
    for (int iso = Target.NumberOfIsotopes(lay, el); iso >= 1; --iso) {
      if (!(element.Isotope[iso]->c > 0)) continue;
      const int n = Target.NumberOfCrSecs(lay, el, iso);
      for (int CrsecNr = 1; CrsecNr <= n; ++CrsecNr) Slot(el, iso, CrsecNr);
    }
    ElementDone(el);
  }
}

template <class FSlot>
void ForEachReactionSlot(const TTarget& Target, int lay, FSlot&& Slot) {
  ForEachReactionSlot(Target, lay, Slot, [](int) {});
}
