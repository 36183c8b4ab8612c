#pragma once
// Hand-made calculation logs in the layout of the simulation's writer: its
// own captions, CR LF line ends and a blank after every value.

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "simulation/CalcLog.h"

namespace zorvik::test {

// Reaction column numbers (1-based within a reaction's 78) of the log.
inline constexpr int colEnergyAtSurfaceTotal = 53;
inline constexpr int colStragglingAtSurfaceTotal = 54;
inline constexpr int colEnergyAfterFoil = 66;
inline constexpr int colDetectedEnergy = 75;
inline constexpr int colEnergyResolution = 78;

class TTestLog {
 public:
  // Value of column k (1-based) of reaction r (0-based; -1: the projectile
  // columns 2..35) at a depth.
  using TValue = std::function<double(int r, int k, double depth)>;
  // A caption as the log shall name it.
  using TCaption = std::function<std::string(const std::string&)>;

  explicit TTestLog(std::string LineEnd = "\r\n") : FEnd(std::move(LineEnd)) {
    FText = "ZORVIK 9.99 " + FEnd + "Generation: 1" + FEnd + "Initial depth [1e15 atoms/cm^2]: 0" +
            FEnd;
  }

  // The header of layer n with the reactions of its slots.
  void Layer(int n, const std::vector<std::string>& Reactions, const TCaption& Caption = {}) {
    FReactions = static_cast<int>(Reactions.size());
    if (n > 1) Line("End data");
    Line("");
    Line("Layer " + std::to_string(n));
    Line("Projectile data");
    int k = 0;
    for (int j = 1; j <= LogIonColumns; ++j)
      Line("Column " + std::to_string(++k) + Named(LogIonCaption(j), Caption));
    for (const std::string& r : Reactions) {
      Line("");
      Line(r);
      for (int j = 1; j <= LogReactionColumns; ++j)
        Line("Column " + std::to_string(++k) + Named(LogReactionCaption(j), Caption));
    }
    Line("");
    Line("Begin data");
    std::string ruler;
    for (int i = 1; i <= k; ++i) ruler += "     " + std::to_string(i) + "     ";
    Line(ruler);
  }
  // One data row of the current layer; with a dual-scattering section after
  // reaction DualAfter when it is one of the layer's.
  void Row(double depth, const TValue& Value, int DualAfter = -1) {
    std::string row = LogFixed(depth, 12) + " ";
    for (int k = 2; k <= LogIonColumns; ++k) row += Number(Value(-1, k, depth));
    for (int r = 0; r < FReactions; ++r) {
      for (int k = 1; k <= LogReactionColumns; ++k) row += Number(Value(r, k, depth));
      if (r == DualAfter) {
        row += FEnd + FEnd + "--------- Start dual scattering calculation ---------" + FEnd;
        row += "Dual scattering: Phi, Psi :      1.000     2.000" + FEnd;
        row += FEnd + "Generation: 2" + FEnd + FEnd + "Layer 1" + FEnd + "Projectile data" + FEnd;
        row += "Column 1: Depth of projectiles [1e15 atoms/cm^2]" + FEnd + "Begin data" + FEnd;
        row += "0.000 1.000 2.000 " + FEnd + "Dual scattering: Number of counts 5" + FEnd + FEnd;
        row += FEnd + FEnd + "--------- Stop dual scattering calculation ---------" + FEnd;
      }
    }
    Line(row);
  }
  void Raw(const std::string& Text) { FText += Text; }
  void End() {
    Line("Time needed for calculation (Sim): 12 ms");
    Line("Time needed for writing log file: 3 ms");
    Line("Time needed for progress window: 0 ms");
  }
  const std::string& Text() const { return FText; }
  void Write(const std::string& FileName) const {
    std::ofstream(FileName, std::ios::binary) << FText;
  }

 private:
  static std::string Named(const char* Caption, const TCaption& Rename) {
    return Rename ? Rename(Caption) : std::string(Caption);
  }
  static std::string Number(double v) { return LogExp(v, 23) + " "; }
  void Line(const std::string& s) { FText += s + FEnd; }

  std::string FEnd;
  std::string FText;
  int FReactions = 0;
};

}  // namespace zorvik::test
