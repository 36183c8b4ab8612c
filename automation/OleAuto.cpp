/*
 * Lets an automation client drive the running program through App and Fit objects, and adds these
 * and the other coclasses to a server. A call reaches an object's Invoke with a member record and
 * its arguments; the DispId picks a case, which works on the program's global objects. The App and
 * Fit objects hold no state of their own, so two objects of one class see the same document,
 * settings and regions. Failures take two ways: a command run through Guarded shows a message and
 * gives false, while other exceptions leave Invoke. The member tables and the switches are tied
 * only by the DispIds, so a new member needs an entry in both.
 */
#include "automation/OleAuto.h"

#include <sys/resource.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QPixmap>
#include <QRegion>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "automation/AppMembers.h"
#include "automation/ObjectKit.h"
#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/ProgVer.h"
#include "core/StringUtils.h"
#include "gui/dialogs/FitForm.h"
#include "gui/main/Commands.h"
#include "gui/main/MainForm.h"
#include "gui/main/MainFormLogic.h"
#include "gui/main/MainFormWindows.h"
#include "gui/main/OLEUtils.h"
#include "gui/main/RBSChart.h"
#include "gui/main/StreamUtils.h"
#include "platform/ProgramIdentity.h"
#include "platform/automation/Client.h"
#include "simulation/FitResults.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/ProgramFit.h"
#include "simulation/Regions.h"
#include "simulation/Simulate.h"

namespace zorvik::automation {

using pa::TInvokeKind;
using pa::TMemberInfo;
using pa::TParamDir;
using pa::TParamInfo;
using pa::TVariant;
using pa::TVarType;
using K = pa::TMemberKind;
using T = pa::TVarType;

namespace {

// Not owned: it is set by SetAutomationServer and never deleted here. It stays null until then,
// which AutomationObjectsInUse reads as no objects.
pa::TAutomationServer* gServer = nullptr;

// ------------------------------------------------------------------ App

gui::TFitForm& FitWindow() {
  // Looked up anew on each call instead of being kept, so a call without the form raises an error
  // rather than using a stale reference.
  if (!gui::FitForm) throw std::runtime_error("The fit window does not exist.");
  return *gui::FitForm;
}

// The program's commands, which run the engine and the fit.
gui::TCommands& Commands() {
  if (!gui::ProgramCommands) throw std::runtime_error("The main window does not exist.");
  return *gui::ProgramCommands;
}

// A simulation with accuracy 0 (normal) or 1 (fast).
bool RunSimulation(int Accuracy) {
  // Without the calculation settings the call gives a plain false and shows no message; a missing
  // main window raises in Commands() instead.
  if (!Calc) return false;
  // Set before the command starts, which takes no accuracy of its own. It is not put back here, so
  // the chosen accuracy stays in Calc after the run, unlike the depth in CalculateToDepth.
  Calc->Accuracy = Accuracy;
  gui::TCommands& commands = Commands();
  commands.View().FocusForClient();
  return commands.SimulateSpectrumSafe();
}

// A client's targets array: a 2-D array of numbers; any other value gives
// an array of its own dimensions, which the simulation refuses.
gui::TTargetsArray TargetsArray(const TVariant& V) {
  gui::TTargetsArray t;
  if (V.Type() != TVarType::Array) {
    // 0 marks a value that is no array at all; arrays with 1, 3 or more dimensions keep their own
    // count and leave here without bounds or data. Only a count of 2 promises that the other
    // fields are filled.
    t.Dimensions = 0;
    return t;
  }
  const pa::TSafeArray& a = V.Array();
  t.Dimensions = a.Dimensions();
  if (t.Dimensions != 2) return t;
  // The client's own bounds are kept, not shifted to 0. Rows 1 to 3 and columns 0 to 4 give 15
  // numbers in Data, and element (2, 1) stands at (2 - 1) * 5 + (1 - 0) = 6.
  t.RowLow = a.LowerBound(1);
  t.RowHigh = a.UpperBound(1);
  t.ColLow = a.LowerBound(2);
  t.ColHigh = a.UpperBound(2);
  // Both keep the last index running fastest.
  t.Data.reserve(a.Size());
  for (const TVariant& e : a.Elements()) t.Data.push_back(e.AsDouble());
  return t;
}

// Like RunSimulation, but with the layers taken from the client's array. The array's shape is not
// judged here: TargetsArray passes on the dimension count and the command decides.
bool SimulateFromTargets(int Accuracy, const TVariant& V) {
  if (!Calc) return false;
  // Remembered because Accuracy has to be set before the command can tell whether it accepts the
  // targets. After a successful run the new accuracy stays.
  const int before = Calc->Accuracy;
  Calc->Accuracy = Accuracy;
  gui::TCommands& commands = Commands();
  commands.View().FocusForClient();
  // A copy of the argument, released afterwards.
  const gui::TTargetsArray targets = TargetsArray(V);
  const bool done = commands.SimulateSpectrumFromTargetsSafe(targets);
  if (!done) Calc->Accuracy = before;  // a refused call changes nothing
  return done;
}

// A stream argument as the main window's memory stream; raises for any
// other value.
std::shared_ptr<gui::TStream> StreamOf(const TVariant& V) {
  // The type is tested before Bytes() is read. OpenStream calls this inside its guard, so there a
  // wrong argument ends as a message and false, not as a failed call.
  if (V.Type() != TVarType::Stream) throw std::runtime_error("No stream.");
  auto stream = std::make_shared<gui::TMemoryStream>();
  const std::vector<std::uint8_t>& bytes = V.Bytes();
  // An empty stream skips the write, as data() of an empty vector may be null, and gives an empty
  // memory stream. A short write counts as a failure, so that no truncated document is opened.
  if (!bytes.empty() && stream->Write(bytes.data(), bytes.size()) != bytes.size())
    throw std::runtime_error("The stream could not be filled.");
  // Writing leaves the position behind the last byte; without going back to the start a reader
  // would find nothing.
  stream->Seek(0);
  return stream;
}

// A hidden window is laid out as for showing (its chart would keep the
// size of a widget never shown): rendering it lays it out.
void LayOutHidden(QWidget& W) {
  // A visible window already has its layout, so it is not rendered a second time.
  if (W.isVisible()) return;
  // One pixel is enough: only the layout that comes with rendering is wanted, and the picture is
  // thrown away.
  QPixmap none(1, 1);
  W.render(&none, QPoint(), QRegion(0, 0, 1, 1));
}

// Wraps each byte in its own variant, so the cost grows with the picture: 20000 bytes make 20000
// elements before the array is built.
TVariant BytesVariant(const std::vector<std::uint8_t>& Bytes) {
  std::vector<TVariant> elements;
  elements.reserve(Bytes.size());
  for (std::uint8_t b : Bytes) elements.push_back(TVariant::Integer(TVarType::UI1, b));
  return TVariant(pa::TSafeArray::Vector(TVarType::UI1, 0, std::move(elements)));
}

// A call of another object that fails this call with its error.
pa::TCallResult CallOf(const pa::TCallResult& R) {
  // The client interface reports a failure in the result, where it is easily passed over. Raising
  // it with the same code and text hands the other object's error on to our own caller.
  if (!R.Ok) throw pa::EOleError(R.Error.Code, R.Error.Description);
  return R;
}

// The App object. It has no data members and works on the main window and the program's globals,
// so creating or dropping one changes no document.
class TApp : public pa::TDispatchObject {
 public:
  const pa::TInterfaceInfo& Interface() const override { return AppInterface(); }

  TVariant Invoke(const TMemberInfo& M, TInvokeKind Kind, std::vector<TVariant>& Args) override {
    // A property's get and put share one case: a put stores the value first, and then, in most
    // cases, both return the value read back, so the caller sees what the program really holds.
    const bool put = Kind == TInvokeKind::Put;
    TVariant window;
    // Window members such as Minimize, Left or Visible have no case below. AppWindowMember must
    // answer them here, or they end in the default as "Member not found.".
    if (AppWindowMember(M.DispId, Kind, Args, window)) return window;
    switch (M.DispId) {
      case appOpen:
        // -1 is also the declared default of OpenAs, so OpenAs without a type takes the same path
        // as Open.
        return OpenAs(Args[0].AsString(), -1);
      case appOpenAs:
        return OpenAs(Args[0].AsString(), Args[1].AsInteger());
      case appCalculateSpectrum:
        return RunSimulation(0);
      case appCalculateSpectrumFast:
        return RunSimulation(1);
      case appCalculateSpectrumToDepth:
        return CalculateToDepth(Args[0].AsDouble());
      case appSaveAs: {
        const std::string name = Args[0].AsString();
        // Has its own handler instead of Guarded because write errors go to ShowWriteFileError,
        // which takes the file name separately. Main() stands inside the try, so a missing main
        // window also ends as false.
        try {
          return Main().SaveZVKFile(name);
        } catch (...) {
          Messages().ShowWriteFileError(name, "An unknown problem occured while saving the file.");
          return false;
        }
      }
      case appDeleteSpectrumOnCalculate:
        if (put) Main().DeleteSpectrumOnCalculate = PutBool(Args);
        return Main().DeleteSpectrumOnCalculate;
      case appShowMessages:
        if (put) Messages().ShowMessage = PutBool(Args);
        return Messages().ShowMessage;
      case appLastMessage:
        return Messages().GetLastMessageLine();
      case appCalculatingSpectrum:
        return Main().CalculatingSpectrum;
      case appSpectrumChanged:
        if (put) Main().SpectrumChanged = PutBool(Args);
        return Main().SpectrumChanged;
      case appFileName:
        return Main().ZVKFileName();
      case appVersion:
        return ProgramVersion(platform::ExecutablePath());
      case appStandalone:
        return !gui::RunningAsOLEServer();
      case appIncidentIonEnergyIsZero:
        // Without a simulation a put is dropped and the answer is false, with no error for the
        // client.
        if (!Simulate) return false;
        if (put) Simulate->Workspace().IncidentIonEnergyIsZero = PutBool(Args);
        return Simulate->Workspace().IncidentIonEnergyIsZero;
      case appReset:
        Main().Reset();
        return {};
      case appOLEUser:
        if (put) gui::OLEUser = Args.back().AsString();
        return gui::OLEUser;
      case appSRIMDirectory:
        // The test comes before the put, so without the path object a new directory is neither
        // kept nor written, and the answer is an empty string.
        if (!Path) return std::string();
        if (put) {
          Path->SRIM2003Path = Args.back().AsString();
          // Written out at once, as part of the put, and not left for a later save.
          Path->WriteSRIM2003Path();
        }
        return Path->SRIM2003Path;
      case appPriority:
        if (put) {
          // A double holds every 32-bit unsigned value exactly. This put does not read the value
          // back: an unknown class shows a message, yet the call itself succeeds, and a client has
          // to get Priority again to see the result.
          SetPriority(static_cast<unsigned>(Args.back().AsDouble()));
          return {};
        }
        return GetPriority();
      case appSimulationMode:
        if (put) Main().SetSimulationMode(Args.back().AsInteger());
        return Main().GetSimulationMode();
      case appReadSpectrumData: {
        // The arguments are converted before the guard is entered, so an error in converting them
        // fails the client's call, while an error in reading the file gives a message and false.
        const std::string name = Args[0].AsString();
        const int format = Args[1].AsInteger();
        return Guarded(
            "Problem reading spectrum from file",
            "An unknown problem occured while reading a spectrum from file",
            [&] { return gui::ReadSpectrumDataFile(Main(), name, format); }, name);
      }
      case appWriteSpectrumData: {
        const std::string name = Args[0].AsString();
        return Guarded(
            "Problem writing spectrum data to file",
            "An unknown problem occured while writing spectrum data to file",
            [&] { return Main().WriteDataFile(name, true, true, true, true, true, true, true); },
            name);
      }
      case appCopySpectrumData:
        Guarded("Problem copying data",
                "An unknown problem occured while copying spectrum data to clipboard.", [] {
                  // The click handler gives no result, so the lambda returns true only to fit
                  // Guarded's signature. The member declares no return value either, and a failure
                  // shows only as a message.
                  Main().EditCopyDataClick();
                  return true;
                });
        return {};
      case appFitSpectrum:
        return Guarded("Problem fitting spectrum",
                       "An unknown problem occured while fitting the spectrum.", [] {
                         gui::TCommands& commands = Commands();
                         // The same order as in RunSimulation: the view gets its FocusForClient
                         // call before the command runs.
                         commands.View().FocusForClient();
                         return commands.FitSpectrum(/*ErrorsOff=*/true);
                       });
      case appCreateListOfCrSecs:
        Main().OptionsCreateReactionListClick();
        return {};
      case appSaveThumbnailAs: {
        const std::string name = Args[0].AsString();
        const int width = Args[1].AsInteger();
        Guarded(
            "Problem saving thumbnail",
            "An unknown problem occured while saving the thumbnail to file",
            [&] {
              // Must come before the saving, since a hidden main window has a chart without its
              // proper size. Inside the guard, an error during the layout is reported like one
              // during the saving.
              LayOutHidden(Main());
              Main().SaveThumbnailAs(name, width);
              return true;
            },
            name);
        return {};
      }
      case appGetThumbnailAsVariant: {
        // Stays without a value when the main window delivers no picture; the client then gets an
        // empty variant instead of an array without elements. No guard is used here, so exceptions
        // fail the call.
        std::optional<std::vector<std::uint8_t>> bytes;
        LayOutHidden(Main());
        Main().GetThumbnailAsVariant(bytes, Args[0].AsInteger());
        return bytes ? BytesVariant(*bytes) : TVariant();
      }
      case appOpenStream:
        // Both arguments are converted inside the guard, unlike in ReadSpectrumData, so a value
        // that is no stream gives the message and false.
        return Guarded(
            "Problem opening stream", "An unknown problem occured while opening stream.",
            [&] { return Main().OpenZVKStream(StreamOf(Args[0]), Args[1].AsInteger()); });
      case appOpenMemory:
        return OpenMemory(Args[0].AsString(), Args[1].AsInteger());
      case appSaveMemory: {
        std::string text;
        const bool ok =
            Guarded("Problem saving memory", "An unknown problem occured while saving memory.",
                    [&] { return Main().SaveZVKString(text); });
        // Writes the out parameter back into the argument list, from where the caller takes it.
        // This happens after a failure too, so a client must check the result before using the
        // text; Copy does so.
        Args[0] = TVariant(text);
        return ok;
      }
      case appCopy:
        return Copy(Args[0]);
      case appResizeSpectrum: {
        const int channels = Args[0].AsInteger();
        const bool calibration = Args[1].AsBool();
        Guarded("Problem resizing spectrum",
                "An unknown problem occured while resizing the spectrum.", [&] {
                  Main().ResizeSpectrum(channels, calibration);
                  return true;
                });
        return {};
      }
      case appCalculatePileup:
        return Guarded("Problem calculating pile-up",
                       "An unknown problem occured while calculating pile-up.",
                       [] { return Main().CalculatePileup(); });
      case appCalculateDualScatteringBackground: {
        const bool add = Args[0].AsBool();
        return Guarded(
            "Problem calculating spectrum",
            "An unknown problem occured while calculating the dual scattering background.",
            [add] { return Commands().CalculateDSBackground(add); });
      }
      case appCalculateSpectrumFromTargets:
        return SimulateFromTargets(0, Args[0]);
      case appCalculateSpectrumFromTargetsFast:
        return SimulateFromTargets(1, Args[0]);
      default:
        throw pa::EOleError(pa::kErrMemberNotFound, "Member not found.");
    }
  }

 private:
  // Shared by Open and OpenAs. The file name goes to Guarded as well, which puts it at the end of
  // the message.
  static bool OpenAs(const std::string& FileName, int FileType) {
    return Guarded(
        "Problem opening file", "An unknown problem occured while opening file",
        [&] { return Main().OpenZVKFile(FileName, FileType); }, FileName);
  }

  // Shared by OpenMemory and Copy. The text itself is not passed as Guarded's name, so a whole
  // document never lands in a message.
  static bool OpenMemory(const std::string& Text, int FileType) {
    return Guarded("Problem opening memory", "An unknown problem occured while opening memory.",
                   [&] { return Main().OpenZVKString(Text, FileType); });
  }

  // The other App's document through its memory: its text, read as the
  // program's XML, then its file name; a step that fails ends the copy.
  static bool Copy(const TVariant& Other) {
    const pa::TAutoObject app(Other);
    // Raised outside any guard, so a call without an object fails with an error code and is not
    // mistaken for a copy that gave false.
    if (app.Empty()) throw pa::EOleError(pa::kErrTypeMismatch, "Type mismatch.");
    // The empty variant holds the place of SaveMemory's out parameter; the text comes back in the
    // result's own argument list, at index 0.
    const pa::TCallResult saved = CallOf(app.Call("SaveMemory", {TVariant()}));
    if (!saved.Value.AsBool()) return false;
    if (!OpenMemory(saved.Args.at(0).AsString(), 2)) return false;
    // Last, so that a refused document does not get the other one's name. If the other object
    // fails here, the call raises although its document has already been opened.
    Main().SetZVKFileName(CallOf(app.Get("FileName")).Value.AsString());
    return true;
  }

  // Runs a normal simulation with a depth limit for this one call. The simulation takes no depth
  // argument, so the limit travels through Calc->MaxDepth and must be in place before
  // RunSimulation starts.
  static bool CalculateToDepth(double Depth) {
    if (!Calc) return false;
    // Both tests are needed: NaN is not below 0 and would pass the second one alone. A depth of 0
    // is accepted.
    if (!std::isfinite(Depth) || Depth < 0) {  // no depth: nothing is calculated
      Messages().ShowError(
          "Problem calculating spectrum to depth",
          ConcatWords("The depth", FloatToStrGeneral(Depth), "is no number of 0 or more."));
      return false;
    }
    const double old = Calc->MaxDepth;
    Calc->MaxDepth = Depth;
    // Guarded turns an exception of the simulation into false, so the line that restores the depth
    // is reached after a failed run as well. With a limit of 5000 and a call for 1000, the run
    // sees 1000 and later simulations see 5000 again.
    bool result = Guarded(
        "Problem calculating spectrum to depth",
        "An unknown problem occured while calculating the spectrum to depth",
        [] { return RunSimulation(0); }, FloatToStrGeneral(Depth));
    Calc->MaxDepth = old;
    return result;
  }

  static TVariant GetPriority() {
    // getpriority may return -1 as a real nice value, so only errno tells an error from it, and
    // errno must be cleared first because a successful call does not reset it.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, 0);
    if (nice == -1 && errno != 0) {
      Messages().ShowError("Problem reading priority class",
                           "The priority class could not be read.");
      // 0 is none of the five classes, so a client can tell a failed read from an answer.
      return TVariant::UI4(0);
    }
    return TVariant::UI4(PriorityClassOfNice(nice));
  }

  // Reports both kinds of failure through the message object and returns normally. An unknown
  // class is refused before the system is asked, so the priority stays as it was.
  static void SetPriority(unsigned Class) {
    int nice = 0;
    if (!NiceOfPriorityClass(Class, nice)) {
      Messages().ShowError("Problem setting priority class",
                           "Unknown priority class. " + std::to_string(Class) +
                               " is none of 64 (idle), 16384 (below normal), 32 (normal), "
                               "32768 (above normal) and 128 (high).");
      return;
    }
    // Raising the priority, that is lowering the nice value, usually needs a privilege on Unix
    // systems. An ordinary process may therefore get to idle (19) and then be refused the way back
    // to normal (0).
    if (::setpriority(PRIO_PROCESS, 0, nice) != 0) {
      // Saved first, because building the message makes calls that may change errno.
      const int err = errno;
      Messages().ShowError("Problem setting priority class",
                           "The priority class could not be set.\r\n" +
                               ConcatWords("Error code:", std::to_string(err), "."));
    }
  }
};

// ------------------------------------------------------------------ Fit

enum : std::int32_t {
  // The ids are what clients call by, and a client may have stored them, so existing numbers must
  // not change. They are independent of the member order in FitInterface, where for example id 12
  // follows id 1.
  fitChi2 = 1,
  fitEnergyCalibration = 2,
  fitParticlesSr = 3,
  fitLayerThickness = 4,
  fitLayerComposition = 5,
  fitLayerNr = 6,
  fitNumberOfRegions = 7,
  fitRegionMinChannel = 8,
  fitRegionMaxChannel = 9,
  fitMaxIterations = 10,
  fitAccuracy = 11,
  fitLayerRoughness = 12,
  fitChi2Evaluation = 13,
  fitChi2Red = 14,
  fitDegreesOfFreedom = 15,
  fitNumResults = 16,
  fitResultLine = 17,
  fitResultChi2Line = 18,
};

// Raises instead of giving a default, so a client cannot take missing regions for an empty set.
TRegions& TheRegions() {
  if (!Regions) throw std::runtime_error("The regions do not exist.");
  return *Regions;
}

// Get and put of a check box property. The value is the last argument of a put, and the state
// returned is the one the box has afterwards.
TVariant CheckBox(QCheckBox* Box, TInvokeKind Kind, const std::vector<TVariant>& Args) {
  if (Kind == TInvokeKind::Put) Box->setChecked(Args.back().AsBool());
  return Box->isChecked();
}

// Copies the counts so that the chi-square functions get plain vectors; a null series gives an
// empty one.
std::vector<double> SeriesCounts(const gui::TSpectrumSeries* Series) {
  std::vector<double> counts;
  if (!Series) return counts;
  counts.reserve(static_cast<std::size_t>(Series->Count()));
  for (int i = 0; i < Series->Count(); ++i) counts.push_back(Series->Counts(i));
  return counts;
}

// Chi-square of the experimental against the simulated series over the
// regions, in the regions' mode, with its degrees of freedom (the channels
// with counts, the regions for the integrals, less the parameters of the
// latest fit) and chi-square per degree of freedom as the status bar shows
// them; all 0 without both series.
struct TChartChi2 {
  double Chi2 = 0, Reduced = 0;
  int DegreesOfFreedom = 0;
};
TChartChi2 ChartChi2() {
  // Starts with zeros, which are the answer when the chart or one of its series does not exist.
  // The regions are asked for only after that test, so without spectra the result is 0 even if the
  // regions do not exist.
  TChartChi2 r;
  gui::TRBSChart* chart = Main().RBSChart();
  if (!chart || !chart->ExpSeriesExists() || !chart->SimSeriesExists()) return r;
  const std::vector<double> exp = SeriesCounts(chart->ExpSeries),
                            sim = SeriesCounts(chart->SimSeries);
  const TRegions& regions = TheRegions();
  // Chi2, Chi2Red and DegreesOfFreedom each come here and compute everything anew. A client that
  // reads them one after the other gets values of different moments if the spectrum or the regions
  // change in between.
  gui::Chi2(exp, sim, regions, r.Chi2, r.Reduced, FittedParameters());
  r.DegreesOfFreedom =
      regions.DegreesOfFreedom(regions.Chi2Evaluation, exp, sim, FittedParameters());
  return r;
}

// The "Fit Results" record of the latest fit that estimated errors.
const TFitResults& TheFitResults() {
  if (!FitResults) throw std::runtime_error("The fit results do not exist.");
  return *FitResults;
}

// The Fit object, as stateless as App: its options live in the fit form's controls, so a client's
// put changes what the user sees there, and the user's changes show in the next get.
class TFit : public pa::TDispatchObject {
 public:
  const pa::TInterfaceInfo& Interface() const override { return FitInterface(); }

  TVariant Invoke(const TMemberInfo& M, TInvokeKind Kind, std::vector<TVariant>& Args) override {
    const bool put = Kind == TInvokeKind::Put;
    // Fetched before the switch, so each member needs the fit window, even those that only read
    // the regions, the chart or the results.
    gui::TFitForm& form = FitWindow();
    switch (M.DispId) {
      case fitEnergyCalibration:
        return CheckBox(form.CalibCheck, Kind, Args);
      case fitParticlesSr:
        return CheckBox(form.NdOCheck, Kind, Args);
      // Thickness and composition share one check box: a put of either property changes what both
      // return.
      case fitLayerThickness:
      case fitLayerComposition:
        return CheckBox(form.CompositionCheck, Kind, Args);
      case fitLayerRoughness:
        return CheckBox(form.RoughnessCheck, Kind, Args);
      case fitLayerNr:
        if (put) form.SetLayerNr(Args.back().AsInteger());
        return form.LayerNr();
      case fitMaxIterations:
        if (put) form.SetMaxIterations(Args.back().AsInteger());
        return form.MaxIterations();
      case fitAccuracy:
        if (put) form.SetMaxError(Args.back().AsDouble());
        return form.MaxError();
      case fitNumberOfRegions:
        if (put) TheRegions().SetNumRegions(Args.back().AsInteger());
        return TheRegions().NumRegions();
      case fitRegionMinChannel:
      case fitRegionMaxChannel: {
        TRegions& regions = TheRegions();
        const int reg = Args[0].AsInteger();
        const bool isMin = M.DispId == fitRegionMinChannel;
        // A number outside the existing regions is no error: the answer is the widest limit, 0 or
        // 8192, and a put is ignored. The test must come before Region is indexed.
        if (!IndexInRange(reg, regions.NumRegions())) return isMin ? 0 : MaxChannels;
        // Region numbers count from 1 and index Region directly, without subtracting 1.
        TRegion& region = regions.Region[reg];
        if (put) {
          // For an indexed put the arguments hold the region number first and the new value last,
          // hence Args[0] above and Args.back() here.
          if (isMin)
            region.SetMinChannel(Args.back().AsInteger());
          else
            region.SetMaxChannel(Args.back().AsInteger());
        }
        return isMin ? region.MinChannel() : region.MaxChannel();
      }
      case fitChi2Evaluation:
        if (put) SelectChi2Evaluation(form, Args.back().AsInteger());
        // QButtonGroup gives -1 when no button is checked, which is what a client reads after
        // putting a negative value.
        return form.Chi2MethodButtons->checkedId();
      case fitChi2:
        return ChartChi2().Chi2;
      case fitChi2Red:
        return ChartChi2().Reduced;
      case fitDegreesOfFreedom:
        return ChartChi2().DegreesOfFreedom;
      case fitNumResults:
        return TheFitResults().NumResults;
      case fitResultLine: {
        const TFitResults& results = TheFitResults();
        const int k = Args[0].AsInteger();
        // Lines count from 1 to NumResults; any other number gives an empty string, so a client
        // may read on until the text ends.
        if (!IndexInRange(k, results.NumResults)) return std::string();
        return FitResultText(results, k);
      }
      case fitResultChi2Line:
        return TheFitResults().NumResults > 0 ? TheFitResults().Label2 : std::string();
      default:
        throw pa::EOleError(pa::kErrMemberNotFound, "Member not found.");
    }
  }

  // The upper limit reported for a region that does not exist.
  static constexpr int MaxChannels = 8192;

 private:
  // As a click on the item: above 1 the last item, -1 or less no item and
  // the mode unchanged.
  static void SelectChi2Evaluation(gui::TFitForm& Form, int Index) {
    QButtonGroup* group = Form.Chi2MethodButtons;
    if (Index < 0) {
      // An exclusive group does not let its checked button be unchecked, so exclusiveness is
      // switched off for the loop and on again afterwards. setChecked sends no clicked signal,
      // which leaves the mode as it was.
      group->setExclusive(false);
      for (QAbstractButton* b : group->buttons()) b->setChecked(false);
      group->setExclusive(true);
      return;
    }
    const int last = static_cast<int>(group->buttons().size()) - 1;
    // button() looks up by id, so this relies on ids that count from 0. With two buttons last is
    // 1, and an index of 5 selects the button with id 1.
    QAbstractButton* button = group->button(std::min(Index, last));
    // click() is used because, unlike setChecked, it sends the clicked signal as a user's click
    // does. A button already checked is left alone, so putting the current value triggers nothing.
    if (button && !button->isChecked()) button->click();
  }
};

}  // namespace

// The table is built on the first call and then lives as long as the program, so AppClass can hand
// out its address.
const pa::TInterfaceInfo& AppInterface() {
  static const pa::TInterfaceInfo info = [] {
    pa::TInterfaceInfo i = CoclassInterface("App");
    const TParamInfo fileName = In("FileName", T::BStr);
    // In the order of the interface's slots.
    i.Members = {
        {"Open",
         K::Method,
         appOpen,
         {fileName, Def("FileType", T::I4, TVariant(-1))},
         T::Bool,
         "Value"},
        {"CalculateSpectrum", K::Method, appCalculateSpectrum, {}, T::Bool, "Value"},
        {"SaveAs",
         K::Method,
         appSaveAs,
         {fileName, Opt("FileType", T::I4, TVariant(2))},
         T::Bool,
         "Value"},
        {"ReadSpectrumData",
         K::Method,
         appReadSpectrumData,
         {fileName, In("Format", T::I4)},
         T::Bool,
         "Value"},
        {"Minimize", K::Method, appMinimize, {}, T::Empty, ""},
        {"Restore", K::Method, appRestore, {}, T::Empty, ""},
        {"BringToFront", K::Method, appBringToFront, {}, T::Empty, ""},
        {"WriteSpectrumData", K::Method, appWriteSpectrumData, {fileName}, T::Bool, "Param2"},
        {"CopySpectrumData", K::Method, appCopySpectrumData, {}, T::Empty, ""},
        {"Active", K::Get, appActive, {}, T::Bool, "Value"},
        {"Hide", K::Method, appHide, {}, T::Empty, ""},
        {"Show", K::Method, appShow, {}, T::Empty, ""},
        {"FitSpectrum", K::Method, appFitSpectrum, {}, T::Bool, "Value"},
        {"DeleteSpectrumOnCalculate",
         K::GetPut,
         appDeleteSpectrumOnCalculate,
         {},
         T::Bool,
         "Value"},
        {"ShowMessages", K::GetPut, appShowMessages, {}, T::Bool, "Value"},
        {"LastMessage", K::Get, appLastMessage, {}, T::BStr, "Value"},
        {"Maximize", K::Method, appMaximize, {}, T::Empty, ""},
        {"CalculateSpectrumFast", K::Method, appCalculateSpectrumFast, {}, T::Bool, "Value"},
        {"CalculatingSpectrum", K::Get, appCalculatingSpectrum, {}, T::Bool, "Value"},
        {"SpectrumChanged", K::GetPut, appSpectrumChanged, {}, T::Bool, "Value"},
        {"FileName", K::Get, appFileName, {}, T::BStr, "Value"},
        {"CalculateSpectrumToDepth",
         K::Method,
         appCalculateSpectrumToDepth,
         {In("Depth", T::R8)},
         T::Bool,
         "Value"},
        {"Left", K::GetPut, appLeft, {}, T::I4, "Value"},
        {"Width", K::GetPut, appWidth, {}, T::I4, "Value"},
        {"Top", K::GetPut, appTop, {}, T::I4, "Value"},
        {"Height", K::GetPut, appHeight, {}, T::I4, "Value"},
        {"Version", K::Get, appVersion, {}, T::BStr, "Value"},
        {"CreateListOfCrSecs", K::Method, appCreateListOfCrSecs, {}, T::Empty, ""},
        {"SaveThumbnailAs",
         K::Method,
         appSaveThumbnailAs,
         {fileName, In("Width", T::I4)},
         T::Empty,
         ""},
        {"Standalone", K::Method, appStandalone, {}, T::Bool, "Value"},
        {"BringToRear", K::Method, appBringToRear, {}, T::Empty, ""},
        {"OpenAs",
         K::Method,
         appOpenAs,
         {fileName, Opt("FileType", T::I4, TVariant(-1))},
         T::Bool,
         "Value"},
        {"LegendVisible", K::GetPut, appLegendVisible, {}, T::Bool, "Value"},
        {"LegendOutsideOfChart", K::GetPut, appLegendOutsideOfChart, {}, T::Bool, "Value"},
        {"TopAxisCaption", K::GetPut, appTopAxisCaption, {}, T::BStr, "Value"},
        // Any value: one that is no stream fails inside the member's guard.
        {"OpenStream",
         K::Method,
         appOpenStream,
         {In("Stream", T::Variant), In("FileType", T::I4)},
         T::Bool,
         "Value"},
        {"IncidentIonEnergyIsZero", K::GetPut, appIncidentIonEnergyIsZero, {}, T::Bool, "Value"},
        {"Visible", K::Get, appVisible, {}, T::Bool, "Value"},
        {"Reset", K::Method, appReset, {}, T::Empty, ""},
        {"ToolbarVisible", K::GetPut, appToolbarVisible, {}, T::Bool, "Value"},
        {"MenuVisible", K::GetPut, appMenuVisible, {}, T::Bool, "Value"},
        {"StatusbarVisible", K::GetPut, appStatusbarVisible, {}, T::Bool, "Value"},
        {"ControlsVisible", K::Put, appControlsVisible, {}, T::Bool, ""},
        {"ResizeSpectrum",
         K::Method,
         appResizeSpectrum,
         {In("NumChannels", T::I4), In("ResizeCalibration", T::Bool)},
         T::Empty,
         ""},
        {"BorderStyle", K::GetPut, appBorderStyle, {}, T::I4, "Value"},
        {"OLEUser", K::GetPut, appOLEUser, {}, T::BStr, "Value"},
        {"SRIMDirectory", K::GetPut, appSRIMDirectory, {}, T::BStr, "Value"},
        {"CalculatePileup", K::Method, appCalculatePileup, {}, T::Bool, "Value"},
        {"CalculateDualScatteringBackground",
         K::Method,
         appCalculateDualScatteringBackground,
         {In("AddToSpectrum", T::Bool)},
         T::Bool,
         "Value"},
        {"CloseButtonEnabled", K::Put, appCloseButtonEnabled, {}, T::Bool, ""},
        {"TargetOutItemVisible", K::GetPut, appTargetOutItemVisible, {}, T::Bool, "Value"},
        {"OpenMemory",
         K::Method,
         appOpenMemory,
         {In("S", T::BStr), In("FileType", T::I4)},
         T::Bool,
         "Value"},
        {"SaveMemory",
         K::Method,
         appSaveMemory,
         {{"WS", T::BStr, TParamDir::Out, false, {}}},
         T::Bool,
         "Value"},
        {"Copy", K::Method, appCopy, {In("App1", T::Dispatch)}, T::Bool, "Value"},
        {"Priority", K::GetPut, appPriority, {}, T::UI4, "Value"},
        {"CalculateSpectrumFromTargets",
         K::Method,
         appCalculateSpectrumFromTargets,
         {In("V", T::Variant)},
         T::Bool,
         "Value"},
        {"CalculateSpectrumFromTargetsFast",
         K::Method,
         appCalculateSpectrumFromTargetsFast,
         {In("V", T::Variant)},
         T::Bool,
         "Value"},
        {"SimulationMode", K::GetPut, appSimulationMode, {}, T::I4, "Value"},
        {"GetThumbnailAsVariant",
         K::Method,
         appGetThumbnailAsVariant,
         {In("Width", T::I4)},
         T::Variant,
         "V"},
    };
    return i;
  }();
  return info;
}

// Built once like App's table. Chi2, Chi2Red and DegreesOfFreedom are methods and not properties,
// so they are called and cannot be put.
const pa::TInterfaceInfo& FitInterface() {
  static const pa::TInterfaceInfo info = [] {
    pa::TInterfaceInfo i = CoclassInterface("Fit");
    const TParamInfo reg = In("reg", T::I4);
    i.Members = {
        {"EnergyCalibration", K::GetPut, fitEnergyCalibration, {}, T::Bool, "Value"},
        {"ParticlesSr", K::GetPut, fitParticlesSr, {}, T::Bool, "Value"},
        {"LayerThickness", K::GetPut, fitLayerThickness, {}, T::Bool, "Value"},
        {"LayerComposition", K::GetPut, fitLayerComposition, {}, T::Bool, "Value"},
        {"LayerNr", K::GetPut, fitLayerNr, {}, T::I4, "Value"},
        {"NumberOfRegions", K::GetPut, fitNumberOfRegions, {}, T::I4, "Value"},
        {"RegionMinChannel", K::GetPut, fitRegionMinChannel, {reg}, T::I4, "Value"},
        {"RegionMaxChannel", K::GetPut, fitRegionMaxChannel, {reg}, T::I4, "Value"},
        {"MaxIterations", K::GetPut, fitMaxIterations, {}, T::I4, "Value"},
        {"Accuracy", K::GetPut, fitAccuracy, {}, T::R8, "Value"},
        {"Chi2", K::Method, fitChi2, {}, T::R8, "Value"},
        {"LayerRoughness", K::GetPut, fitLayerRoughness, {}, T::Bool, "Value"},
        {"Chi2Evaluation", K::GetPut, fitChi2Evaluation, {}, T::I4, "Value"},
        {"Chi2Red", K::Method, fitChi2Red, {}, T::R8, "Value"},
        {"DegreesOfFreedom", K::Method, fitDegreesOfFreedom, {}, T::I4, "Value"},
        {"NumResults", K::Get, fitNumResults, {}, T::I4, "Value"},
        {"ResultLine", K::Get, fitResultLine, {In("k", T::I4)}, T::BStr, "Value"},
        {"ResultChi2Line", K::Get, fitResultChi2Line, {}, T::BStr, "Value"},
    };
    return i;
  }();
  return info;
}

// Pairs the interface with a maker that gives a new object on each call; the shared pointer owns
// it.
TClassParts AppClass() {
  return {&AppInterface(), [] { return std::make_shared<TApp>(); }};
}

TClassParts FitClass() {
  return {&FitInterface(), [] { return std::make_shared<TFit>(); }};
}

// Adds the classes in table order. The table holds functions rather than finished parts, so an
// interface table is built only when its class is added here or asked for earlier.
void AddZorvikClasses(pa::TAutomationServer& Server) {
  static const std::pair<const char*, TClassParts (*)()> classes[] = {
      {"App", AppClass},
      {"Setup", SetupClass},
      {"Target", TargetClass},
      {"TargetOut", TargetOutClass},
      {"Fit", FitClass},
      {"Spectrum", SpectrumClass},
      {"Calc", CalcClass},
      {"Stopping", StoppingClass},
      {"Projectile", ProjectileClass},
      {"CrossSec", CrossSecClass},
      {"Foil", FoilClass},
      {"Window", WindowClass},
      {"Forms", FormsClass},
      {"PIGE", PIGEClass},
  };
  for (const auto& [name, parts] : classes) {
    const TClassParts p = parts();
    pa::TAutomationClass cls;
    // The library name, a dot and the coclass name, so the first entry ends in ".App". The same
    // name finds the class GUID, so an entry has to match its coclass exactly.
    cls.ProgId = std::string(TypeLibraryName) + "." + name;
    cls.ClassId = CoclassClassId(name);
    cls.Instancing = pa::TInstancing::SingleUse;
    cls.Interface = p.Interface;
    cls.Create = p.Create;
    Server.AddClass(std::move(cls));
  }
}

// Runs a command at the border to the client: its own result is passed on, and an exception
// becomes a message and false. A command that itself returns false shows no message here.
bool Guarded(std::string_view Title, std::string_view Text, const std::function<bool()>& Command,
             std::string_view Name) {
  try {
    return Command();
  } catch (...) {
    // Tested directly instead of through Messages(), which would raise inside the handler when
    // there is no message object and so defeat the guard.
    if (MessageDlgX) {
      // With a name, the name and the full stop are added here, so such callers pass a text
      // without a full stop; callers without a name pass a finished sentence.
      if (Name.empty())
        MessageDlgX->ShowError(Title, Text);
      else
        MessageDlgX->ShowError(Title, ConcatWords(ConcatWords(Text, Name), "."));
    }
    return false;
  }
}

// For numbers that count from 1: with a count of 3, numbers 1 to 3 pass while 0 and 4 do not. A
// count of 0 lets nothing pass.
bool IndexInRange(int Index, int Count) { return Index >= 1 && Index <= Count; }

// Nice is written only for a known class, so the caller must look at the result first. The pairs
// must agree with those in PriorityClassOfNice, or a class that was put would be read back as
// another.
bool NiceOfPriorityClass(unsigned Class, int& Nice) {
  switch (Class) {
    case PriorityIdle:
      Nice = 19;
      return true;
    case PriorityBelowNormal:
      Nice = 10;
      return true;
    case PriorityNormal:
      Nice = 0;
      return true;
    case PriorityAboveNormal:
      Nice = -5;
      return true;
    case PriorityHigh:
      Nice = -10;
      return true;
    default:
      return false;
  }
}

// Gives the class with the nearest nice value, since a process can be started with one that no
// class has. A value of -20 is nearest to -10 and gives high.
unsigned PriorityClassOfNice(int Nice) {
  static const std::pair<int, unsigned> classes[] = {{19, PriorityIdle},
                                                     {10, PriorityBelowNormal},
                                                     {0, PriorityNormal},
                                                     {-5, PriorityAboveNormal},
                                                     {-10, PriorityHigh}};
  unsigned best = PriorityNormal;
  int distance = std::numeric_limits<int>::max();
  // Only a smaller distance replaces the best one, so a tie goes to the earlier entry, which is
  // the lower priority. A nice of 5 is 5 away from both 10 and 0 and gives below normal.
  for (const auto& [nice, cls] : classes)
    if (std::abs(Nice - nice) < distance) {
      distance = std::abs(Nice - nice);
      best = cls;
    }
  return best;
}

// The caller keeps ownership and must set null or another server before this one is destroyed, as
// the pointer is used by each later AutomationObjectsInUse.
void SetAutomationServer(pa::TAutomationServer* Server) { gServer = Server; }

// Gives false without a server, so it can be asked at any time, also when the program runs without
// automation.
bool AutomationObjectsInUse() { return gServer && gServer->ObjectCount() > 0; }

}  // namespace zorvik::automation
