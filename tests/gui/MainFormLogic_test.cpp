// The main window's decisions without a widget: switches, the start-up
// wait, the caption, the gamma-line text, the dialogs' file types and
// filters, the save-changes answers, the busy state and the change hub.

#include "gui/main/MainFormLogic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/main/ChangeHub.h"
#include "gui/main/FileDialogs.h"
#include "simulation/PIGEList.h"

namespace {

using namespace zorvik::gui;

// Each case states the whole set of options, so a switch that turned on a second flag would fail
// too. A leading "/" does not by itself make a word a switch: "/tmp/run 7.xzvk" is the document.
// "PIGE" without a sign is a document name and sets no flag. A file name that is followed by a
// switch, as in "file.xzvk /Timing", leaves the document empty.
TEST(MainFormLogic, SwitchesAnywhereWithEitherSignInAnyCase) {
  struct Case {
    std::vector<std::string> Args;
    bool Server, Register, Unregister, PIGE, Timing;
    std::string Document;
  };
  const Case cases[] = {
      {{"zorvik"}, false, false, false, false, false, ""},
      {{"zorvik", "-Embedding"}, true, false, false, false, false, ""},
      {{"zorvik", "/AUTOMATION"}, true, false, false, false, false, ""},
      {{"zorvik", "/REGISTER"}, false, true, false, false, false, ""},
      {{"zorvik", "-unregister"}, false, false, true, false, false, ""},
      {{"zorvik", "-PIGE", "file.xzvk"}, false, false, false, true, false, "file.xzvk"},
      {{"zorvik", "file.xzvk", "/Timing"}, false, false, false, false, true, ""},
      {{"zorvik", "/tmp/run 7.xzvk"}, false, false, false, false, false, "/tmp/run 7.xzvk"},
      {{"zorvik", "-timing", "/data/a.zvk"}, false, false, false, false, true, "/data/a.zvk"},
      // A word that is no switch of the program, behind "-", is no document.
      {{"zorvik", "-verbose"}, false, false, false, false, false, ""},
      {{"zorvik", "PIGE"}, false, false, false, false, false, "PIGE"},
  };
  for (const Case& c : cases) {
    const TStartOptions o = ReadStartOptions(c.Args);
    // The last word differs from case to case, so it is enough to name the one that failed.
    const std::string line = c.Args.back();
    EXPECT_EQ(o.Server, c.Server) << line;
    EXPECT_EQ(o.Register, c.Register) << line;
    EXPECT_EQ(o.Unregister, c.Unregister) << line;
    EXPECT_EQ(o.PIGE, c.PIGE) << line;
    EXPECT_EQ(o.Timing, c.Timing) << line;
    EXPECT_EQ(o.DocumentName, c.Document) << line;
    // Both answers follow from the flags. A server run and the two registration runs show no
    // start-up window, but only the registration runs are minimised.
    EXPECT_EQ(o.ShowStartUp(), !c.Server && !c.Register && !c.Unregister) << line;
    EXPECT_EQ(o.Minimised(), c.Register || c.Unregister) << line;
  }
}

// The wait is what the first argument leaves of 2000: 300 leaves 1700 and 1999 leaves 1. The
// results are compared as unsigned numbers, so beyond 2000 the difference has to stop at 0 instead
// of wrapping round.
TEST(MainFormLogic, StartUpWindowStaysTwoSecondsExceptForAServer) {
  EXPECT_EQ(StartUpWaitTime(300, false), 1700u);
  EXPECT_EQ(StartUpWaitTime(1999, false), 1u);
  EXPECT_EQ(StartUpWaitTime(2000, false), 0u);
  EXPECT_EQ(StartUpWaitTime(2500, false), 0u);
  // A value of 0 gives no wait at all, not the full 2000.
  EXPECT_EQ(StartUpWaitTime(0, false), 0u);
  EXPECT_EQ(StartUpWaitTime(300, true), 0u);
}

TEST(MainFormLogic, CaptionAndGammaLineText) {
  EXPECT_EQ(CaptionProgramPart(TSimulationMode::Particles), "ZORVIK");
  EXPECT_EQ(CaptionProgramPart(TSimulationMode::GammaLines), "ZORVIK/PIGE");

  TPIGEList list;
  // An empty list still gives the line with the number and a blank one, but no column headings.
  EXPECT_EQ(PIGEMemoLines(list), (std::vector<std::string>{"Number of Gamma lines: 0", ""}));
  list.AddCounts(1779.03, 1234.5);
  list.AddCounts(440, 20);
  // The lines keep the order in which they were added, 1779.03 before 440, and are not sorted by
  // energy. Both numbers get three decimals.
  EXPECT_EQ(PIGEMemoLines(list),
            (std::vector<std::string>{"Number of Gamma lines: 2", "", "Energy       Counts",
                                      " (keV)", "1779.030   1234.500", "440.000   20.000"}));
}

TEST(MainFormLogic, FileTypesAndNamesOfTheDocumentDialogs) {
  // The argument is the place, counted from one, in the filter list checked below: place 2
  // (*.xzvk) gives 2, place 3 (*.zvk) gives 0 and place 4 (the IBA formats) gives 1. The entry for
  // all Zorvik files gives -1, and so does a place the list does not have, such as 7.
  EXPECT_EQ(OpenDialogFileType(1), -1);
  EXPECT_EQ(OpenDialogFileType(2), 2);
  EXPECT_EQ(OpenDialogFileType(3), 0);
  EXPECT_EQ(OpenDialogFileType(4), 1);
  EXPECT_EQ(OpenDialogFileType(7), -1);
  // Filter 1 puts .xzvk in place of .zvk. Filter 2 covers two extensions, so it adds .xml to a
  // bare name but leaves run.idf as it is.
  EXPECT_EQ(SaveDialogFileName("/d/run.zvk", 1), "/d/run.xzvk");
  EXPECT_EQ(SaveDialogFileName("/d/run", 1), "/d/run.xzvk");
  EXPECT_EQ(SaveDialogFileName("/d/run.xzvk", 1), "/d/run.xzvk");
  EXPECT_EQ(SaveDialogFileName("/d/run", 2), "/d/run.xml");
  EXPECT_EQ(SaveDialogFileName("/d/run.idf", 2), "/d/run.idf");

  const QStringList open = NameFilters(OpenDocumentFilter);
  EXPECT_EQ(open, (QStringList{"All Zorvik data files (*.xzvk *.zvk)", "Zorvik data files (*.xzvk)",
                               "Zorvik data files version 6 and earlier (*.zvk)",
                               "IBA data format files (*.xml *.idf)"}));
  // Places count from one here and from zero in the list, so at(2) is found at 3. A filter that is
  // not in the list falls back to the first entry.
  EXPECT_EQ(FilterIndexOf(open, open.at(2)), 3);
  EXPECT_EQ(FilterIndexOf(open, "Other (*.txt)"), 1);
  EXPECT_EQ(NameFilters("Text files|*.txt;*.dat"), (QStringList{"Text files (*.txt *.dat)"}));
  EXPECT_TRUE(NameFilters("").isEmpty());
}

TEST(MainFormLogic, SaveChangesAnswers) {
  // Answer 2 stops the action while there are unsaved changes. With the data already saved the
  // answer does not matter.
  EXPECT_EQ(SaveQueryAction(true, 2), TSaveQueryAction::GoOn);
  EXPECT_EQ(SaveQueryAction(false, 6), TSaveQueryAction::Save);
  EXPECT_EQ(SaveQueryAction(false, 7), TSaveQueryAction::GoOn);
  EXPECT_EQ(SaveQueryAction(false, 2), TSaveQueryAction::Stop);
}

TEST(MainFormLogic, OneBusyStateForEveryRun) {
  ReactionsChoosen = true;
  TMainFormState s;
  EXPECT_FALSE(s.Busy());
  EXPECT_TRUE(s.CalculateEnabled());
  EXPECT_TRUE(s.DocumentCommandsEnabled());
  // Pointers to members let the loop raise one flag at a time on a fresh state, which shows that
  // any one run alone blocks the others.
  bool TMainFormState::*runs[] = {&TMainFormState::CalculatingSpectrum,
                                  &TMainFormState::FittingSpectrum, &TMainFormState::PileupRunning};
  for (bool TMainFormState::*run : runs) {
    TMainFormState busy;
    busy.*run = true;
    EXPECT_TRUE(busy.Busy());
    EXPECT_FALSE(busy.CalculateEnabled());
    EXPECT_FALSE(busy.DocumentCommandsEnabled());
  }
  // Without reactions a run chooses them first.
  ReactionsChoosen = false;
  EXPECT_TRUE(s.CalculateEnabled());
  // Both flags are first set to the opposite of what the reset has to give, so that its work can
  // be seen. It reaches the global DataSaved as well as the state's own warning flag.
  DataSaved = false;
  s.ShowDualScatteringWarningAgain = false;
  s.ResetDocumentFlags();
  EXPECT_TRUE(DataSaved);
  EXPECT_FALSE(ReactionsChoosen);
  EXPECT_TRUE(s.ShowDualScatteringWarningAgain);
}

TEST(ChangeHub, MessagesAndTheirBitsToEffectsAndWindows) {
  using V = std::vector<std::string>;
  struct Case {
    unsigned Msg;
    std::uintptr_t Bits;
    bool Stale, StaleUnlessOld, Atoms, Stops, Straggs, Axis, Chi2;
    // Compared as a whole: the order of the windows counts, and so does a window listed twice.
    V Refresh;
  };
  // The bits add up. For WM_SETUPCHANGE, 40 is 32 + 8 and brings in two more windows, while
  // SetupExperimentForm and ESpreadForm are refreshed whatever the bits. With 0xFFFF,
  // WM_CALCCHANGE lists CalculationStoppingForm twice; bit 4 alone lists it once.
  const Case cases[] = {
      {WM_SETUPCHANGE, 0, false, false, false, false, false, false, false,
       V{"SetupExperimentForm", "ESpreadForm"}},
      {WM_SETUPCHANGE, 1, true, false, false, false, false, false, false,
       V{"SetupCalculationForm", "SetupExperimentForm", "ESpreadForm"}},
      {WM_SETUPCHANGE, 2, true, false, false, false, false, false, false,
       V{"SetupExperimentForm", "ESpreadForm"}},
      {WM_SETUPCHANGE, 4, false, false, false, false, false, true, false,
       V{"SetupExperimentForm", "ESpreadForm"}},
      {WM_SETUPCHANGE, 40, false, false, false, false, false, false, false,
       V{"DeadTimeForm", "PileupSubtractForm", "SetupExperimentForm", "ESpreadForm"}},
      {WM_SETUPCHANGE, 0xFFFF, true, false, false, false, false, true, false,
       V{"SetupCalculationForm", "DeadTimeForm", "PileupSubtractForm", "SetupExperimentForm",
         "ESpreadForm"}},
      {WM_CALCCHANGE, 0, false, false, false, false, false, false, false,
       V{"SetupCalculationForm"}},
      {WM_CALCCHANGE, 0xFFFF, true, false, true, true, true, false, false,
       V{"TargetForm", "FoilForm", "WindowForm", "IsotopeForm", "DeadTimeForm",
         "PileupSubtractForm", "CalculationStoppingForm", "CalculationStoppingForm", "CrossSecForm",
         "SetupCalculationForm"}},
      {WM_CALCCHANGE, 4, false, false, false, true, false, false, false,
       V{"CalculationStoppingForm", "SetupCalculationForm"}},
      {WM_TARGETCHANGE, 0, false, false, false, false, false, false, false,
       V{"CalculationStoppingForm", "TargetForm", "TargetRoughnessForm", "FitForm"}},
      {WM_TARGETCHANGE, 1, false, true, false, false, false, false, false,
       V{"IsotopeForm", "CalculationStoppingForm", "TargetForm", "TargetRoughnessForm", "FitForm"}},
      {WM_FOILCHANGE, 0, false, false, false, false, false, false, false,
       V{"CalculationStoppingForm", "FoilForm", "FoilRoughnessForm", "FitForm"}},
      {WM_WINDOWCHANGE, 3, false, false, false, false, false, false, false,
       V{"CalculationStoppingForm", "WindowForm", "WindowRoughnessForm", "FitForm"}},
      {WM_CHI2CHANGE, 0, false, false, false, false, false, false, true, V{"FitForm", "Chi2Form"}},
      {WM_LISTOFCROSSSECTIONSCHANGE, 0, false, false, false, false, false, false, false,
       V{"KinematikForm"}},
      {WM_FITPERFORM, 0xFFFF, false, false, false, false, false, false, false, V{}},
  };
  for (const Case& c : cases) {
    const TChangeEffects e = ChangeEffects({c.Msg, c.Bits, nullptr, {}});
    // The label gives the message as its distance from WM_USER, followed by the bits.
    const std::string what = std::to_string(c.Msg - WM_USER) + "/" + std::to_string(c.Bits);
    EXPECT_EQ(e.ReactionsStale, c.Stale) << what;
    EXPECT_EQ(e.ReactionsStaleUnlessOldElements, c.StaleUnlessOld) << what;
    EXPECT_EQ(e.ReloadAtomData, c.Atoms) << what;
    EXPECT_EQ(e.ResetStops, c.Stops) << what;
    EXPECT_EQ(e.ResetStraggs, c.Straggs) << what;
    EXPECT_EQ(e.RedrawEnergyAxis, c.Axis) << what;
    EXPECT_EQ(e.ShowChi2, c.Chi2) << what;
    EXPECT_EQ(e.Refresh, c.Refresh) << what;
    // Reloading atom data or resetting stopping or straggling tables frees data that a running
    // calculation may be using. In the table only WM_CALCCHANGE does so.
    EXPECT_EQ(e.FreesDataInUse(), c.Atoms || c.Stops || c.Straggs) << what;
  }
  EXPECT_TRUE(ChangeEffects({WM_TARGETSUMMARYCLOSE, 0, nullptr, {}}).TargetSummaryClose);
}

TEST(ChangeHub, StaleReactionsAndTheTargetEditorsVerdict) {
  const TChangeEffects newElements = ChangeEffects({WM_TARGETCHANGE, 1, nullptr, {}});
  struct Case {
    bool Before, OldElements, After;
  };
  // New elements make the reactions stale unless the target editor reports the old ones. The third
  // case shows that its verdict can keep chosen reactions but cannot bring back stale ones.
  for (const Case& c :
       {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
    ReactionsChoosen = c.Before;
    ApplyModelEffects(newElements, c.OldElements);
    EXPECT_EQ(ReactionsChoosen, c.After) << c.Before << c.OldElements;
  }
  // Without a target editor the reactions go stale.
  SetTargetEditorHasOldElements(nullptr);
  EXPECT_FALSE(TargetEditorHasOldElements());
  SetTargetEditorHasOldElements([] { return true; });
  EXPECT_TRUE(TargetEditorHasOldElements());
  // The callback is global, so it is taken out again before the test goes on.
  SetTargetEditorHasOldElements(nullptr);

  ReactionsChoosen = true;
  ApplyModelEffects(ChangeEffects({WM_SETUPCHANGE, 0, nullptr, {}}), false);
  EXPECT_TRUE(ReactionsChoosen);
  // Bit 2 makes the reactions stale without condition, so the verdict of true does not save them.
  ApplyModelEffects(ChangeEffects({WM_SETUPCHANGE, 2, nullptr, {}}), true);
  EXPECT_FALSE(ReactionsChoosen);

  // The editors' handlers of a closed target summary, those that exist.
  std::vector<std::string> calls;
  // The foil's handler is registered first, yet the target's runs first: the forwarding order does
  // not depend on the order of registration.
  RegisterTargetSummaryClose("FoilForm", [&](const TMessage&) { calls.push_back("Foil"); });
  RegisterTargetSummaryClose("TargetForm", [&](const TMessage&) { calls.push_back("Target"); });
  ForwardTargetSummaryClose({WM_TARGETSUMMARYCLOSE, 0, nullptr, {}});
  EXPECT_EQ(calls, (std::vector<std::string>{"Target", "Foil"}));
  // The handlers hold a reference to the local list of calls, so they must be gone before the test
  // returns.
  RegisterTargetSummaryClose("FoilForm", nullptr);
  RegisterTargetSummaryClose("TargetForm", nullptr);
}

}  // namespace
