/*
 * Runs one cross-section calculation from the command line to the result lines. RMTRMAIN lets
 * ReadInput collect the files in one RunInput, which Calculate then only reads. The point, level
 * and optical tables count from 1, so their entry 0 is a filler. Calculate hands two of the
 * collision strategies to their own runs; otherwise it prepares slots and levels once and then,
 * for each grid energy, forms the background, the R-matrix, the collision matrices and the
 * cross-section, in that order and through one shared Workspace. The input checks end the run
 * before the first energy is calculated.
 */
#include "engines/rmatrix/Rmtrmain.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "engines/rmatrix/CollisionMatrix.h"
#include "engines/rmatrix/EngineText.h"
#include "engines/rmatrix/OpticalModel.h"

namespace rmatrix {

namespace {

constexpr int kResultUnit = 1;
constexpr int kParameterUnit = 2;
constexpr int kPointUnit = 3;
constexpr int kOpticalUnit = 4;
constexpr int kBoundaryUnit = 5;
// Level n fills positions 12 + 7 (n - 1) to 18 + 7 (n - 1) of the level table: the first level 12
// to 18, the second 19 to 25.
constexpr int kFirstLevelPosition = 11;  // levels start after this position
constexpr int kLevelFields = 7;

std::size_t Index(int i) { return static_cast<std::size_t>(i); }

// Keeps the values in front of the first one that is not positive: energies 1.0, 2.0, 0, 3.0 leave
// the list 1.0, 2.0. The second value of each record is read and dropped.
void ReadPoints(engine::RunTime& rt, const EngineConfig& config, RunInput& in) {
  std::vector<float> all(Index(config.limits.points + 1), 0.0f);
  for (int i = 1; i <= config.limits.points && !rt.AtEnd(kPointUnit); ++i) {
    float second = 0.0f;
    rt.Read(kPointUnit, config.formats.points, engine::InList()(all[Index(i)])(second));
  }
  // The filler at entry 0 makes the number of points points.size() - 1, which RunGrid counts on.
  in.points.assign(1, 0.0f);
  for (int i = 1; i <= config.limits.points && all[Index(i)] > 0.0f; ++i)
    in.points.push_back(all[Index(i)]);
}

// Limits the tables and the divisions of the run rely on.
void CheckLimits(const EngineConfig& config, const RunInput& in) {
  const RunParameters& p = in.parameters;
  const std::string& dat = in.names.parameters;
  if (p.partialWaves < 0 || p.partialWaves > config.limits.partialWaves)
    StopWith(dat, ": partial-wave count %.0f is not 0 to %.0f", p.partialWaves,
             config.limits.partialWaves);
  // Only whole levels count: a table limit of 85 gives (85 - 11) / 7 = 10 levels, the 4 positions
  // left over being too few for another.
  const int maxLevels = (config.limits.levelTable - kFirstLevelPosition) / kLevelFields;
  if (p.levelCount < 0 || p.levelCount > maxLevels)
    StopWith(dat, ": level count %.0f is not 0 to %.0f", p.levelCount, maxLevels);
  if (config.wholeTargetSpinOnly) {
    // A spin of 1.5 rounds to 2 and gives |3 - 4| = 1, which stops the run; 1.0002 gives 0.0004
    // and passes as whole.
    const float twice = 2.0f * p.spin;
    if (p.spin < 0.0f || std::fabs(twice - 2.0f * std::round(p.spin)) > 0.001f)
      StopWith(dat,
               ": target spin %g not supported by this engine (whole, non-negative spins only)",
               p.spin);
  }
}

// Values of the parameter file that no calculation can use, named by their record:
// angle, energy range and step, target mass, charge and radius parameter.
void CheckRunValues(const RunInput& in) {
  const RunParameters& p = in.parameters;
  const std::string& dat = in.names.parameters;
  constexpr double kLargest = 1000.0;  // MeV, laboratory
  // The ranges are tested in negated form, here and below, so that a NaN, for which each
  // comparison is false, is rejected too.
  if (!(p.angle > 0.0f && p.angle <= 180.0f))
    StopWith("",
             "Input error in the command line, argument 2 (angle): %g degrees is not above 0 to "
             "180 degrees",
             p.angle);
  if (!(p.emin >= 0.0f && p.emin <= kLargest))
    StopWith("Input error in " + dat, ", record 5, lowest energy Emin: %g MeV is not 0 to %g MeV",
             p.emin, kLargest);
  if (!(p.emax >= 0.0f && p.emax <= kLargest))
    StopWith("Input error in " + dat, ", record 6, highest energy Emax: %g MeV is not 0 to %g MeV",
             p.emax, kLargest);
  if (!(p.estep >= 0.0f && p.estep <= kLargest))
    StopWith("Input error in " + dat,
             ", record 7, energy step Estep: %g MeV is not 0 (the point list) to %g MeV", p.estep,
             kLargest);
  // Equal limits are refused for an even grid only; with a step of 0 they can still pick a single
  // energy from the point list.
  if (p.estep > 0.00001f && !(p.emax > p.emin))
    StopWith("Input error in " + dat,
             ", record 6, highest energy Emax: %g MeV is not above Emin = %g MeV: no energy",
             p.emax, p.emin);
  if (!std::isfinite(p.spin))
    StopWith("Input error in " + dat, ", record 8, target spin-parity: %g is not a spin", p.spin);
  if (!(p.mt > 0.0f && p.mt < 500.0f))
    StopWith("Input error in " + dat,
             ", record 9, target mass MT: %g u is not a nuclear mass above 0", p.mt);
  if (!(p.zt >= 1.0f && p.zt <= 120.0f))
    StopWith("Input error in " + dat,
             ", record 10, target charge ZT: %g is not a nuclear charge 1 to 120", p.zt);
  if (!(p.r0 > 0.0f && p.r0 < 100.0f))
    StopWith("Input error in " + dat, ", record 11, radius parameter r0: %g fm is not positive",
             p.r0);
}

void CheckBoundaries(const EngineConfig& config, const RunInput& in) {
  // Only the first 2 x partialWaves channels of a slot are tested, so the later columns of a row
  // may hold zeros.
  for (int s = 1; s <= config.slots.slots; ++s)
    for (int c = 1; c <= 2 * in.parameters.partialWaves; ++c) {
      const float e = in.boundaries[Index(s)][Index(c)];
      if (!(e > 0.0f))
        StopWith(in.names.boundaries,
                 ": boundary energy %g MeV of slot %.0f, channel %.0f is not positive", e, s, c);
    }
}

}  // namespace

std::string ArgumentField(const std::string& argument, std::size_t width) {
  std::string s = argument.substr(0, width);
  s.resize(width, ' ');
  return s;
}

InputNames MakeInputNames(const std::string& baseField, const InputFiles& files) {
  return {baseField + files.parameters, baseField + files.points, baseField + files.optical,
          baseField + files.boundaries};
}

std::vector<float> EnergyGrid(const float* points, int count, float emin, float emax, float estep,
                              const GridRule& rule) {
  std::vector<float> grid;
  if (estep > rule.evenAbove) {
    // The quotient is cut to a whole number. From 1 to 2 MeV in steps of 0.25 it is 4, and the
    // added 1 gives five energies ending at 2; a rule that omits the last energy leaves four,
    // ending at 1.75.
    const int n = static_cast<int>((emax - emin) / estep) + (rule.lastEnergyOmitted ? 0 : 1);
    // Each energy is computed from emin instead of from its predecessor, so rounding errors do not
    // add up along the grid.
    for (int i = 1; i <= n; ++i) grid.push_back(emin + static_cast<float>(i - 1) * estep);
    return grid;
  }
  int first = 1, n = count;
  // The points outside the limits are counted, not located, so the list must ascend. For 1, 2, 3,
  // 4, 5 with limits 2 and 4, first becomes 2 and n falls to 4, then to 3, which yields 2, 3, 4.
  // At or below the threshold the whole list is used and emax has no effect.
  if (emin > rule.trimAbove) {
    for (int i = 1; i <= count; ++i) {
      if (points[i] < emin) ++first;
      if (points[i] > emax) --n;
    }
    n = n + 1 - first;
  }
  // With no point inside the limits n is 0 or less and the grid stays empty, which RunGrid turns
  // into a stop.
  for (int i = 1; i <= n; ++i) grid.push_back(points[first + i - 1]);
  return grid;
}

RunInput ReadInput(engine::RunTime& rt, const EngineConfig& config,
                   const std::vector<std::string>& args) {
  RunInput in;
  const std::string base = ArgumentField(ArgumentAt(args, 1), config.files.baseLength);
  in.names = MakeInputNames(base, config.files);

  const std::string angle = ArgumentAt(args, 2).substr(0, config.files.angleLength);
  // A malformed angle is reported with its text before a file is opened, so an existing result
  // file is not touched.
  try {
    engine::ReadListFrom(angle, engine::InList()(in.commandAngle));
  } catch (const engine::FormatError& e) {
    throw engine::EngineStop(
        {"Input error in the command-line angle \"" + angle + "\": " + e.what()});
  }
  in.result = TrimRight(ArgumentAt(args, 3).substr(0, config.files.resultLength));
  // Without a third argument the result goes to fort.1, named after the unit number.
  if (in.result.empty()) in.result = "fort." + std::to_string(kResultUnit);

  rt.Open(kParameterUnit, in.names.parameters, engine::FileStatus::Old);
  rt.Open(kResultUnit, in.result);
  rt.StartWrite(kResultUnit);
  // A missing point file is an empty point list: the even grid needs none.
  rt.Open(kPointUnit, in.names.points, engine::FileStatus::None, true);
  const bool boundaries = !config.files.boundaries.empty();
  if (boundaries) rt.Open(kBoundaryUnit, in.names.boundaries, engine::FileStatus::Old);

  ReadPoints(rt, config, in);

  RunParameters& p = in.parameters;
  rt.Read(kParameterUnit, config.formats.parameters,
          engine::InList()(p.opticalFlag)(p.levelCount)(p.partialWaves)(p.angle)(p.emin)(p.emax)(
              p.estep)(p.spin)(p.mt)(p.zt)(p.r0));
  // The angle in the file is read only to keep the list in step; the command-line value replaces
  // it and is the one CheckRunValues tests.
  p.angle = in.commandAngle;

  if (boundaries) {
    std::string header;
    rt.Read(kBoundaryUnit, "(A1)", engine::InList()(header, 1));
    for (int s = 1; s <= config.slots.slots; ++s)
      rt.Read(kBoundaryUnit, config.formats.boundaryRow,
              engine::InList()(&in.boundaries[Index(s)][1], kChannels));
  }

  // Every non-zero flag needs the optical file; what the potential is used for depends on the flag
  // and on the run that Calculate chooses.
  if (p.opticalFlag != 0) {
    rt.Open(kOpticalUnit, in.names.optical, engine::FileStatus::Old);
    rt.Read(kOpticalUnit, config.formats.optical,
            engine::InList()(in.opticalCode)(&in.optical[1], config.formats.opticalValues));
    // Tested here so that a bad code stops the run at once and not at the first OMSCAT call.
    if (!ParticleOf(in.opticalCode))
      StopWith(in.names.optical, ": projectile code %.0f is not 1 to 6", in.opticalCode);
  }

  // Has to come before the level records are read, because levelCount sets how many values are
  // stored in the table allocated below.
  CheckLimits(config, in);
  CheckRunValues(in);
  in.levelTable.assign(Index(config.limits.levelTable + 1), 0.0f);
  if (p.levelCount > 0)
    rt.Read(kParameterUnit, config.formats.levels,
            engine::InList()(&in.levelTable[kFirstLevelPosition + 1], kLevelFields * p.levelCount));
  return in;
}

std::vector<float> RunGrid(const EngineConfig& config, const RunInput& in) {
  const RunParameters& p = in.parameters;
  std::vector<float> grid = EnergyGrid(in.points.data(), static_cast<int>(in.points.size()) - 1,
                                       p.emin, p.emax, p.estep, config.grid);
  // An Emin of 0 passes CheckRunValues, since a point list may be used with it, but an even grid
  // starting at 0 stops here: the kinematics need a positive energy.
  for (float e : grid)
    if (!(e > 0.0f)) StopWith("", "energy %g MeV of the grid is not positive", e);
  // A run without an energy would end normally with an empty result.
  if (grid.empty())
    StopWith(p.estep > config.grid.evenAbove ? in.names.parameters : in.names.points,
             p.estep > config.grid.evenAbove
                 ? ": no energy to calculate: Emin %g to Emax %g MeV in steps of %g MeV"
                 : ": no energy to calculate: no point energy from Emin %g to Emax %g MeV",
             p.emin, p.emax, p.estep);
  return grid;
}

void Calculate(engine::RunTime& rt, const EngineConfig& config, const RunInput& in) {
  // The other two runs do not use the boundary energies, so the check of these comes after the
  // branch.
  if (config.strategy == CollisionStrategy::SingleChannel) return SingleChannelRun(rt, config, in);
  if (config.strategy == CollisionStrategy::LevelSum) return LevelSumRun(rt, config, in);
  const RunParameters& p = in.parameters;
  CheckBoundaries(config, in);
  const std::vector<float> grid = RunGrid(config, in);

  const RunConstants run =
      MakeRunConstants(config, p.spin, p.partialWaves, p.mt, p.zt, p.r0, p.angle);
  Workspace w;
  FACTAB(w.factorials);
  std::vector<DroppedChannel> dropped;
  BuildSlots(config.slots, p.spin, p.partialWaves, w.slots, &dropped);
  for (const DroppedChannel& d : dropped) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "Warning: slot J=%g keeps two orbital momenta; channel l=%d m=%d is dropped",
                  static_cast<double>(d.signedJ), d.l, d.m);
    rt.Console() << text << '\n';
  }
  const std::vector<LevelChannels> levels =
      PrepareLevels(run, w.slots,
                    LevelsOf(in.levelTable.data(), kFirstLevelPosition,
                             kFirstLevelPosition + kLevelFields * p.levelCount),
                    in.names.parameters);
  BoundaryShifts(run, in.boundaries, w);

  // The optical-model module with the run's angle in the second entry of its table.
  const bool optical = p.opticalFlag == 1;
  auto om = std::make_unique<OmStore>();
  om->angles.angleTable[2] = p.angle;
  om->depth = config.optical;
  const OmArguments omArguments = ArgumentsFromFile(in.optical);

  auto slotWaves = std::make_unique<SlotWaves>();
  for (float e : grid) {
    const ChannelKinematics kin = Kinematics(run, e);
    WaveTerms waves = HardSphereTerms(run, kin);
    // Without an optical potential the hard-sphere terms serve all slots; the cases below replace
    // them.
    slotWaves->fill(waves);
    if (optical) {
      // The minus sign marks e as a laboratory energy. The call renews X and Y for this energy, so
      // it must come before they are read.
      OMSCAT(*om, -e, static_cast<int>(p.zt), p.mt, in.opticalCode, omArguments);
      // The store keeps wave l at index l + 1; moving the pointers by one puts l = 0 at index 0.
      // The digits 1 and 2 are the spin state.
      const float* X1 = om->X[1].data() + 1;
      const float* Y1 = om->Y[1].data() + 1;
      const float* X2 = om->X[2].data() + 1;
      const float* Y2 = om->Y[2].data() + 1;
      switch (config.background) {
        case BackgroundRule::SingleElement:
          OpticalBackground(waves, p.partialWaves, X1, Y1);
          slotWaves->fill(waves);
          break;
        case BackgroundRule::SpinWeighted:
          SpinWeightedBackground(waves, p.partialWaves, X1, Y1, X2, Y2);
          slotWaves->fill(waves);
          break;
        case BackgroundRule::PerSlot:
          *slotWaves =
              SlotBackground(waves, w.slots, config.slots.slots, p.partialWaves, X1, Y1, X2, Y2);
          break;
      }
    }
    // RMATRX and CollisionMatrices return nothing and work on w, from which CrossSection takes its
    // value, so the three calls cannot be reordered.
    RMATRX(levels, e, w);
    CollisionMatrices(run, *slotWaves, e, w);
    const float sigma = CrossSection(run, kin, w);
    rt.Write(kResultUnit, config.resultFormat, {e, config.resultScale * sigma});
  }
}

void RMTRMAIN(engine::RunTime& rt, const EngineConfig& config,
              const std::vector<std::string>& args) {
  const RunInput input = ReadInput(rt, config, args);
  Calculate(rt, config, input);
}

}  // namespace rmatrix
