/*
 * Assembles the settings and callable steps that make one shared engine behave as four different
 * programs, and sizes an engine's storage from them. The first profile changes a few defaults, the
 * second changes many, and the other two copy the second and override parts of it. A change to the
 * second therefore reaches both copies unless they set the same field again. Steps receive the
 * engine as an argument, and the constructor takes over the finished profile before allocating
 * anything.
 */
#include "engines/reaction/core/ReactionProfile.h"

#include "engines/reaction/core/BuiltinPotentials.h"
#include "engines/reaction/core/Fit.h"
#include "engines/reaction/core/LevelRecords.h"
#include "engines/reaction/core/ResonanceSum.h"
#include "engines/reaction/core/RunData.h"

namespace reaction {

ReactionProfile DwbaEngineProfile() {
  ReactionProfile p;
  p.program = "dwba-engine";
  p.strategies.readChannels = [](ReactionEngine& eng) { readchn(eng, eng.run.nchan); };
  // READLEV takes the level count by reference and makes it positive, so run.nlev itself changes
  // here.
  p.strategies.readLevels = [](ReactionEngine& eng) {
    READLEV(eng, eng.run.nlev, eng.run.emaxAbs);
  };
  p.strategies.objective = EvaluateObjective;
  p.strategies.opticalPotential = [](ReactionEngine& eng, float E) { OPTSET(eng, E); };
  p.potentials.only6101Targets = true;
  p.strategies.resonanceSum = [](ReactionEngine& eng) {
    // CALCSUM gets a local copy, so nothing it might do to the argument reaches run.iprnt.
    int iprnt = eng.run.iprnt;
    CALCSUM(eng, iprnt);
  };
  return p;
}

// Serves as the base of the optical and third DWBA profiles, so check both before altering a
// value. The potential and resonance-sum steps are not assigned here and keep their defaults.
ReactionProfile DwbaEngine2Profile() {
  ReactionProfile p;
  p.program = "dwba-engine-2";
  // One record spans 77 columns: two five-digit integers, four skipped, one character, a two-digit
  // integer and six ten-column reals.
  p.formats.selection = "(2I5,4X,A1,I2,F10.5,5(E10.5))";
  p.deck.labAnglesToCm = false;
  p.deck.zeroGridStepStops = true;
  p.deck.levelFileEmptyWhenMissing = true;
  p.deck.selectionCountBySize = true;
  p.deck.selectionBackground = LevelSelection::kBackground;
  p.deck.missingStepEndsRun = true;
  p.numerics.gaussianFromFirstPoint = true;
  p.singleParticle.singlePrecisionConstants = true;
  p.singleParticle.consoleLines = false;
  p.singleParticle.optionErrorAfterBlankLine = true;
  p.singleParticle.maxPoints = 511;  // the search reads one pair beyond the mesh
  p.singleParticle.laterForm = true;
  p.singleParticle.coulombSeriesWarning = true;
  p.singleParticle.unconvergedWarning = true;
  p.potentials.known = {0, 2503, 4189, 6101, 6107};
  p.dwbaInput.transitions = "NTRANS";
  p.dwbaInput.mesh = "NMESH";
  p.dwbaInput.stateHeader = false;
  p.dwbaInput.tableLimits = true;
  p.deck.outputNamesFromBase = true;
  p.dwbaModule.coulombSwitch = "ICOUFF";
  p.dwbaModule.isovectorFromDepths = true;
  p.dwbaModule.multipoleForType1Only = true;
  p.dwbaModule.coulombKernelPowerL = true;
  p.dwbaModule.laterFiniteRange = true;
  p.dwbaModule.exitOwnMassRatio = true;
  p.dwbaModule.normalisationInDouble = true;
  p.dwbaModule.stopTextsAlone = true;
  p.numerics.singlePrecisionCoulombPhase = true;
  p.numerics.singlePrecisionCoulombConstants = true;
  p.numerics.singlePrecisionMeshConstants = true;
  p.numerics.etaFromStoredProduct = true;
  p.numerics.thrj0SignFromSecondArgument = true;
  p.numerics.singlePrecisionDeepStart = true;
  p.limits.opticalWorkspace = 7200000;
  p.limits.formFactorTable = 36000;
  p.angular.elasticAmplitudes = 156000;
  p.angular.storeWhileSwitchNonZero = true;
  p.resonance.twoPoleLevels = true;
  p.resonance.penfacPhases = true;
  p.resonance.doubleCmAngles = true;
  p.resonance.exitOfChannel2 = true;
  // The optical profile sets this to 0, which stands for the whole grid as one block, not for an
  // empty one.
  p.resonance.blockSize = 400;
  p.resonance.amplitudeCapacity = 676487;
  p.resonance.leamat = 2253250;
  p.resonance.overLimit = WorkspaceAction::Stop;
  p.resonance.background = true;
  p.resonance.tablesNeedOutputSwitch = true;
  p.resonance.laterObjective = true;
  // The channel, level and objective steps match those of the first profile; they are assigned
  // again because this profile starts from fresh defaults.
  p.strategies.readChannels = [](ReactionEngine& eng) { readchn(eng, eng.run.nchan); };
  p.strategies.readLevels = [](ReactionEngine& eng) {
    READLEV(eng, eng.run.nlev, eng.run.emaxAbs);
  };
  p.strategies.objective = EvaluateObjective;
  // The optical module's writers are empty; its driver and observables are the later form.
  p.strategies.writeIntegralTables = false;
  p.optical.driverRecordsEnergyIndex = true;
  p.optical.legendreLaterForm = true;
  p.optical.laterSpinObservables = true;
  return p;
}

ReactionProfile OpticalEngineProfile() {
  ReactionProfile p = DwbaEngine2Profile();
  p.program = "optical-engine";
  // Replaces every step copied from the second profile with its default, including the readers,
  // the objective and the writeIntegralTables switch. Any step meant for this profile has to be
  // assigned after this line.
  p.strategies = ReactionStrategies();
  p.optical.driverOpensFiles = false;
  p.optical.levelTablesFromGroundState = true;
  p.angular.elasticAmplitudes = 83200;
  p.numerics.singlePrecisionEtaInPartialWaves = true;
  // Levels of one pole, header "(2F10.5,4I5)"; the whole grid is one block.
  p.resonance.twoPoleLevels = false;
  p.resonance.blockSize = 0;
  p.resonance.maxPairs = 5;
  p.resonance.phaseTableLimit = 24000;
  p.resonance.leamat = 1203250;
  p.resonance.background = false;
  p.resonance.elasticSums = true;
  p.resonance.substateHeadings = false;
  // Narrows the copied list of five potential numbers to two.
  p.potentials.known = {0, 6101};
  p.potentials.only6101Targets = true;
  p.potentials.set6101 = Set6101::OpticalEngine;
  // A step it lacks is a fault of the build, not an end of its input.
  p.deck.missingStepEndsRun = false;
  return p;
}

// Keeps the second profile's steps as they are; they capture nothing, so the copies work on
// whichever engine is passed in.
ReactionProfile DwbaEngine3Profile() {
  ReactionProfile p = DwbaEngine2Profile();
  p.program = "dwba-engine-3";
  // Direct-level records without background coefficients, read only for a positive count.
  p.formats.selection = DeckFormats().selection;
  p.deck.selectionCountBySize = false;
  p.deck.selectionBackground = 0;
  p.resonance.background = false;
  p.resonance.tablesNeedOutputSwitch = false;
  p.resonance.resultTables = ResultTables::LastGroupAlways;
  p.resonance.sumsNeedDwbaSwitch = false;
  p.resonance.negativeCountSkipsDwba = false;
  p.potentials.set6107 = false;
  p.potentials.only6101Targets = true;
  return p;
}

// The set-up reads the member profile, not prof, which has already been moved from. Members are
// initialised in declaration order, so profile must stay declared ahead of sets.
ReactionEngine::ReactionEngine(engine::RunTime& runTime, ReactionProfile prof)
    : rt(runTime), profile(std::move(prof)), sets(profile.limits.angles) {
  const ReactionLimits& l = profile.limits;
  // The extra element lets indices run from 1 to the limit: a limit of 200 allocates 201 entries.
  run.E.assign(static_cast<std::size_t>(l.energies) + 1, 0.0f);
  run.angles.assign(static_cast<std::size_t>(l.angles) + 1, 0.0f);
  run.reactions.assign(static_cast<std::size_t>(l.reactions) + 1, ReactionRecord());
  // Every reaction gets its own energy row of full length, so memory grows with the product of
  // both limits.
  run.energiesByReaction.assign(static_cast<std::size_t>(l.reactions) + 1,
                                std::vector<float>(static_cast<std::size_t>(l.energies) + 1, 0.0f));
  run.selections.assign(static_cast<std::size_t>(l.selections) + 1, LevelSelection());
  // Overrides the default capacity and must be set before the first ground-state lookup, which
  // checks the file's record count against it.
  groundStates.capacity = l.groundStates;
}

}  // namespace reaction
