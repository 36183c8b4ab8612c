/*
 * Runs the calculation once per grid point, collects the results in grid order and hands them to a
 * combiner. Each series sets the point's energy or angles, calls RunOne, combines and ends with
 * Finish. The message object's ShowMessage switch is shared with the rest of the program, so
 * TSeriesRuns saves it at the start and puts it back at the end.
 */
#include "apps/drevolta/model/RunSeries.h"

#include "apps/drevolta/model/Combiners.h"
#include "core/MessageDlgX.h"

namespace {

// The runs of one series and their failures: after the first failure the
// message object only records, until the series ends with its summary.
class TSeriesRuns {
 public:
  explicit TSeriesRuns(IDepthResolutionRun& Run) : FRun(Run) {
    if (MessageDlgX) FShowMessage = MessageDlgX->ShowMessage;
  }
  // Restores the message switch also when an exception leaves the series before Finish.
  ~TSeriesRuns() { Quiet(false); }
  TSeriesRuns(const TSeriesRuns&) = delete;
  TSeriesRuns& operator=(const TSeriesRuns&) = delete;

  void RunOne(double Depth) {
    // The entry is added before the run and stays after a failure, so the entries keep the order
    // of the grid.
    TSimData& entry = *Runs.SimData[static_cast<std::size_t>(Runs.AddSimData())];
    ++Result.Points;
    if (FRun.CalculateDepthResolution(entry, Depth)) return;
    // Switched only after the run has returned, so the first failure could still show its own box.
    if (++Result.Failed == 1) Quiet(true);
  }

  // The summary box of the failures, shown as the series' boxes are.
  TSeriesResult Finish() {
    std::string last;
    // Fetched before the summary is issued. Quiet(false) then has to precede ShowError, or the
    // summary would only be recorded too.
    if (MessageDlgX && FQuiet) last = MessageDlgX->GetLastMessage();
    Quiet(false);
    Result.Aborted = FRun.AbortRequested();
    if (Result.Failed > 0 && Result.Points > 1 && MessageDlgX)
      MessageDlgX->ShowError(SeriesFailureTitle,
                             SeriesFailureText(Result.Failed, Result.Points, last));
    return Result;
  }

  TSimDataArray Runs;
  TSeriesResult Result;

 private:
  void Quiet(bool On) {
    // Acts only on a change, so Finish and the destructor may both call it.
    if (!MessageDlgX || FQuiet == On) return;
    FQuiet = On;
    MessageDlgX->ShowMessage = On ? false : FShowMessage;
  }

  IDepthResolutionRun& FRun;
  bool FShowMessage = true;
  bool FQuiet = false;
};

}  // namespace

std::string SeriesFailureText(int Failed, int Points, const std::string& LastProblem) {
  std::string text = std::to_string(Failed) + " of " + std::to_string(Points) +
                     " grid points could not be calculated; they contribute nothing to the result.";
  if (!LastProblem.empty()) text += "\r\nThe last problem: " + LastProblem;
  return text;
}

TSeriesResult CalculateAngleSeries(IDepthResolutionRun& Run, const TIntervalStep& Interval,
                                   int Geometry, double Depth, TSimData& Data) {
  TSeriesRuns series(Run);
  // Steps count from 1; with 0 steps nothing runs and the combiner gets an empty array.
  for (int i = 1; i <= Interval.FNumSteps; ++i) {
    Run.PutAlpha(Interval.Step(i));
    // Repeated after each PutAlpha, so that the exit angle is not carried over from the previous
    // angle.
    Run.SetBeta(Geometry);
    series.RunOne(Depth);
  }
  CombineFunctionOfAngle(series.Runs, Data, Depth);
  return series.Finish();
}

TSeriesResult CalculateEnergySeries(IDepthResolutionRun& Run, const TIntervalStep& Interval,
                                    double Depth, TSimData& Data) {
  TSeriesRuns series(Run);
  for (int i = 1; i <= Interval.FNumSteps; ++i) {
    Run.PutEnergy(Interval.Step(i));
    series.RunOne(Depth);
  }
  CombineFunctionOfEnergy(series.Runs, Data, Depth);
  return series.Finish();
}

TSeriesResult CalculateAngleEnergySeries(IDepthResolutionRun& Run,
                                         const TIntervalStep& EnergyInterval,
                                         const TIntervalStep& AlphaInterval, int Geometry,
                                         double Depth, TSimMatrixData& Matrices) {
  TSeriesRuns series(Run);
  for (int i = 1; i <= EnergyInterval.FNumSteps; ++i) {
    Run.PutEnergy(EnergyInterval.Step(i));
    // 19 energies and 31 angles make 589 runs; energy i and angle j are at index (i - 1) * 31 + j
    // - 1.
    for (int j = 1; j <= AlphaInterval.FNumSteps; ++j) {
      Run.PutAlpha(AlphaInterval.Step(j));
      Run.SetBeta(Geometry);
      series.RunOne(Depth);
    }
  }
  CombineFunctionOfAngleAndEnergy(series.Runs, Matrices, Depth);
  Matrices.DeleteMatrixSmaller(0);
  return series.Finish();
}
