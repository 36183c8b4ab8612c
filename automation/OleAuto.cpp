#include "automation/OleAuto.h"

#include <sys/resource.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "automation/ObjectKit.h"
#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/ProgVer.h"
#include "core/StringUtils.h"
#include "gui/dialogs/FitForm.h"
#include "gui/main/MainForm.h"
#include "gui/main/MainFormLogic.h"
#include "gui/main/OLEUtils.h"
#include "gui/main/RBSChart.h"
#include "platform/ProgramIdentity.h"
#include "simulation/Globals.h"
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

pa::TAutomationServer* gServer = nullptr;

// ------------------------------------------------------------------ App

enum : std::int32_t {
  appOpen = 1,
  appCalculateSpectrum = 2,
  appSaveAs = 3,
  appDeleteSpectrumOnCalculate = 14,
  appShowMessages = 15,
  appLastMessage = 16,
  appCalculateSpectrumFast = 18,
  appCalculatingSpectrum = 19,
  appSpectrumChanged = 20,
  appFileName = 21,
  appCalculateSpectrumToDepth = 22,
  appVersion = 27,
  appOpenAs = 202,
  appStandalone = 204,
  appIncidentIonEnergyIsZero = 209,
  appReset = 211,
  appOLEUser = 218,
  appSRIMDirectory = 219,
  appPriority = 227,
  appSimulationMode = 230,
};

// A simulation of the main window with accuracy 0 (normal) or 1 (fast).
bool RunSimulation(int Accuracy) {
  if (!Calc) return false;
  Calc->Accuracy = Accuracy;
  gui::TMainForm& form = Main();
  if (form.isVisible()) form.setFocus();
  return form.SimulateSpectrum();
}

class TApp : public pa::TDispatchObject {
 public:
  const pa::TInterfaceInfo& Interface() const override { return AppInterface(); }

  TVariant Invoke(const TMemberInfo& M, TInvokeKind Kind, std::vector<TVariant>& Args) override {
    const bool put = Kind == TInvokeKind::Put;
    switch (M.DispId) {
      case appOpen:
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
        return Messages().GetLastMessage();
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
        if (!Simulate) return false;
        if (put) Simulate->IncidentIonEnergyIsZero = PutBool(Args);
        return Simulate->IncidentIonEnergyIsZero;
      case appReset:
        Main().Reset();
        return {};
      case appOLEUser:
        if (put) gui::OLEUser = Args.back().AsString();
        return gui::OLEUser;
      case appSRIMDirectory:
        if (!Path) return std::string();
        if (put) {
          Path->SRIM2003Path = Args.back().AsString();
          Path->WriteSRIM2003Path();
        }
        return Path->SRIM2003Path;
      case appPriority:
        if (put) {
          SetPriority(static_cast<unsigned>(Args.back().AsDouble()));
          return {};
        }
        return GetPriority();
      case appSimulationMode:
        if (put) Main().SetSimulationMode(Args.back().AsInteger());
        return Main().GetSimulationMode();
      default:
        throw pa::EOleError(pa::kErrMemberNotFound, "Member not found.");
    }
  }

 private:
  static bool OpenAs(const std::string& FileName, int FileType) {
    return Guarded(
        "Problem opening file", "An unknown problem occured while opening file",
        [&] { return Main().OpenZVKFile(FileName, FileType); }, FileName);
  }

  static bool CalculateToDepth(double Depth) {
    if (!Calc) return false;
    const double old = Calc->MaxDepth;
    Calc->MaxDepth = Depth;
    bool result = Guarded(
        "Problem calculating spectrum to depth",
        "An unknown problem occured while calculating the spectrum to depth",
        [] { return RunSimulation(0); }, FloatToStrGeneral(Depth));
    Calc->MaxDepth = old;
    return result;
  }

  static TVariant GetPriority() {
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, 0);
    if (nice == -1 && errno != 0) {
      Messages().ShowError("Problem reading priority class",
                           "The priority class could not be read.");
      return TVariant::UI4(0);
    }
    return TVariant::UI4(PriorityClassOfNice(nice));
  }

  static void SetPriority(unsigned Class) {
    int nice = 0;
    if (!NiceOfPriorityClass(Class, nice)) {
      Messages().ShowError("Problem setting priority class", "Unknown priority class.");
      return;
    }
    if (::setpriority(PRIO_PROCESS, 0, nice) != 0) {
      const int err = errno;
      Messages().ShowError("Problem setting priority class",
                           "The priority class could not be set.\r\n" +
                               ConcatWords("Error code:", std::to_string(err), "."));
    }
  }
};

// ------------------------------------------------------------------ Fit

enum : std::int32_t {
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
};

gui::TFitForm& FitWindow() {
  if (!gui::FitForm) throw std::runtime_error("The fit window does not exist.");
  return *gui::FitForm;
}

TRegions& TheRegions() {
  if (!Regions) throw std::runtime_error("The regions do not exist.");
  return *Regions;
}

TVariant CheckBox(QCheckBox* Box, TInvokeKind Kind, const std::vector<TVariant>& Args) {
  if (Kind == TInvokeKind::Put) Box->setChecked(Args.back().AsBool());
  return Box->isChecked();
}

std::vector<double> SeriesCounts(const gui::TSpectrumSeries* Series) {
  std::vector<double> counts;
  if (!Series) return counts;
  counts.reserve(static_cast<std::size_t>(Series->Count()));
  for (int i = 0; i < Series->Count(); ++i) counts.push_back(Series->Counts(i));
  return counts;
}

// Chi-square of the experimental against the simulated series over the
// regions, in the regions' mode.
double ChartChi2() {
  gui::TRBSChart* chart = Main().RBSChart();
  if (!chart || !chart->ExpSeriesExists() || !chart->SimSeriesExists()) return 0;
  const std::vector<double> exp = SeriesCounts(chart->ExpSeries),
                            sim = SeriesCounts(chart->SimSeries);
  double chi2 = 0;
  int n = 0;
  const TRegions& regions = TheRegions();
  if (regions.Chi2Evaluation == Chi2Evaluation_Integrals)
    regions.GetChi2Integral(exp, sim, chi2, n);
  else
    regions.GetChi2(exp, sim, chi2, n);
  return chi2;
}

class TFit : public pa::TDispatchObject {
 public:
  const pa::TInterfaceInfo& Interface() const override { return FitInterface(); }

  TVariant Invoke(const TMemberInfo& M, TInvokeKind Kind, std::vector<TVariant>& Args) override {
    const bool put = Kind == TInvokeKind::Put;
    gui::TFitForm& form = FitWindow();
    switch (M.DispId) {
      case fitEnergyCalibration:
        return CheckBox(form.CalibCheck, Kind, Args);
      case fitParticlesSr:
        return CheckBox(form.NdOCheck, Kind, Args);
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
        if (!IndexInRange(reg, regions.NumRegions())) return isMin ? 0 : MaxChannels;
        TRegion& region = regions.Region[reg];
        if (put) {
          if (isMin)
            region.SetMinChannel(Args.back().AsInteger());
          else
            region.SetMaxChannel(Args.back().AsInteger());
        }
        return isMin ? region.MinChannel() : region.MaxChannel();
      }
      case fitChi2Evaluation:
        if (put) SelectChi2Evaluation(form, Args.back().AsInteger());
        return form.Chi2MethodButtons->checkedId();
      case fitChi2:
        return ChartChi2();
      default:
        throw pa::EOleError(pa::kErrMemberNotFound, "Member not found.");
    }
  }

  static constexpr int MaxChannels = 8192;

 private:
  // As a click on the item: above 1 the last item, -1 or less no item and
  // the mode unchanged.
  static void SelectChi2Evaluation(gui::TFitForm& Form, int Index) {
    QButtonGroup* group = Form.Chi2MethodButtons;
    if (Index < 0) {
      group->setExclusive(false);
      for (QAbstractButton* b : group->buttons()) b->setChecked(false);
      group->setExclusive(true);
      return;
    }
    const int last = static_cast<int>(group->buttons().size()) - 1;
    QAbstractButton* button = group->button(std::min(Index, last));
    if (button && !button->isChecked()) button->click();
  }
};

}  // namespace

const pa::TInterfaceInfo& AppInterface() {
  static const pa::TInterfaceInfo info = [] {
    pa::TInterfaceInfo i = CoclassInterface("App");
    i.Members = {
        {"Open",
         K::Method,
         appOpen,
         {In("FileName", T::BStr), Def("FileType", T::I4, TVariant(-1))},
         T::Bool,
         "Value"},
        {"CalculateSpectrum", K::Method, appCalculateSpectrum, {}, T::Bool, "Value"},
        {"SaveAs",
         K::Method,
         appSaveAs,
         {In("FileName", T::BStr), Opt("FileType", T::I4, TVariant(2))},
         T::Bool,
         "Value"},
        {"DeleteSpectrumOnCalculate",
         K::GetPut,
         appDeleteSpectrumOnCalculate,
         {},
         T::Bool,
         "Value"},
        {"ShowMessages", K::GetPut, appShowMessages, {}, T::Bool, "Value"},
        {"LastMessage", K::Get, appLastMessage, {}, T::BStr, "Value"},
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
        {"Version", K::Get, appVersion, {}, T::BStr, "Value"},
        {"Standalone", K::Method, appStandalone, {}, T::Bool, "Value"},
        {"OpenAs",
         K::Method,
         appOpenAs,
         {In("FileName", T::BStr), Opt("FileType", T::I4, TVariant(-1))},
         T::Bool,
         "Value"},
        {"IncidentIonEnergyIsZero", K::GetPut, appIncidentIonEnergyIsZero, {}, T::Bool, "Value"},
        {"Reset", K::Method, appReset, {}, T::Empty, ""},
        {"OLEUser", K::GetPut, appOLEUser, {}, T::BStr, "Value"},
        {"SRIMDirectory", K::GetPut, appSRIMDirectory, {}, T::BStr, "Value"},
        {"Priority", K::GetPut, appPriority, {}, T::UI4, "Value"},
        {"SimulationMode", K::GetPut, appSimulationMode, {}, T::I4, "Value"},
    };
    return i;
  }();
  return info;
}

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
    };
    return i;
  }();
  return info;
}

TClassParts AppClass() {
  return {&AppInterface(), [] { return std::make_shared<TApp>(); }};
}

TClassParts FitClass() {
  return {&FitInterface(), [] { return std::make_shared<TFit>(); }};
}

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
    cls.ProgId = std::string(TypeLibraryName) + "." + name;
    cls.ClassId = CoclassClassId(name);
    cls.Instancing = pa::TInstancing::SingleUse;
    cls.Interface = p.Interface;
    cls.Create = p.Create;
    Server.AddClass(std::move(cls));
  }
}

bool Guarded(std::string_view Title, std::string_view Text, const std::function<bool()>& Command,
             std::string_view Name) {
  try {
    return Command();
  } catch (...) {
    if (MessageDlgX) {
      if (Name.empty())
        MessageDlgX->ShowError(Title, Text);
      else
        MessageDlgX->ShowError(Title, ConcatWords(ConcatWords(Text, Name), "."));
    }
    return false;
  }
}

bool IndexInRange(int Index, int Count) { return Index >= 1 && Index <= Count; }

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

unsigned PriorityClassOfNice(int Nice) {
  static const std::pair<int, unsigned> classes[] = {{19, PriorityIdle},
                                                     {10, PriorityBelowNormal},
                                                     {0, PriorityNormal},
                                                     {-5, PriorityAboveNormal},
                                                     {-10, PriorityHigh}};
  unsigned best = PriorityNormal;
  int distance = std::numeric_limits<int>::max();
  for (const auto& [nice, cls] : classes)
    if (std::abs(Nice - nice) < distance) {
      distance = std::abs(Nice - nice);
      best = cls;
    }
  return best;
}

void SetAutomationServer(pa::TAutomationServer* Server) { gServer = Server; }

bool AutomationObjectsInUse() { return gServer && gServer->ObjectCount() > 0; }

}  // namespace zorvik::automation
