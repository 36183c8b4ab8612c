#include "engines/reaction/optical/OpticalDriver.h"

#include <algorithm>

#include "engines/reaction/core/RunData.h"

namespace reaction {

std::string OutputFileName(const ReactionEngine& eng, const char* extension) {
  const RunData& r = eng.run;
  const auto n = std::min(r.baseName.size(), static_cast<std::size_t>(std::max(r.baseLength, 0)));
  return r.baseName.substr(0, n) + extension;
}

namespace {

std::size_t Ix(int v) { return static_cast<std::size_t>(v); }

// Connects a unit unless it is connected to that file already, which keeps its position.
void Connect(engine::RunTime& rt, int unit, const std::string& name) {
  if (rt.IsOpen(unit) && rt.FileName(unit) == name) return;
  rt.Open(unit, name, engine::FileStatus::Unknown);
}

}  // namespace

OpticalRun::OpticalRun(const ReactionEngine& eng) : ws(eng) {
  // A level table counted from the ground state starts without parities.
  if (eng.profile.optical.levelTablesFromGroundState)
    for (StateData& s : tables.state) s.parity.clear();
}

void CALCOPT(ReactionEngine& eng, OpticalRun& run, int iprint) {
  OpticalWorkspace& ws = run.ws;
  IntegralTables& tab = run.tables;
  const OpticalModuleOptions& opt = eng.profile.optical;
  const int nth = eng.run.nangl;
  const int nAngles = IntegralTables::kAngles;
  if (nth != 0 && opt.driverOpensFiles) Connect(eng.rt, 51, OutputFileName(eng, ".lv1"));
  // In the store's mode the angles and tables are skipped: for a set switch, or in the
  // later builds for a positive one.
  const CompoundStore* store = ws.compound;
  const bool storing =
      store != nullptr &&
      (eng.profile.angular.storeWhileSwitchNonZero ? store->flag > 0 : store->flag != 0);
  for (int ich = 1; ich <= eng.run.nchan; ++ich) {
    loadcn(eng, 1, ich);
    WorkingSet& set = eng.sets.first;
    tab.ClearEnergyTables();
    const int Z = set.projectileZ;
    if (Z > 0 && opt.driverOpensFiles) Connect(eng.rt, 47, OutputFileName(eng, ".rut"));
    // The ground state of the elastic headings; a level table counted from the ground
    // state is the residual nucleus's, which the driver does not fill.
    if (!opt.levelTablesFromGroundState)
      tab.state[1] = StateData{set.J, set.targetParity.substr(0, 1), 0.0f};
    for (int ie = 1; ie <= eng.run.nener; ++ie) {
      const float E = eng.run.E[Ix(ie)];
      if (opt.driverRecordsEnergyIndex && store && store->energyIndex) *store->energyIndex = ie;
      if (nth != 0) {
        for (int t = 1; t <= nAngles; ++t) {
          tab.angle[Ix(t)] = eng.run.angles[Ix(t)];
          set.angle(t) = eng.run.angles[Ix(t)];
        }
        for (auto* v : {&tab.rutherford, &tab.xs[0], &tab.xs[1]})
          std::fill(v->begin(), v->end(), 0.0f);
      }
      float sigang = 0;
      int nlm = 0;
      SPHOPT(eng, ws, iprint, 1, 1, set.twoS, set.targetParity, set.targetA, set.projectileSymbol,
             set.targetSymbol, nth, set.projectileMass / set.targetMass, set.targetCubeRoot,
             set.projectileCubeRoot, set.irad, set.ispo, E, &set.stepAndAngles[1], sigang, &nlm);
      if (storing) continue;
      const SlotResults& r = ws.slot[1];
      if (nth != 0) {
        for (int t = 1; t <= std::min(nth, nAngles); ++t) {
          tab.rutherford[Ix(t)] = static_cast<float>(r.rutherford()[t - 1]);
          tab.xs[0][Ix(t)] = static_cast<float>(r.ratio()[t - 1]);
          tab.xs[1][Ix(t)] = static_cast<float>(r.sigma()[t - 1]);
        }
        EXCOUT(eng, tab, E, tab.limit[Ix(ie)], 1, 0, 0, 0, nth, Z, set.projectileSymbol,
               set.targetSymbol, set.targetA);
      }
      STRFUN(eng, tab, 1, 1, ie, r.NLM, r.Ecm, r.k, r.eta, r.sigse, r.sigR, ws.Block(1, 3));
      VOLRMS(eng, tab, ie);
      tab.shapeElastic[Ix(ie)] = static_cast<float>(r.sigse);
      tab.reaction[Ix(ie)] = static_cast<float>(r.sigR);
      tab.total[Ix(ie)] = static_cast<float>(r.sigtot);
    }
    if (storing) return;
    INTOUT(eng, tab, 49, 1, Z, set.projectileSymbol, set.targetSymbol, set.targetA, 0);
  }
}

}  // namespace reaction
