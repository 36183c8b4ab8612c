/*
 * Stateless functions that compute what the small calculators show. ComputeStopping turns a list
 * position into a stack and layer through StoppingLayerOfItem, whose order has to match the texts
 * of StoppingLayerItems, and then runs the estimates on copies. The solid angle functions hand
 * lists in msr from one to the next by value, while the file between sessions holds sr. A failed
 * estimate leaves zeros in the result.
 */
#include "gui/dialogs/SmallCalculators.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <span>

#include "core/Constants.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/SimMath.h"
#include "core/StringUtils.h"
#include "formats/idf/IDFQuantities.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"
#include "platform/AtomicFile.h"
#include "validation/Estimates.h"

namespace zorvik::gui {

namespace {

// Values pass through a factor 0.001 on writing and 1000 on reading, so an exact comparison could
// miss an entry by a rounding error.
constexpr double SolidAngleTolerance = 1e-6;

bool AllFinite(std::initializer_list<double> Values) {
  return std::all_of(Values.begin(), Values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

std::vector<std::string> StoppingLayerItems(int TargetLayers, int FoilLayers, int WindowLayers) {
  std::vector<std::string> items;
  const struct {
    const char* Caption;
    int Count;
  } stacks[] = {{"Target: Layer", TargetLayers},
                {"Foil: Layer", FoilLayers},
                {"Window: Layer", WindowLayers}};
  for (const auto& stack : stacks)
    for (int i = 1; i <= stack.Count; ++i)
      items.push_back(ConcatWords(stack.Caption, std::to_string(i)));
  return items;
}

// With 2 target, 3 foil and 1 window layers, Index 3 gives k = 4 and 4 - 2 = 2, the second foil
// layer. Index -1 gives k = 0 and false, with Stack and LayerNr left as they were.
bool StoppingLayerOfItem(int Index, int TargetLayers, int FoilLayers, int WindowLayers, int& Stack,
                         int& LayerNr) {
  const int k = Index + 1;
  if (k >= 1 && k <= TargetLayers) {
    Stack = 0;
    LayerNr = k;
  } else if (k - TargetLayers >= 1 && k - TargetLayers <= FoilLayers) {
    Stack = 1;
    LayerNr = k - TargetLayers;
  } else if (k - TargetLayers - FoilLayers >= 1 && k - TargetLayers - FoilLayers <= WindowLayers) {
    Stack = 2;
    LayerNr = k - TargetLayers - FoilLayers;
  } else {
    return false;
  }
  return true;
}

TStoppingResults ComputeStopping(const TElement& Projectile, double E0, int ElementZ,
                                 const TTarget* const Stacks[3], int LayerItem, int Whole,
                                 const TCalc& Calc) {
  TStoppingResults r;
  // The transport's steps never end for an energy without a value.
  if (!std::isfinite(E0)) return r;
  const int z = Projectile.Z;
  const double m = Projectile.M;
  try {
    // The factor 1000 turns keV into the eV of the result.
    r.ElementStopping = StoppingInElement(z, m, E0, ElementZ, Calc) * 1000;
    if (!std::isfinite(r.ElementStopping)) r.ElementStopping = 0;
  } catch (const std::exception&) {
    r.ElementStopping = 0;
  }

  // A null stack counts as having no layers, so the stack found below is never null.
  auto layers = [&](int i) { return Stacks[i] ? Stacks[i]->NumberOfLayers() : 0; };
  int stack = 0;
  int layerNr = 0;
  if (StoppingLayerOfItem(LayerItem, layers(0), layers(1), layers(2), stack, layerNr)) {
    try {
      // The estimates prepare the stack they are given for this projectile.
      TTarget copy(Stacks[stack]);
      const double stopping = StoppingInLayer(z, m, E0, copy, layerNr, Calc) * 1000;
      double loss = 0;
      double variance = 0;
      EnergyLossInLayer(z, m, E0, copy, layerNr, Calc, loss, variance);
      const double straggling = FWHM(variance);
      // The three values are stored together or not at all, so no half-computed set is shown.
      if (AllFinite({stopping, loss, straggling})) {
        r.LayerStopping = stopping;
        r.LayerLoss = loss;
        r.LayerStraggling = straggling;
      }
    } catch (const std::exception&) {
    }
  }

  if (Whole >= 0 && Whole <= 2 && Stacks[Whole]) {
    try {
      TTarget copy(Stacks[Whole]);
      double loss = 0;
      double variance = 0;
      EnergyLossInTarget(z, m, E0, copy, Calc, loss, variance);
      const double straggling = FWHM(variance);
      if (AllFinite({loss, straggling})) {
        r.StackLoss = loss;
        r.StackStraggling = straggling;
      }
    } catch (const std::exception&) {
    }
  }
  return r;
}

double ParticlesTimesSr(double Charge, int ChargeState, double SolidAngle) {
  if (ChargeState < 1) return 0;
  // With about 1.602e-19 C per charge, 10 µC at state 2 are 3.12e13 particles, and 0.001 sr makes
  // that 3.12e10.
  return Charge * 1e-6 / (ChargeState * kElementaryCharge) * SolidAngle;
}

std::string ChargeStateName(int ChargeState) { return std::to_string(ChargeState) + "\u207A"; }

std::string SolidAnglesFileName() {
  return (Path ? Path->ToolsPath : std::string()) + "SolidAngles.dat";
}

std::vector<double> ReadSolidAngles(const std::string& FileName) {
  std::vector<double> values;
  TFreeFormatReader file;
  if (!file.Open(FileName)) return values;
  while (!file.SeekEof()) {
    double value = 0;
    // An entry that is not a number also discards the values read before it.
    if (!file.ReadReal(value)) return {};
    file.ReadLn();
    if (value != 0) values.push_back(value * 1000);
  }
  return values;
}

bool WriteSolidAngles(const std::string& FileName, std::vector<double> Values) {
  Sort(std::span<double>(Values), false);
  std::string text;
  for (double value : Values) {
    char buffer[32];
    // Without a format, to_chars writes the shortest text that reads back as the same double, with
    // a point in every locale.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value * 0.001).ptr;
    text.append(buffer, end);
    text += "\r\n";
  }
  if (zorvik::platform::WriteFileAtomically(FileName, text)) return true;
  if (MessageDlgX) MessageDlgX->ShowWriteFileError(FileName, "The file could not be written.");
  return false;
}

std::vector<double> WithSolidAngle(std::vector<double> Values, double Value) {
  Values.push_back(Value);
  int count = 0;
  // RemoveDuplicate can only move values within the span, so the vector is cut to the returned
  // count afterwards.
  RemoveDuplicate(std::span<double>(Values), SolidAngleTolerance, count);
  Values.resize(static_cast<std::size_t>(count));
  return Values;
}

std::vector<double> WithoutSolidAngle(std::vector<double> Values, double Value) {
  int count = 0;
  RemoveValue(std::span<double>(Values), Value, SolidAngleTolerance, count);
  Values.resize(static_cast<std::size_t>(count));
  return Values;
}

// For Alpha 10° and Theta 165° the codes 0, 1 and 4 give 5°, about 18° and 25°.
double CalculateBeta(double Alpha, double Theta, int Geometry) {
  constexpr double pi = std::numbers::pi;
  switch (Geometry) {
    case 0:
      return std::abs(pi - (Alpha + Theta));
    case 1:
      // Rounding may push the product just past 1, where acos would return NaN.
      return std::acos(std::clamp(-std::cos(Alpha) * std::cos(Theta), -1.0, 1.0));
    case 4:
      return std::abs(Alpha - Theta + pi);
    default:
      // The other cases never return a negative angle, so this value stands apart.
      return -pi / 2;
  }
}

// The items are not in code order: the second is code 4 and the third code 1.
int BetaGeometryOfItem(int Item) {
  switch (Item) {
    case 0:
      return 0;
    case 1:
      return 4;
    case 2:
      return 1;
    default:
      return -1;
  }
}

int ValidNumberOfPUIterations(double Value) {
  // NaN would pass through clamp, and its conversion to int is undefined. The limits of 2e9 fit an
  // int.
  if (std::isnan(Value)) return 1;
  return std::max(1, static_cast<int>(std::nearbyint(std::clamp(Value, -2.0e9, 2.0e9))));
}

}  // namespace zorvik::gui
