// Spectra and cross-sections ("Zorvik.Spectrum", "Zorvik.CrossSec").
//
// The spectra are the series of the main window's chart, chosen by spID:
// 1 experimental, 2 simulated, 3 smoothed, 4 pile-up, 5 dual-scattering
// background, 6 to 105 the element and isotope places 1 to 100; any other
// spID names no series and gives the neutral result. The cross-section
// members work on the list of loaded data sets and the document's flag that
// the reactions were chosen.

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation/ArrayArgs.h"
#include "automation/ObjectKit.h"
#include "automation/OleAuto.h"
#include "core/Constants.h"
#include "gui/dialogs/CrossSectionCalc.h"
#include "gui/dialogs/CrossSectionCalcForm.h"
#include "gui/main/InspectionForms.h"
#include "gui/main/MainForm.h"
#include "gui/main/MainFormLogic.h"
#include "gui/main/RBSChart.h"
#include "gui/main/SpectrumSeries.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Isotope.h"
#include "physics/transport/Target.h"
#include "platform/automation/Client.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Setup.h"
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

// ------------------------------------------------------------------ Spectrum

enum : std::int32_t {
  // The numbers tie the member table in SpectrumInterface to the cases of Invoke, so a member must
  // appear in both. DataArray (201) and GetDataArray (207) are two numbers for the same case.
  spIntegrate = 1,
  spData = 2,
  spNumberOfChannels = 3,
  spAutoScale = 4,
  spBottomAxisMin = 5,
  spBottomAxisMax = 6,
  spLeftAxisMin = 7,
  spLeftAxisMax = 8,
  spDataArray = 201,
  spStartAcquisition = 202,
  spEndAcquisition = 203,
  spDelete = 204,
  spIDOfElement = 205,
  spIDOfIsotope = 206,
  spGetDataArray = 207,
  spSetDataArray = 208,
  spLowElementID = 209,
  spHighElementID = 210,
  spZ = 211,
  spIso = 212,
  spCopyExperimental = 213,
  spCopySimulated = 214,
  spCopy = 215,
  spTitle = 216,
  spAddSimulated = 217,
  spM = 218,
  spExperimentalVisible = 219,
  spSimulatedVisible = 220,
  spElementsVisible = 221,
  spIsotopesVisible = 222,
  spSmoothedVisible = 223,
};

constexpr int kFirstElementID = 6;
// With 100 places this is 6 + 100 - 1 = 105, the last spID that names a series.
constexpr int kLastElementID = kFirstElementID + gui::kNumElementSeries - 1;

// Throws when the main window has no chart, so the code below can use the reference without a test
// of its own.
gui::TRBSChart& Chart() {
  gui::TRBSChart* chart = Main().RBSChart();
  if (!chart) throw std::runtime_error("The chart does not exist.");
  return *chart;
}

// The series of spID; null for any identifier outside the table.
gui::TSpectrumSeries* spID2Series(int spID) {
  gui::TRBSChart& c = Chart();
  switch (spID) {
    case 1:
      return c.ExpSeries;
    case 2:
      return c.SimSeries;
    case 3:
      return c.ExpSmoothSeries;
    case 4:
      return c.PileupSeries;
    case 5:
      return c.DSBackgroundSeries;
    default:
      // The places count from 1: spID 6 gives place 6 - 6 + 1 = 1, and spID 105 gives place 100.
      return spID >= kFirstElementID && spID <= kLastElementID
                 ? c.ElementSeries[static_cast<std::size_t>(spID - kFirstElementID + 1)]
                 : nullptr;
  }
}

// The element or isotope series of spID (6 and above); null otherwise.
gui::TSimSeries* ElementSeriesOf(int spID) {
  // The lower bound keeps the series of spID 1 to 5 out, whatever their class. An identifier above
  // the table arrives as null, and the cast leaves it null.
  return spID >= kFirstElementID ? dynamic_cast<gui::TSimSeries*>(spID2Series(spID)) : nullptr;
}

// Mass of isotope iso of element Z in the element table; false when the
// table has no such element or isotope.
bool TableIsotopeMass(int Z, int iso, double& M) {
  // The tests run from left to right: the list must exist before its highest element is asked for,
  // and Z is in range before Entry is called.
  if (!ListOfElements || Z < 1 || Z > ListOfElements->HighestElement()) return false;
  const TElement* e = ListOfElements->Entry(Z);
  // Isotopes count from 1, so iso 0, which marks the spectrum of a whole element, also gives
  // false. M is written only on success; callers set it to 0 beforehand.
  if (!e || !IndexInRange(iso, e->NumIsotopes)) return false;
  M = e->Isotope[iso]->M();
  return true;
}

// Auto-repaint off while many series change; the kept setting comes back on
// every path, and the chart is drawn once.
class TRepaintOff {
 public:
  // The old setting is read before the body switches it off. With two of these nested, the inner
  // one would keep and restore "off", leaving the outer one to switch repainting on again.
  explicit TRepaintOff(gui::TRBSChart& Chart) : FChart(Chart), FOld(Chart.AutoRepaint()) {
    FChart.SetAutoRepaint(false);
  }
  ~TRepaintOff() {
    // The setting comes back first and the explicit repaint follows, so the changes are drawn even
    // when auto-repaint was off before.
    FChart.SetAutoRepaint(FOld);
    FChart.Repaint();
  }
  // A copy would restore the setting and repaint a second time, perhaps in the middle of a batch
  // of changes.
  TRepaintOff(const TRepaintOff&) = delete;
  TRepaintOff& operator=(const TRepaintOff&) = delete;

 private:
  gui::TRBSChart& FChart;
  bool FOld;
};

// A call of the other spectrum object; a failed call raises its error.
TVariant Remote(const pa::TAutoObject& S, TInvokeKind Kind, const char* Member,
                std::vector<TVariant> Args = {}) {
  // Properties of the other object are fetched with Get and methods with Call. GetDataArray,
  // LowElementID and HighElementID are methods in the member table, hence the explicit Call where
  // they are used.
  const pa::TCallResult r =
      Kind == TInvokeKind::Get ? S.Get(Member, std::move(Args)) : S.Call(Member, std::move(Args));
  // Inside the copy and add functions this exception is caught and becomes their false result.
  if (!r) throw pa::EOleError(r.Error.Code, r.Error.Description);
  return r.Value;
}
TVariant RemoteGet(const pa::TAutoObject& S, const char* Member, std::vector<TVariant> Args = {}) {
  return Remote(S, TInvokeKind::Get, Member, std::move(Args));
}
gui::TVarArray RemoteData(const pa::TAutoObject& S, int spID) {
  return ToVarArray(Remote(S, TInvokeKind::Call, "GetDataArray", {TVariant(spID)}));
}
std::string RemoteTitle(const pa::TAutoObject& S, int spID) {
  return RemoteGet(S, "Title", {TVariant(spID)}).AsString();
}

// An empty reference is an error of the call and not a false result: Invoke runs this before it
// enters the functions that turn exceptions into false.
pa::TAutoObject SpectrumArgument(const TVariant& V) {
  pa::TAutoObject s(V);
  if (s.Empty()) throw pa::EOleError(pa::kErrTypeMismatch, "Type mismatch.");
  return s;
}

class TSpectrumObject : public pa::TDispatchObject {
 public:
  const pa::TInterfaceInfo& Interface() const override;

  TVariant Invoke(const TMemberInfo& M, TInvokeKind Kind, std::vector<TVariant>& Args) override {
    const bool put = Kind == TInvokeKind::Put;
    // The window and the chart are fetched for each member, also for those that use just one of
    // them, so a missing chart fails the call before anything is changed.
    gui::TMainForm& form = Main();
    gui::TRBSChart& chart = Chart();
    // Index arguments are read by position with at(), which throws when one is missing; the value
    // of a put is taken from the back, after the indices.
    auto arg = [&Args](std::size_t i) { return Args.at(i).AsInteger(); };
    switch (M.DispId) {
      case spIntegrate: {
        // The form is asked for before its static Integrate is used; the returned object itself is
        // not needed here.
        gui::GetIntegrateForm(&form);
        const gui::TSpectrumSeries* s = spID2Series(arg(0));
        return s ? gui::TIntegrateForm::Integrate(s, arg(1), arg(2)) : 0.0;
      }
      case spData: {
        const gui::TSpectrumSeries* s = spID2Series(arg(0));
        const int chan = arg(1);
        // Channels count from 0: a series of 1024 points accepts 0 to 1023, and any other channel
        // reads as 0.0.
        return s && chan >= 0 && chan < s->Count() ? s->Counts(chan) : 0.0;
      }
      case spNumberOfChannels: {
        const gui::TSpectrumSeries* s = spID2Series(arg(0));
        return s ? s->Count() : 0;
      }
      case spAutoScale:
        if (put) form.SetAutoScaling(PutBool(Args));
        return form.AutoScaling();
      case spBottomAxisMin:
        // The chart takes both ends together, so the end that is not put is passed on from the
        // present range. The read asks the axis itself, and so shows what the chart made of the
        // request. The other three limits work alike.
        if (put) chart.SetXMinMax(Args.back().AsDouble(), chart.xAxis->range().upper);
        return chart.xAxis->range().lower;
      case spBottomAxisMax:
        if (put) chart.SetXMinMax(chart.xAxis->range().lower, Args.back().AsDouble());
        return chart.xAxis->range().upper;
      case spLeftAxisMin:
        if (put) chart.SetYMinMax(Args.back().AsDouble(), chart.yAxis->range().upper);
        return chart.yAxis->range().lower;
      case spLeftAxisMax:
        if (put) chart.SetYMinMax(chart.yAxis->range().lower, Args.back().AsDouble());
        return chart.yAxis->range().upper;
      case spDataArray:
      case spGetDataArray:
        // The points go through the chart's own array type before they become a variant;
        // SetDataArray takes the same way back.
        return FromVarArray(gui::SeriesToVarArray(spID2Series(arg(0))));
      case spDelete:
        Delete(form, chart, arg(0));
        return {};
      case spIDOfElement:
        return IDOfElement(arg(0));
      case spIDOfIsotope:
        return IDOfIsotope(arg(0), Args.at(1).AsDouble());
      case spSetDataArray:
        return SetDataArray(form, arg(0), Args.at(1));
      case spLowElementID:
        return LowElementID();
      case spHighElementID:
        return HighElementID();
      case spZ: {
        // An spID without an element series reads 0, and a put to it is ignored. A put to a real
        // place changes its Z but not its points, and IDOfElement and IDOfIsotope will search by
        // the new Z.
        gui::TSimSeries* s = ElementSeriesOf(arg(0));
        if (!s) return 0;
        if (put) s->Z = Args.back().AsInteger();
        return s->Z;
      }
      case spIso: {
        gui::TSimSeries* s = ElementSeriesOf(arg(0));
        if (!s) return 0;
        if (put) s->iso = Args.back().AsInteger();
        return s->iso;
      }
      case spStartAcquisition:
        if (put) chart.ExpSeries->StartAcquisition = Args.back().AsDouble();
        // The time is kept as a plain double; Date marks the variant as a date, so clients do not
        // receive it as a mere number.
        return TVariant::Date(chart.ExpSeries->StartAcquisition);
      case spEndAcquisition:
        if (put) chart.ExpSeries->EndAcquisition = Args.back().AsDouble();
        return TVariant::Date(chart.ExpSeries->EndAcquisition);
      case spCopyExperimental: {
        // The argument is checked before repainting is switched off. The guard is then destroyed
        // after the copy has returned, so the chart is drawn with the finished data.
        const pa::TAutoObject s = SpectrumArgument(Args.at(0));
        TRepaintOff off(chart);
        return CopyExperimental(form, chart, s);
      }
      case spCopySimulated: {
        const pa::TAutoObject s = SpectrumArgument(Args.at(0));
        TRepaintOff off(chart);
        return CopySimulated(form, chart, s);
      }
      case spCopy:
        // No repaint guard here, because Copy makes its own around both halves.
        return Copy(form, chart, SpectrumArgument(Args.at(0)));
      case spTitle: {
        gui::TSpectrumSeries* s = spID2Series(arg(0));
        if (!s) return std::string();
        if (put) s->SetSpectrumName(Args.back().AsString());
        return s->SpectrumName();
      }
      case spAddSimulated: {
        const pa::TAutoObject s = SpectrumArgument(Args.at(0));
        TRepaintOff off(chart);
        return AddSimulated(form, chart, s);
      }
      case spM: {
        gui::TSimSeries* s = ElementSeriesOf(arg(0));
        if (!s) return 0.0;
        // The put mass is rounded to a whole mass number and looked up among the isotopes of the
        // series' present Z, so Z must be set before M. A put of 28.98 looks for 29.
        if (put && ListOfElements)
          s->iso = ListOfElements->IsotopeIso(
              s->Z, static_cast<int>(std::nearbyint(Args.back().AsDouble())));
        double mass = 0;
        // The answer is the mass in the table and not the number that was put; a series of a whole
        // element (iso 0) reads 0.0.
        return TableIsotopeMass(s->Z, s->iso, mass) ? mass : 0.0;
      }
      case spExperimentalVisible:
        // The setter changes what is shown, and the answer comes from the check mark of the menu
        // item, so script and menu report the same state. The next four members follow this
        // pattern.
        if (put) form.SetExpSpectrumActive(PutBool(Args));
        return form.ShowExpSpectrumItem->isChecked();
      case spSimulatedVisible:
        if (put) form.SetSimSpectrumActive(PutBool(Args));
        return form.ShowSimSpectrumItem->isChecked();
      case spElementsVisible:
        if (put) form.SetElementSpectraActive(PutBool(Args));
        return form.ShowElementSpectraItem->isChecked();
      case spIsotopesVisible:
        if (put) form.SetIsotopeSpectraActive(PutBool(Args));
        return form.ShowIsotopeSpectraItem->isChecked();
      case spSmoothedVisible:
        if (put) form.SetSmoothedSpectrumActive(PutBool(Args));
        return form.ShowSmoothedSpectrumItem->isChecked();
      default:
        throw pa::EOleError(pa::kErrMemberNotFound, "Member not found.");
    }
  }

 private:
  static void Delete(gui::TMainForm& Form, gui::TRBSChart& Chart, int spID) {
    {
      // The inner block ends the guard's life before UpdateSpectrumForms, so the chart is already
      // repainted when the other windows are brought up to date.
      TRepaintOff off(Chart);
      switch (spID) {
        // Spectra that depend on the deleted one go with it: the smoothed curve with the
        // experimental one, and the element and isotope series with the simulated one. Other
        // identifiers clear just their own series, and an unknown one clears nothing.
        case 1:
          Chart.ExpSeries->Reset();
          Chart.ExpSmoothSeries->Reset();
          break;
        case 2:
          Chart.SimSeries->Reset();
          Chart.ResetAllElementSeries();
          break;
        default:
          if (gui::TSpectrumSeries* s = spID2Series(spID)) s->Reset();
      }
    }
    Form.UpdateSpectrumForms();
  }

  static int IDOfElement(int Z) {
    // Places with Z of 0 or less count as empty, so a search for such a Z would hit an unused
    // place.
    if (Z <= 0) return 0;
    for (int id = kFirstElementID; id <= kLastElementID; ++id) {
      const gui::TSimSeries* s = ElementSeriesOf(id);
      // iso 0 marks the sum over an element. Without this test, a request for silicon (Z 14) could
      // return the place of one of its isotopes.
      if (s && s->Z == Z && s->iso == 0) return id;
    }
    return 0;
  }

  static int IDOfIsotope(int Z, double M) {
    // Written as !(M > 0) so that a mass that is no number is refused too; M <= 0 would let it
    // through.
    if (Z <= 0 || !(M > 0)) return 0;
    const double A = std::nearbyint(M);
    for (int id = kFirstElementID; id <= kLastElementID; ++id) {
      const gui::TSimSeries* s = ElementSeriesOf(id);
      double mass = 0;
      // Both masses are compared after rounding: a table mass of 28.976 and an argument of 29 both
      // give 29 and match. iso > 0 leaves out the element's own sum, and the lookup must succeed
      // before mass is used.
      if (s && s->Z == Z && s->iso > 0 && TableIsotopeMass(Z, s->iso, mass) &&
          std::nearbyint(mass) == A)
        return id;
    }
    return 0;
  }

  static int LowElementID() {
    const gui::TSimSeries* s = ElementSeriesOf(kFirstElementID);
    // Looking at the first place is enough, because the run that HighElementID measures starts
    // there: the answer is 6 or, with nothing in place 1, 0.
    return s && s->Z > 0 ? kFirstElementID : 0;
  }

  // The end of the unbroken run of filled places from place 1.
  static int HighElementID() {
    int high = 0;
    for (int id = kFirstElementID; id <= kLastElementID; ++id) {
      const gui::TSimSeries* s = ElementSeriesOf(id);
      // Stops at the first empty place: with 6, 7 and 8 filled, 9 empty and 10 filled, the result
      // is 8. If place 1 is empty, high is still 0.
      if (!s || s->Z <= 0) break;
      high = id;
    }
    return high;
  }

  // The shown state of the spectrum kind again, from the Plot check marks.
  static void ReapplyShown(gui::TMainForm& Form, int spID) {
    switch (spID) {
      case 1:
        Form.SetExpSpectrumActive(Form.ShowExpSpectrumItem->isChecked());
        break;
      case 2:
        Form.SetSimSpectrumActive(Form.ShowSimSpectrumItem->isChecked());
        break;
      case 3:
        Form.SetSmoothedSpectrumActive(Form.ShowSmoothedSpectrumItem->isChecked());
        break;
      case 4:
        // The pile-up has no check mark of its own here and follows that of the simulated
        // spectrum.
        Form.SetPileupSpectrumActive(Form.ShowSimSpectrumItem->isChecked());
        break;
      case 5:
        break;
      default:
        // An element place may hold an element or an isotope, so both kinds are applied again.
        Form.SetElementSpectraActive(Form.ShowElementSpectraItem->isChecked());
        Form.SetIsotopeSpectraActive(Form.ShowIsotopeSpectraItem->isChecked());
    }
  }

  static bool SetDataArray(gui::TMainForm& Form, int spID, const TVariant& V) {
    gui::TSpectrumSeries* s = spID2Series(spID);
    // An unknown spID gives false before the variant is even converted.
    if (!s) return false;
    try {
      gui::TVarArray values;
      // The inner try handles just the conversion: when it fails, the series is emptied and the
      // error is passed on to the outer handler. A false result for a valid spID can therefore
      // mean that the old points are gone.
      try {
        values = ToVarArray(V);
      } catch (...) {
        gui::VarArrayToSeries({}, s);  // the points are cleared before the entries are read
        throw;
      }
      gui::VarArrayToSeries(values, s);
      Form.UpdateSpectrumForms();
      // Done after the new points are in, so a series that the user has hidden stays hidden
      // despite its new data.
      ReapplyShown(Form, spID);
      Form.SetSpectraEnabled();
      return true;
    } catch (...) {
      // Nothing leaves this function as an exception, so a script has to test the result to notice
      // a failure.
      return false;
    }
  }

  static bool CopyExperimental(gui::TMainForm& Form, gui::TRBSChart& Chart,
                               const pa::TAutoObject& S) {
    try {
      // The points and both times are fetched before the local series is touched, so a failure up
      // to here leaves the experimental spectrum as it was. Later failures also give false, but
      // keep what has been copied by then.
      const gui::TVarArray exp = RemoteData(S, 1);
      const double start = RemoteGet(S, "StartAcquisition").AsDouble(),
                   end = RemoteGet(S, "EndAcquisition").AsDouble();
      gui::VarArrayToSeries(exp, start, end, Chart.ExpSeries);
      Chart.ExpSeries->SetSpectrumName(RemoteTitle(S, 1));
      // The smoothed curve takes no acquisition times from the other object; both are passed as 0.
      gui::VarArrayToSeries(RemoteData(S, 3), 0, 0, Chart.ExpSmoothSeries);
      Chart.ExpSmoothSeries->SetSpectrumName(RemoteTitle(S, 3));
      // Skipped when called from Copy, which has auto-scaling switched off and scales once at its
      // end.
      if (Form.AutoScaling()) Chart.Scale(Chart.ExpSeries);
      Form.UpdateSpectrumForms();
      Form.SetSpectraEnabled();
      return true;
    } catch (...) {
      return false;
    }
  }

  static bool CopySimulated(gui::TMainForm& Form, gui::TRBSChart& Chart, const pa::TAutoObject& S) {
    try {
      gui::VarArrayToSeries(RemoteData(S, 2), 0, 0, Chart.SimSeries);
      Chart.SimSeries->SetSpectrumName(RemoteTitle(S, 2));
      // The local places are emptied first: those the other object does not fill would otherwise
      // keep spectra of the former simulation.
      Chart.ResetAllElementSeries();
      const int lo = Remote(S, TInvokeKind::Call, "LowElementID").AsInteger(),
                hi = Remote(S, TInvokeKind::Call, "HighElementID").AsInteger();
      // A 0 from either call means that the other object has no element spectra, and the loop is
      // left out.
      if (lo > 0 && hi > 0)
        for (int j = lo; j <= hi; ++j) {
          const gui::TVarArray v = RemoteData(S, j);
          const int Z = RemoteGet(S, "Z", {TVariant(j)}).AsInteger(),
                    k = RemoteGet(S, "iso", {TVariant(j)}).AsInteger();
          // The identifiers come from the other object, so they are tested against the local table
          // before the series is used. A spectrum outside the table is skipped and the copy goes
          // on.
          if (j < kFirstElementID || j > kLastElementID) continue;
          gui::TSimSeries* s = ElementSeriesOf(j);
          // Each spectrum keeps the identifier it has in the other object, which works because the
          // places were just cleared; AddSimulated has to search for a place instead.
          gui::VarArrayToSeries(v, Z, k, s);
          s->SetSpectrumName(RemoteTitle(S, j));
        }
      gui::VarArrayToSeries(RemoteData(S, 4), 0, 0, Chart.PileupSeries);
      Chart.PileupSeries->SetSpectrumName(RemoteTitle(S, 4));
      gui::VarArrayToSeries(RemoteData(S, 5), 0, 0, Chart.DSBackgroundSeries);
      Chart.DSBackgroundSeries->SetSpectrumName(RemoteTitle(S, 5));
      if (Form.AutoScaling()) Chart.Scale(Chart.SimSeries);
      Form.UpdateSpectrumForms();
      Form.SetSpectraEnabled();
      return true;
    } catch (...) {
      return false;
    }
  }

  // Both parts without their own rescaling; one rescale of all shown series
  // at the end when auto-scaling is on.
  static bool Copy(gui::TMainForm& Form, gui::TRBSChart& Chart, const pa::TAutoObject& S) {
    // One guard spans both halves, so the chart is redrawn after the last change and not between
    // the experimental and the simulated part.
    TRepaintOff off(Chart);
    const bool autoScale = Form.AutoScaling();
    // Switching the setting off makes both halves skip their own Scale. They catch their
    // exceptions and answer false, so the line that restores the setting is reached after a failed
    // copy as well.
    Form.SetAutoScaling(false);
    bool result = CopyExperimental(Form, Chart, S);
    // The simulated part runs only after the experimental one succeeded; otherwise the local
    // simulated spectra stay untouched.
    if (result) result = CopySimulated(Form, Chart, S);
    Form.SetAutoScaling(autoScale);
    if (autoScale) Chart.Scale(nullptr);
    return result;
  }

  static bool AddSimulated(gui::TMainForm& Form, gui::TRBSChart& Chart, const pa::TAutoObject& S) {
    try {
      // Contributions are added as they arrive and are not taken back. After a false result the
      // sum may hold part of the other simulation, and repeating the call adds the parts again.
      gui::AddVarArrayToSeries(RemoteData(S, 2), Chart.SimSeries);
      const int lo = Remote(S, TInvokeKind::Call, "LowElementID").AsInteger(),
                hi = Remote(S, TInvokeKind::Call, "HighElementID").AsInteger();
      if (lo > 0 && hi > 0)
        for (int j = lo; j <= hi; ++j) {
          const gui::TVarArray v = RemoteData(S, j);
          const int Z = RemoteGet(S, "Z", {TVariant(j)}).AsInteger(),
                    k = RemoteGet(S, "iso", {TVariant(j)}).AsInteger();
          // A spectrum of no element or isotope of the table has no place here.
          double mass = 0;
          // Z is tested here separately, because for a whole element (k below 1) the next test
          // does not look into the table.
          if (!ListOfElements || Z < 1 || Z > ListOfElements->HighestElement()) continue;
          // This call also fills mass, which the search for the isotope's place needs.
          if (k >= 1 && !TableIsotopeMass(Z, k, mass)) continue;
          // Places are matched by element or isotope and not by number, as the same nuclide may
          // stand at different identifiers in the two objects.
          int id = k < 1 ? IDOfElement(Z) : IDOfIsotope(Z, mass);
          // With no match, the spectrum goes behind the unbroken run: with 6 to 8 filled it gets
          // 9. With no place filled the sum is 0 + 1 = 1, which the next line turns into 6.
          if (id == 0) id = HighElementID() + 1;
          if (id == 1) id = kFirstElementID;
          // With all 100 places filled the new identifier would be 106; such a spectrum is left
          // out, although its counts are already in the simulated total.
          if (id < kFirstElementID || id > kLastElementID) continue;
          gui::TSimSeries* s = ElementSeriesOf(id);
          gui::AddVarArrayToSeries(v, s);
          // A positive Z marks the place as filled. HighElementID then counts it, so the next new
          // spectrum in this loop gets the place after it.
          s->Z = Z;
          s->iso = k;
          s->SetSpectrumName(RemoteTitle(S, j));
        }
      // Pile-up and background are added without taking over their titles, unlike the element
      // spectra above.
      gui::AddVarArrayToSeries(RemoteData(S, 4), Chart.PileupSeries);
      gui::AddVarArrayToSeries(RemoteData(S, 5), Chart.DSBackgroundSeries);
      if (Form.AutoScaling()) Chart.Scale(Chart.SimSeries);
      Form.UpdateSpectrumForms();
      Form.SetSpectraEnabled();
      return true;
    } catch (...) {
      return false;
    }
  }
};

const pa::TInterfaceInfo& SpectrumInterface() {
  static const pa::TInterfaceInfo info = [] {
    pa::TInterfaceInfo i = CoclassInterface("Spectrum");
    // Descriptions shared by several entries: the series identifier and the other spectrum object.
    const TParamInfo spID = In("spID", T::I4), S = In("S", T::Dispatch);
    // An indexed property such as Title lists just its index here. On a put the new value follows
    // the index in Args, which is why Invoke reads indices by position and the value from the
    // back.
    i.Members = {
        {"Integrate",
         K::Method,
         spIntegrate,
         {spID, In("lowChannel", T::I4), In("upChannel", T::I4)},
         T::R8,
         "Value"},
        {"Data", K::Method, spData, {spID, In("chan", T::I4)}, T::R8, "Value"},
        {"NumberOfChannels", K::Get, spNumberOfChannels, {spID}, T::I4, "Value"},
        {"AutoScale", K::GetPut, spAutoScale, {}, T::Bool, "Value"},
        {"BottomAxisMin", K::GetPut, spBottomAxisMin, {}, T::R8, "Value"},
        {"BottomAxisMax", K::GetPut, spBottomAxisMax, {}, T::R8, "Value"},
        {"LeftAxisMin", K::GetPut, spLeftAxisMin, {}, T::R8, "Value"},
        {"LeftAxisMax", K::GetPut, spLeftAxisMax, {}, T::R8, "Value"},
        {"DataArray", K::Method, spDataArray, {spID}, T::Variant, "Value"},
        {"Delete", K::Method, spDelete, {spID}, T::Empty, ""},
        {"IDOfElement", K::Method, spIDOfElement, {In("Z", T::I4)}, T::I4, "Value"},
        {"IDOfIsotope", K::Method, spIDOfIsotope, {In("Z", T::I4), In("M", T::R8)}, T::I4, "Value"},
        {"GetDataArray", K::Method, spGetDataArray, {spID}, T::Variant, "Value"},
        {"SetDataArray",
         K::Method,
         spSetDataArray,
         {spID, {"V", T::Variant, TParamDir::InOut, false, {}}},
         T::Bool,
         "Value"},
        {"LowElementID", K::Method, spLowElementID, {}, T::I4, "Value"},
        {"HighElementID", K::Method, spHighElementID, {}, T::I4, "Value"},
        {"Z", K::GetPut, spZ, {spID}, T::I4, "Value"},
        {"iso", K::GetPut, spIso, {spID}, T::I4, "Value"},
        {"StartAcquisition", K::GetPut, spStartAcquisition, {}, T::Date, "Value"},
        {"EndAcquisition", K::GetPut, spEndAcquisition, {}, T::Date, "Value"},
        {"CopyExperimental", K::Method, spCopyExperimental, {S}, T::Bool, "Value"},
        {"CopySimulated", K::Method, spCopySimulated, {S}, T::Bool, "Value"},
        {"Copy", K::Method, spCopy, {S}, T::Bool, "Valu"},
        {"Title", K::GetPut, spTitle, {spID}, T::BStr, "Value"},
        {"AddSimulated", K::Method, spAddSimulated, {S}, T::Bool, "Value"},
        {"M", K::GetPut, spM, {spID}, T::R8, "Value"},
        {"ExperimentalVisible", K::GetPut, spExperimentalVisible, {}, T::Bool, "Value"},
        {"SimulatedVisible", K::GetPut, spSimulatedVisible, {}, T::Bool, "Value"},
        {"ElementsVisible", K::GetPut, spElementsVisible, {}, T::Bool, "Value"},
        {"IsotopesVisible", K::GetPut, spIsotopesVisible, {}, T::Bool, "Value"},
        {"SmoothedVisible", K::GetPut, spSmoothedVisible, {}, T::Bool, "Value"},
    };
    return i;
  }();
  return info;
}

const pa::TInterfaceInfo& TSpectrumObject::Interface() const { return SpectrumInterface(); }

// ------------------------------------------------------------------ CrossSec

enum : std::int32_t {
  // As for the spectrum, these numbers link the table in CrossSecInterface with the cases of
  // Invoke and must agree in both.
  csRBSRutherford = 1,
  csUniversalEMax = 2,
  csERDRutherford = 3,
  csSelectRutherford = 201,
  csSelectRutherfordAll = 202,
  csUnselectRutherford = 203,
  csUnselectRutherfordAll = 204,
  csCount = 205,
  csTitle = 206,
  csFileName = 207,
  csChoose = 208,
  csInfo = 209,
  csEmin = 210,
  csEMax = 211,
  csSelectMorvantis = 212,
  csSelectMorvantisAll = 213,
  csUnselectMorvantis = 214,
  csUnselectMorvantisAll = 215,
  csUnselect = 216,
  csUnselectAll = 217,
  csReactionsChoosen = 218,
  csSelectReactions = 219,
  csClearCache = 220,
};

// Gives the global list or an error, so callers need no null test. They ask again after
// PrepareList and keep no reference across it.
TListOfCrSecs& CrSecs() {
  if (!::ListOfCrSecs) throw std::runtime_error("The list of cross-sections does not exist.");
  return *::ListOfCrSecs;
}

// In radians, as the setup keeps it. Without a setup the angle is 0 and the selection still runs,
// where the Setup object would raise an error.
double Theta() { return ::Setup ? ::Setup->Theta() : 0.0; }

// The list is built and preselected while the reactions are not chosen.
void PrepareList() {
  // Once the reactions count as chosen the list is left alone; building it again would replace the
  // choice made by the user or a script.
  if (!gui::ReactionsChoosen) Main().CreateAndSelectCrSecs();
}

// The isotopes of every stack let go of the data sets of the list.
void UnbindCrossSections(TListOfCrSecs& List) {
  // A stack that does not exist is skipped, and layers count from 1 to NumLayers inclusive.
  for (TTarget* t : {::Target, ::Foil, ::Window, ::TargetOut}) {
    if (!t) continue;
    for (int lay = 1; lay <= t->NumLayers; ++lay) t->Layer[lay]->InitCrSec(List);
  }
}

class TCrossSecObject : public pa::TDispatchObject {
 public:
  const pa::TInterfaceInfo& Interface() const override;

  TVariant Invoke(const TMemberInfo& M, TInvokeKind Kind, std::vector<TVariant>& Args) override {
    const bool put = Kind == TInvokeKind::Put;
    auto arg = [&Args](std::size_t i) { return Args.at(i).AsInteger(); };
    auto real = [&Args](std::size_t i) { return Args.at(i).AsDouble(); };
    switch (M.DispId) {
      case csRBSRutherford:
        gui::CrossSecFormInstance();
        // The arguments follow the member table: Z1, M1, Z2, M2, E and the angle. The angle comes
        // in degrees and is converted here, while the other numbers pass unchanged.
        return gui::RBSRutherford(arg(0), real(1), arg(2), real(3), real(4), real(5) * kDegToRad);
      case csERDRutherford:
        gui::CrossSecFormInstance();
        return gui::ERDRutherford(arg(0), real(1), arg(2), real(3), real(4), real(5) * kDegToRad);
      case csUniversalEMax:
        gui::CrossSecFormInstance();
        return gui::UniversalEMax(arg(0), real(1), arg(2), real(3));
      case csSelectRutherford:
        return Selection([&](TListOfCrSecs& l) { l.SelectRutherford(arg(0)); });
      case csSelectRutherfordAll:
        return Selection([](TListOfCrSecs& l) { l.SelectRutherfordAll(); });
      case csUnselectRutherford:
        return Selection([&](TListOfCrSecs& l) { l.UnselectRutherford(arg(0)); });
      case csUnselectRutherfordAll:
        return Selection([](TListOfCrSecs& l) { l.UnselectRutherfordAll(); });
      case csSelectMorvantis:
        // The scattering angle comes from the present setup and not from the caller, so a script
        // should set Theta before it selects.
        return Selection([&](TListOfCrSecs& l) { l.SelectMorvantis(arg(0), Theta(), true); });
      case csSelectMorvantisAll:
        // The overload without Z works on the whole list, with the same angle and flag.
        return Selection([](TListOfCrSecs& l) { l.SelectMorvantis(Theta(), true); });
      case csUnselectMorvantis:
        return Selection([&](TListOfCrSecs& l) { l.UnselectMorvantis(arg(0), true); });
      case csUnselectMorvantisAll:
        return Selection([](TListOfCrSecs& l) { l.UnselectMorvantisAll(true); });
      case csUnselect:
        return Selection([&](TListOfCrSecs& l) { l.UnselectAll(arg(0)); });
      case csUnselectAll:
        return Selection([](TListOfCrSecs& l) { l.UnselectAll(); });
      case csCount:
        // Asking for Count gets the list built. The indexed members test their index against the
        // list as it stands, so with a still empty list they give the neutral value; a script
        // should read Count before it loops from 1.
        PrepareList();
        return CrSecs().NumberOfCrSecs;
      case csTitle:
        return Prepared(arg(0), std::string(),
                        [](TListOfCrSecs& l, int i) { return TVariant(l.CrSecData[i]->Reaction); });
      case csFileName:
        return Prepared(arg(0), std::string(),
                        [](TListOfCrSecs& l, int i) { return TVariant(l.CrSecData[i]->FileName); });
      case csInfo:
        return Prepared(arg(0), std::string(),
                        [](TListOfCrSecs& l, int i) { return TVariant(l.CrSecData[i]->Source); });
      case csChoose:
        return Prepared(arg(0), false, [&](TListOfCrSecs& l, int i) {
          if (put) {
            l.Choose[i] = PutBool(Args);
            // A single put marks the reactions as chosen, so a later PrepareList does not
            // overwrite it with the preselection.
            gui::ReactionsChoosen = true;
          }
          return TVariant(l.Choose[i]);
        });
      case csEmin:
      case csEMax: {
        // The energy limits are taken from the list as it stands: these two members neither build
        // it nor mark the reactions as chosen.
        TListOfCrSecs& l = CrSecs();
        const int i = arg(0);
        if (!IndexInRange(i, l.NumberOfCrSecs)) return 0.0;
        // The reference lets one body serve both limits, for the put and for the read after it.
        double& e = M.DispId == csEmin ? l.CrSecData[i]->EMin : l.CrSecData[i]->EMax;
        if (put) e = Args.back().AsDouble();
        return e;
      }
      case csReactionsChoosen:
        // A put of false makes the next member that prepares the list build and preselect it
        // again; a put of true protects the present selection.
        if (put) gui::ReactionsChoosen = PutBool(Args);
        return gui::ReactionsChoosen;
      case csSelectReactions:
        Main().ReactionsMenuClick();
        return {};
      case csClearCache:
        // The list is emptied before the layers are set up against it again, so they take nothing
        // from the former data sets. Clearing the flag last lets the next Count or selection build
        // the list anew.
        CrSecs().Reset();
        UnbindCrossSections(CrSecs());
        gui::ReactionsChoosen = false;
        return {};
      default:
        throw pa::EOleError(pa::kErrMemberNotFound, "Member not found.");
    }
  }

 private:
  // A selection on the prepared list; the reactions count as chosen then.
  static TVariant Selection(const std::function<void(TListOfCrSecs&)>& Select) {
    // The order matters: the preparation comes first, or its preselection would overwrite the new
    // choice. The flag is set last, so a selection that throws does not count as chosen.
    PrepareList();
    Select(CrSecs());
    gui::ReactionsChoosen = true;
    return {};
  }

  // Data set Index of the prepared list; the list is prepared only for an
  // index of the present list, and the index is tested again after it.
  static TVariant Prepared(int Index, TVariant Neutral,
                           const std::function<TVariant(TListOfCrSecs&, int)>& Read) {
    // With 40 data sets, index 41 or 0 returns the neutral value at once and spares the cost of
    // building the list.
    if (!IndexInRange(Index, CrSecs().NumberOfCrSecs)) return Neutral;
    PrepareList();
    // Fetched after the preparation, which may have changed the list and its length; Read
    // therefore gets an index that fits the present data.
    TListOfCrSecs& l = CrSecs();
    return IndexInRange(Index, l.NumberOfCrSecs) ? Read(l, Index) : Neutral;
  }
};

const pa::TInterfaceInfo& CrossSecInterface() {
  static const pa::TInterfaceInfo info = [] {
    pa::TInterfaceInfo i = CoclassInterface("CrossSec");
    // The four leading parameters common to the cross-section formulas; Invoke reads them as
    // arguments 0 to 3.
    const std::vector<TParamInfo> pair = {In("Z1", T::I4), In("M1", T::R8), In("Z2", T::I4),
                                          In("M2", T::R8)};
    auto with = [&pair](std::vector<TParamInfo> More) {
      // Works on a copy, so pair itself stays at four entries and can be used alone for
      // UniversalEMax. With E and an angle appended, the list has six.
      std::vector<TParamInfo> p = pair;
      p.insert(p.end(), More.begin(), More.end());
      return p;
    };
    const TParamInfo Z = In("Z", T::I4), index = In("Index", T::I4);
    i.Members = {
        {"RBSRutherford", K::Method, csRBSRutherford, with({In("E", T::R8), In("Theta", T::R8)}),
         T::R8, "Value"},
        {"UniversalEMax", K::Method, csUniversalEMax, pair, T::R8, "Value"},
        {"ERDRutherford", K::Method, csERDRutherford, with({In("E", T::R8), In("Phi", T::R8)}),
         T::R8, "Value"},
        {"SelectRutherford", K::Method, csSelectRutherford, {Z}, T::Empty, ""},
        {"SelectRutherfordAll", K::Method, csSelectRutherfordAll, {}, T::Empty, ""},
        {"UnselectRutherford", K::Method, csUnselectRutherford, {Z}, T::Empty, ""},
        {"UnselectRutherfordAll", K::Method, csUnselectRutherfordAll, {}, T::Empty, ""},
        {"Count", K::Get, csCount, {}, T::I4, "Value"},
        {"Title", K::Get, csTitle, {index}, T::BStr, "Value"},
        {"FileName", K::Get, csFileName, {index}, T::BStr, "Value"},
        {"Choose", K::GetPut, csChoose, {index}, T::Bool, "Value"},
        {"Info", K::Get, csInfo, {index}, T::BStr, "Value"},
        {"Emin", K::GetPut, csEmin, {index}, T::R8, "Value"},
        {"EMax", K::GetPut, csEMax, {index}, T::R8, "Value"},
        {"SelectMorvantis", K::Method, csSelectMorvantis, {Z}, T::Empty, ""},
        {"SelectMorvantisAll", K::Method, csSelectMorvantisAll, {}, T::Empty, ""},
        {"UnselectMorvantis", K::Method, csUnselectMorvantis, {Z}, T::Empty, ""},
        {"UnselectMorvantisAll", K::Method, csUnselectMorvantisAll, {}, T::Empty, ""},
        {"Unselect", K::Method, csUnselect, {Z}, T::Empty, ""},
        {"UnselectAll", K::Method, csUnselectAll, {}, T::Empty, ""},
        {"ReactionsChoosen", K::GetPut, csReactionsChoosen, {}, T::Bool, "Value"},
        {"SelectReactions", K::Method, csSelectReactions, {}, T::Empty, ""},
        {"ClearCache", K::Method, csClearCache, {}, T::Empty, ""},
    };
    return i;
  }();
  return info;
}

const pa::TInterfaceInfo& TCrossSecObject::Interface() const { return CrossSecInterface(); }

}  // namespace

// Hands out the address of the static table, which lives as long as the program, and a factory for
// the objects, which hold no state of their own.
TClassParts SpectrumClass() {
  return {&SpectrumInterface(), [] { return std::make_shared<TSpectrumObject>(); }};
}

// The same pairing for the cross-sections; its objects share the global list, so a selection made
// through one is seen by the others.
TClassParts CrossSecClass() {
  return {&CrossSecInterface(), [] { return std::make_shared<TCrossSecObject>(); }};
}

}  // namespace zorvik::automation
