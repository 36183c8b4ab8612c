#pragma once

// Per-build profile of the reaction engines: the limits, the deck formats and the
// calculation steps that the later parts of a build plug in. dwba-engine has one; the
// later builds add theirs.

#include <functional>
#include <string>
#include <vector>

namespace reaction {

struct ReactionEngine;

struct ReactionLimits {
  int energies = 3000;
  int angles = 500;
  int reactions = 50;
  int selections = 7;
  int groundStates = 3850;
  int logFactorials = 550;
  int opticalWorkspace = 9600000;  // lnsp1: doubles of the optical-model workspace
  int formFactorTable = 48000;     // lpdubl: doubles of the collective form-factor tables
};

struct DeckFormats {
  std::string title = "(10A8)";
  std::string control = "(16I5)";
  std::string grid = "(6F10.5)";
  std::string reaction = "(7I5,3(E10.5))";
  std::string selection = "(2I5,4X,A1,I2,F10.5)";
};

// Deck rules that differ between builds; the defaults are dwba-engine's.
struct DeckRules {
  bool labAnglesToCm = true;               // a frame flag above 0 converts the angle to c.m.
  bool zeroGridStepStops = false;          // a grid step of 0 stops instead of filling the cap
  bool levelFileEmptyWhenMissing = false;  // a missing level file reads as an empty one
  bool selectionCountBySize = false;       // |count| level selections for either sign
  int selectionBackground = 0;             // background coefficients ending a selection record
  bool missingStepEndsRun = false;         // a step the build lacks ends the run normally
  bool outputNamesFromBase = false;        // per-level and Rutherford files: base name + extension
};

// Sizes of the angular-distribution step.
struct AngularLimits {
  int elasticAmplitudes = 187200;  // lezmatr: elastic and DWBA amplitude matrices
  int angleAmplitudes = 26000;     // LEAMAT: amplitudes at the angles
  int legendreValues = 22000;      // NSVL: associated Legendre values
  // Amplitude-store mode of the later builds: amplitudes are filed while the switch is
  // not 0 and the angles are skipped only while it is positive. Here a set flag files
  // them and skips the angles.
  bool storeWhileSwitchNonZero = false;
};

// A step of the run; empty when the build does not have it yet.
using EngineStep = std::function<void(ReactionEngine&)>;
// Fills the potential block for the channel being set up at the energy E.
using PotentialStep = std::function<void(ReactionEngine&, float E)>;

struct ReactionStrategies {
  EngineStep readChannels;  // channel records of the deck
  EngineStep readDwba;      // DWBA input of the deck
  EngineStep readLevels;    // level records of the ".res" file
  EngineStep objective;     // the one evaluation of the objective function
  EngineStep resonanceSum;  // reached by the objective when selection records exist
  EngineStep dwbaDriver;    // reached by the objective when the DWBA switch is set
  // DWBA final state of the resonance sum with this 2J and excitation energy (within
  // 0.00001 MeV): its index, 0 when there is none.
  std::function<int(ReactionEngine&, int twoJ, float ex)> dwbaState;
  // DWBA energy step at the laboratory energy E for a state in one-level mode: the
  // direct amplitudes it leaves, l' fastest, then mI, ms, mb, mB.
  std::function<const double*(ReactionEngine&, float E, int state)> dwbaEnergy;
  PotentialStep opticalPotential;   // the built-in optical potentials
  bool writeIntegralTables = true;  // EXCOUT and INTOUT write their tables
  // Elastic sums: files the optical-model elastic amplitudes of channel 1 at every grid
  // energy into the direct array of the sums (the layout of the current direct level).
  EngineStep opticalAmplitudes;
};

// Numerics that differ between builds.
struct NumericOptions {
  bool singlePrecisionCoulombPhase = false;       // COULPH rounds its running phase to 32 bits
  bool singlePrecisionEtaInPartialWaves = false;  // RADMESH rounds eta in x - eta + 6
  bool gaussianFromFirstPoint = false;            // FORMWS starts its Gaussian at i1, not i1 - 1
  bool singlePrecisionCoulombConstants = false;   // COULFG in the later form (32-bit constants)
  bool singlePrecisionMeshConstants = false;      // every RADMESH partial-wave constant 32-bit
  bool etaFromStoredProduct = false;         // KINEM's eta = (32-bit eta sqrt(Ecm)) / sqrt(Ecm)
  bool thrj0SignFromSecondArgument = false;  // THRJ0 sign (-1)^(L/2 + 1 - b/2)
  bool singlePrecisionDeepStart = false;     // OPTSOL's deep-start constant 0.73576 32-bit
};

// Single-particle state search of the DWBA states.
struct SingleParticleOptions {
  bool singlePrecisionConstants = false;   // the search's and the kinematic constants are 32-bit
  bool consoleLines = true;                // the failure, width and phase lines of the search
  bool optionErrorAfterBlankLine = false;  // the option error after one blank line
  int maxPoints = 512;                     // mesh points of the potential table
  // The later build's search and wave builder: damping from the 14th pass, convergence
  // without the node test, its inward sweep (start weights and turning point from the
  // fixed part of the last point, signed growth test, outer nodes and sums over the
  // sweep), radii n h, the spin-orbit radius always in the matching radius, the Perey
  // norm by the sign of k^2 after the search and COULF2 in its later form.
  bool laterForm = false;
  bool coulombSeriesWarning = false;  // a console line when COULF2's series is cut unconverged
  bool unconvergedWarning = false;    // "Warning: single-particle state <n> not converged"
};

// DWBA input records.
struct DwbaInputRules {
  const char* transitions = "NDWL";  // names of the counts in the stop lines
  const char* mesh = "NRA";
  bool stateHeader = true;  // the "PARTICLE-HOLE WAVE FUNCTIONS:" header before the listed states
  // Counts above the tables stop at the control record, naming count and limit; a state
  // mesh above 200 points or without a central diffuseness stops naming the state.
  bool tableLimits = false;
};

// The DWBA module's form factors, amplitudes and energy step: what the later builds
// changed. The defaults are dwba-engine's.
struct DwbaModuleRules {
  const char* coulombSwitch = "ICOUL";  // name of the Coulomb switch in the loadfm stop line
  // loadfm prepares the tables for every type but transfer; the isovector type takes
  // the isovector depths (words 25 and 26) and no Coulomb table.
  bool isovectorFromDepths = false;
  // Only type 1 takes the multipole result (IFFMUL 1); the other collective types get
  // no nuclear form factor then, with a warning on the console.
  bool multipoleForType1Only = false;
  bool coulombKernelPowerL = false;    // diffuse charges: (r< / r>)^L on both sides of r
  bool laterFiniteRange = false;       // heavy transfers: the later inward pass and expansion
  bool exitOwnMassRatio = false;       // the exit channel's optical model with its own m1 / mt
  bool normalisationInDouble = false;  // type 2 and others: P1 fL in double precision
  bool stopTextsAlone = false;         // UNBIND's stop texts stand for the stop line
};

// What to do when the angular work array of a group is larger than its limit.
enum class WorkspaceAction {
  SkipGroup,  // message, the group gets no cross-section and no table; the run goes on
  Stop,       // message, then a fatal stop
};

// Which result tables the sums write.
enum class ResultTables {
  EachGroup,        // after each group, every member's table (rewound before each)
  LastGroupAlways,  // once after all groups, the members of the last group only, whatever
                    // the output switch
};

// Level records and resonance sums: what the later builds changed. The defaults are
// dwba-engine's.
struct ResonanceRules {
  // Levels with a second pole: header "(4F10.5,2I5)" (Er, Gamma, E2, Gamma2, 2J, pairs),
  // pair widths W5 and phases W6 for that pole, and the exit pairs' phase W7 (0 stands
  // for the next level's energy).
  bool twoPoleLevels = false;
  bool penfacPhases = false;        // channel phases of PENFAC instead of CHPHAS
  bool doubleCmAngles = false;      // c.m. angles kept in double, not single precision
  bool exitOfChannel2 = false;      // exit phases with channel 2's particles also for an
                                    // exit into channel 1's particles
  int blockSize = 0;                // energies per block to start from; 0: the whole grid
  long long amplitudeCapacity = 0;  // values of the packed amplitude array; 0: no limit
  long long leamat = 3603250;       // limit of the angular work array LENMATR
  WorkspaceAction overLimit = WorkspaceAction::SkipGroup;
  bool background = false;              // smooth background of the direct-level records
  bool tablesNeedOutputSwitch = false;  // result tables only for an output switch >= 1
  ResultTables resultTables = ResultTables::EachGroup;
  bool sumsNeedDwbaSwitch = true;      // no sums while the DWBA switch is 0
  bool negativeCountSkipsDwba = true;  // a negative direct-level count leaves out the DWBA
                                       // final-state search and amplitudes
  // The later build's objective: it starts from an empty deviation list, files code 4
  // as a changed potential set (read by its potentials), and records every other code
  // for the sums, which take up 85 (a background coefficient) and 86 to 89.
  bool laterObjective = false;
  // Elastic sums of optical-engine: the objective runs them whatever the direct-level
  // count; the elastic reactions over the whole grid from the optical-model amplitudes of
  // the channel, the resonance amplitudes with the entrance pairs as exit pairs, and the
  // Coulomb amplitude; result lines "(2F12.4)".
  bool elasticSums = false;
  int maxPairs = 11;              // angular-momentum pairs of a level in one channel
  long long phaseTableLimit = 0;  // NEN nL of the channel phase tables; 0: no limit
  bool substateHeadings = true;   // YMATR writes its heading above print level 6
};

// The forms of the built-in potential 6101.
enum class Set6101 {
  Later,          // awd linear in E on oxygen-16
  OpticalEngine,  // its own depths; Vv, Wd and awd linear in E on oxygen-16
};

// Built-in optical potentials of OPTSET; the defaults are dwba-engine's.
struct PotentialRules {
  // Numbers a channel record may name: the built-in sets, and 0 for no nuclear potential.
  // Any other number is refused when the channel records are read, and OPTSET leaves
  // the block of a number outside the list at 0.
  std::vector<int> known = {0, 2503, 4189, 6101};
  bool set6107 = true;           // 6107 is built in; else a channel naming it gets a zero potential
  bool only6101Targets = false;  // 6101 on a target other than carbon-12 and oxygen-16 stops
  Set6101 set6101 = Set6101::Later;
};

// Services of the optical module that differ between builds: the driver's files and
// energy index, the level tables of the excitation writer, the Legendre-coefficient
// distributions, the spin observables. The defaults are dwba-engine's.
struct OpticalModuleOptions {
  bool driverOpensFiles = true;             // CALCOPT opens ".lv1" and, per charged channel, ".rut"
  bool driverRecordsEnergyIndex = false;    // CALCOPT makes each energy's index the store's
  bool levelTablesFromGroundState = false;  // EXCOUT's level count includes the ground state
                                            // (level g on unit 50 + g, 50 levels), counts checked
  bool legendreLaterForm = false;     // ANGLEOUT writes no headings, interpolates the coefficients
                                      // the two bracketing energies hold, skips energies outside
                                      // the table and names the reason of a stop
  bool laterSpinObservables = false;  // RESUME takes LEGCF1 and LEGCF2 (no clean-up in LEGCF2)
};

struct ReactionProfile {
  std::string program;
  ReactionLimits limits;
  DeckFormats formats;
  DeckRules deck;
  NumericOptions numerics;
  AngularLimits angular;
  SingleParticleOptions singleParticle;
  ResonanceRules resonance;
  PotentialRules potentials;
  DwbaInputRules dwbaInput;
  DwbaModuleRules dwbaModule;
  ReactionStrategies strategies;
  OpticalModuleOptions optical;
};

// The profile of dwba-engine.
ReactionProfile DwbaEngineProfile();
// The profile of dwba-engine-2, the later build.
ReactionProfile DwbaEngine2Profile();
// The profile of dwba-engine-3: dwba-engine-2's with its own direct-level records (no
// background, none for a negative count), sums without the DWBA switch, one result table
// of the last group whatever the output switch, and the potentials 2503, 4189 and 6101.
ReactionProfile DwbaEngine3Profile();
// The profile of optical-engine: the later build's optical module with its own limits
// (83200 words of elastic amplitudes, eta rounded to 32 bits in the partial-wave count),
// a driver that opens no file and writers that write; level headers of one pole with at
// most 5 pairs, the elastic sums and potential 6101 alone. Its main program's steps come
// from maincalc::AddSteps.
ReactionProfile OpticalEngineProfile();

}  // namespace reaction
