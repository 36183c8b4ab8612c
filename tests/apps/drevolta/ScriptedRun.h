#pragma once
// A stand-in of the main program for the run dialogs and series: a setup
// with energy and angles, and runs whose final depth resolution is
// R(E, alpha, depth) = 10 + depth/100 + E/1000 + alpha/10 over two layers
// (0..500 and 500..1000, a break at 500). Every call is logged; runs can be
// made to fail or to request the abort.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "apps/drevolta/model/DepthResolutionRun.h"
#include "apps/drevolta/model/SimData.h"
#include "core/MessageDlgX.h"

namespace zorvik::test {

inline double ScriptedResolution(double E, double Alpha, double Depth) {
  return 10 + Depth / 100 + E / 1000 + Alpha / 10;
}

inline std::string FinalTitle(const std::string& Reaction) {
  return Reaction + " : " + FinalResolutionTitle;
}

class TScriptedRun : public IDepthResolutionRun {
 public:
  double Energy = 2000, Alpha = 10, Beta = 20;
  std::string FileName = "/data/AuOnSi.xzvk";
  bool Abort = false;

  // Runs (1-based, in call order) that fail; the run after which the abort
  // is requested (0: never).
  std::set<int> FailingRuns;
  int AbortAfterRun = 0;
  // Whether a reaction appears in the run at (E, alpha); Au always.
  std::function<bool(const std::string& Reaction, double E, double Alpha)> HasReaction =
      [](const std::string& Reaction, double, double) { return Reaction == "Au"; };

  // What the program was asked, in order: "Alpha=30", "SetBeta(1)", "Run(200)".
  std::vector<std::string> Calls;
  int RunsCalled = 0;  // runs that reached the program

  double GetEnergy() override { return Energy; }
  void PutEnergy(double Value) override {
    Energy = Value;
    Calls.push_back("Energy=" + Number(Value));
  }
  double GetAlpha() override { return Alpha; }
  void PutAlpha(double Value) override {
    Alpha = Value;
    Calls.push_back("Alpha=" + Number(Value));
  }
  double GetBeta() override { return Beta; }
  void PutBeta(double Value) override {
    Beta = Value;
    Calls.push_back("Beta=" + Number(Value));
  }
  // Cornell: beta = 170 - alpha (scattering angle 170 in the plane of
  // incidence); IBM: beta = alpha.
  double SetBeta(int Geometry) override {
    Calls.push_back("SetBeta(" + std::to_string(Geometry) + ")");
    Beta = Geometry == Geometry_IBM ? Alpha : 170 - Alpha;
    return Beta;
  }
  std::string DataFileName() override { return FileName; }
  bool AbortRequested() const override { return Abort; }
  void SetAbortRequested(bool Value) override { Abort = Value; }

  bool CalculateDepthResolution(TSimData& Data, double Depth) override {
    if (Abort) return true;
    ++RunsCalled;
    Calls.push_back("Run(" + Number(Depth) + ")");
    const bool fails = FailingRuns.count(RunsCalled) > 0;
    if (AbortAfterRun == RunsCalled) Abort = true;
    if (fails) {
      if (MessageDlgX)
        MessageDlgX->ShowError("Problem calculating depth resolution",
                               "Run " + std::to_string(RunsCalled) + " failed");
      return false;
    }
    Data.Reset();
    for (const char* reaction : {"Au", "Si"})
      if (HasReaction(reaction, Energy, Alpha)) AddReaction(Data, reaction);
    Data.Energy = Energy;
    Data.Angle = Alpha;
    Data.Depth = -1;
    return true;
  }

 private:
  static std::string Number(double Value) {
    std::string s = std::to_string(Value);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }

  // Two layers, ten points each, the last point of the first at 500 closing
  // its segment; a second quantity beside the final resolution.
  void AddReaction(TSimData& Data, const std::string& Reaction) const {
    for (const std::string& quantity :
         {std::string(FinalResolutionTitle),
          std::string("Depth resolution due to energy straggling [1E15 at./cm2]")}) {
      const int k = Data.CreateColumn();
      Data.SetTitle(k, Reaction + " : " + quantity);
      Data.Set_Category(k, cat_DepthResolution);
      for (int layer = 0; layer < 2; ++layer)
        for (int p = 0; p < 11; ++p) {
          if (layer == 1 && p == 0) continue;
          const double depth = 500.0 * layer + 50.0 * p;
          const double r = ScriptedResolution(Energy, Alpha, depth);
          Data.Column[k]->AddXY(depth, quantity == FinalResolutionTitle ? r : r / 2,
                                layer == 0 && p == 10);
        }
    }
  }
};

}  // namespace zorvik::test
