// Spectra of the main program's chart and the choice of cross-sections
// through automation: the members read and change the chart's series, its
// axes and menu marks, the list of loaded cross-sections and the flag that
// the reactions were chosen.
#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <numeric>
#include <string>
#include <vector>

#include "automation/ObjectKit.h"
#include "core/MessageDlgX.h"
#include "formats/Startup.h"
#include "gui/main/MainForm.h"
#include "gui/main/RBSChart.h"
#include "platform/ProgramIdentity.h"
#include "tests/automation/ZorvikObjectsFixture.h"

namespace zorvik::test {
namespace {

namespace fs = std::filesystem;
using pa::TVarType;

// The static helpers take the spectrum object as an argument, so one test can fill and read
// several servers with them. Fill writes a spectrum, Counts reads it back, and Ramp and Sum make
// the data and the expected result of an addition. Identifiers used throughout: 1 measured, 2
// simulated total, 3 smoothed, 4 pile-up, 5 background, and from 6 on the element places, so place
// n has identifier n + 5.
class SpectrumObjects : public TZorvikObjectsTest {
 protected:
  // Returns the channels in order without looking at the array's lower bound; bounds are tested
  // separately. A result that is no array records a failure and gives an empty vector, so the
  // caller's comparison fails too instead of reading a wrong type.
  static std::vector<double> Counts(const TAutoObject& s, int spID) {
    const TVariant v = Call(s, "GetDataArray", {TVariant(spID)});
    std::vector<double> counts;
    if (v.Type() != TVarType::Array) {
      ADD_FAILURE() << "no array";
      return counts;
    }
    for (const TVariant& e : v.Array().Elements()) counts.push_back(e.AsDouble());
    return counts;
  }
  // Z and iso are put only from identifier 6 on, since the lower ones do not keep them. An iso of
  // 0 marks the spectrum of a whole element, a positive one the isotope with that number. A failed
  // put is recorded but does not stop the test.
  static void Fill(const TAutoObject& s, int spID, const std::vector<double>& counts, int Z = 0,
                   int iso = 0) {
    EXPECT_TRUE(Call(s, "SetDataArray", {TVariant(spID), Reals(0, counts)}).AsBool()) << spID;
    if (spID >= 6) {
      Put(s, "Z", {TVariant(spID), TVariant(Z)});
      Put(s, "iso", {TVariant(spID), TVariant(iso)});
    }
  }
  // A sawtooth that repeats every 17 channels: Ramp(200, 3) holds 0, 3, 6 up to 48 and starts
  // again at channel 17. The scales used are multiples of 0.25, which a double holds exactly, so
  // sums of ramps can be compared with EXPECT_EQ.
  static std::vector<double> Ramp(int n, double scale) {
    std::vector<double> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = scale * (i % 17);
    return v;
  }
  // Adds channel by channel onto a copy of a. b must not be longer than a, because the loop runs
  // over b and writes into a result of a's length.
  static std::vector<double> Sum(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> s(a);
    for (std::size_t i = 0; i < b.size(); ++i) s[i] += b[i];
    return s;
  }
  // The example document with the screening model "none".
  std::string UnscreenedExample() {
    std::ifstream in(ZORVIK_EXAMPLE, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string from = "<screening>Andersen</screening>";
    const auto at = text.find(from);
    // If the example no longer holds this exact tag, the failure is recorded and the text is
    // written unchanged, so the caller still gets the name of an existing file.
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) text.replace(at, from.size(), "<screening>none</screening>");
    const std::string name = (FWork.Path() / "unscreened.xzvk").string();
    // The stream is a temporary that closes at the end of this statement, so the whole text is in
    // the file before its name goes to a server process.
    std::ofstream(name, std::ios::binary) << text;
    return name;
  }

  // Holds the document written by UnscreenedExample, so it has to live as long as the test that
  // opens it.
  TTestFolder FWork{"zorvik-spectra"};
};

TEST_F(SpectrumObjects, ArraysChannelsAndIdentifiersOutsideTheTable) {
  TAutoObject s = Create("Zorvik.Spectrum");
  ASSERT_FALSE(s.Empty());
  // 0 and -3 lie below the first identifier and 106 above the last one; each counts as a spectrum
  // without channels, not as an error.
  for (int spID : {0, 106, -3})
    EXPECT_EQ(Get(s, "NumberOfChannels", {TVariant(spID)}).AsInteger(), 0) << spID;
  // An identifier outside the table gives one real element of value 0 with bounds 0 to 0. An
  // existing but empty series, read further down, gives bounds 0 to -1, so a caller can tell the
  // two apart.
  const TVariant none = Call(s, "GetDataArray", {TVariant(106)});
  ASSERT_EQ(none.Type(), TVarType::Array);
  EXPECT_EQ(none.Array().ElementType(), TVarType::R8);
  EXPECT_EQ(none.Array().LowerBound(), 0);
  EXPECT_EQ(none.Array().UpperBound(), 0);
  EXPECT_EQ(none.Array().At(0)->AsDouble(), 0.0);
  // Emptied first, so that the next read meets a series that exists but has no points.
  Call(s, "Delete", {TVariant(1)});
  const TVariant empty = Call(s, "DataArray", {TVariant(1)});
  ASSERT_EQ(empty.Type(), TVarType::Array);
  EXPECT_EQ(empty.Array().LowerBound(), 0);
  EXPECT_EQ(empty.Array().UpperBound(), -1);

  // Any lower bound becomes channel 0.
  ASSERT_TRUE(Call(s, "SetDataArray", {TVariant(1), Reals(1, {10, 20, 30})}).AsBool());
  const TVariant back = Call(s, "GetDataArray", {TVariant(1)});
  EXPECT_EQ(back.Array().LowerBound(), 0);
  EXPECT_EQ(back.Array().UpperBound(), 2);
  EXPECT_EQ(Counts(s, 1), (std::vector<double>{10, 20, 30}));
  EXPECT_EQ(Get(s, "NumberOfChannels", {TVariant(1)}).AsInteger(), 3);
  struct TChannel {
    int Chan;
    double Counts;
  };
  // With three channels the valid numbers are 0 to 2. The neighbours on both sides, -1 and 3, read
  // 0 instead of wrapping or failing.
  for (const TChannel& c : {TChannel{0, 10}, TChannel{2, 30}, TChannel{-1, 0}, TChannel{3, 0}})
    EXPECT_EQ(Call(s, "Data", {TVariant(1), TVariant(c.Chan)}).AsDouble(), c.Counts) << c.Chan;
  EXPECT_EQ(Call(s, "Data", {TVariant(0), TVariant(0)}).AsDouble(), 0.0);

  // No array: false and no points; no series: false and nothing changed.
  EXPECT_FALSE(Call(s, "SetDataArray", {TVariant(1), TVariant(5.0)}).AsBool());
  EXPECT_EQ(Get(s, "NumberOfChannels", {TVariant(1)}).AsInteger(), 0);
  // Known contents in another series, so that a put to identifier 200 that landed in the wrong
  // place would show.
  Fill(s, 2, {1, 2, 3, 4});
  EXPECT_FALSE(Call(s, "SetDataArray", {TVariant(200), Reals(0, {7, 7})}).AsBool());
  EXPECT_EQ(Counts(s, 2), (std::vector<double>{1, 2, 3, 4}));
  // The array itself is of an accepted shape, but its second element is a text that is no number,
  // and that alone makes the put return false.
  EXPECT_FALSE(Call(s, "SetDataArray",
                    {TVariant(2), Vector(TVarType::Variant, 0, {TVariant(1.0), TVariant("x")})})
                   .AsBool());

  // Titles of the legend; none for no series.
  Put(s, "Title", {TVariant(2), TVariant("Simulated total")});
  EXPECT_EQ(Get(s, "Title", {TVariant(2)}).AsString(), "Simulated total");
  Put(s, "Title", {TVariant(300), TVariant("lost")});
  EXPECT_EQ(Get(s, "Title", {TVariant(300)}).AsString(), "");
  // Z and iso exist for element places only.
  Put(s, "Z", {TVariant(2), TVariant(14)});
  // Identifiers 2 and 5 both lie below the first element place: a put of Z there is dropped
  // without an error, and reads give 0.
  EXPECT_EQ(Get(s, "Z", {TVariant(2)}).AsInteger(), 0);
  EXPECT_EQ(Get(s, "iso", {TVariant(5)}).AsInteger(), 0);
}

TEST_F(SpectrumObjects, DeleteIntegrateAndTheElementPlaces) {
  TAutoObject s = Create("Zorvik.Spectrum");
  ASSERT_FALSE(s.Empty());
  const std::vector<double> exp = Ramp(200, 3);
  Fill(s, 1, exp);
  const double total = std::accumulate(exp.begin(), exp.end(), 0.0);
  // Integrate includes both limits while the end iterator is exclusive, hence 11 for channel 10.
  // Channels 5 to 10 hold 15, 18, 21, 24, 27 and 30, so the expected sum is 135.
  const double part = std::accumulate(exp.begin() + 5, exp.begin() + 11, 0.0);
  // The limits may come in either order, and the next calls show that they are also cut to the
  // channels present: -5 to 100000 gives the sum of all 200.
  EXPECT_DOUBLE_EQ(Call(s, "Integrate", {TVariant(1), TVariant(10), TVariant(5)}).AsDouble(), part);
  EXPECT_DOUBLE_EQ(Call(s, "Integrate", {TVariant(1), TVariant(5), TVariant(10)}).AsDouble(), part);
  EXPECT_DOUBLE_EQ(Call(s, "Integrate", {TVariant(1), TVariant(-5), TVariant(100000)}).AsDouble(),
                   total);
  EXPECT_EQ(Call(s, "Integrate", {TVariant(107), TVariant(0), TVariant(10)}).AsDouble(), 0.0);

  // Places 1-3 filled, 4 free, 5 filled.
  Fill(s, 6, Ramp(200, 1), 14);
  Fill(s, 7, Ramp(200, 1), 79);
  // The same Z as the spectrum before it but with isotope 1, so that the lookup by element and the
  // lookup by isotope have to give different places.
  Fill(s, 8, Ramp(200, 1), 79, 1);
  Fill(s, 10, Ramp(200, 1), 8);
  EXPECT_EQ(Call(s, "LowElementID").AsInteger(), 6);
  // The count of places ends at the first free one: identifier 9 is empty, so the answer is 8
  // although 10 is filled. IDOfElement below still finds oxygen at 10, beyond the gap.
  EXPECT_EQ(Call(s, "HighElementID").AsInteger(), 8);
  struct TId {
    int Z;
    double M;
    int Expected;
  };
  // Gold gives 7 and not 8, because isotope spectra are passed over here. Z = 0 gives 0 and does
  // not match the free place at 9, whose Z is also 0.
  for (const TId& c : {TId{14, 0, 6}, TId{79, 0, 7}, TId{8, 0, 10}, TId{26, 0, 0}, TId{0, 0, 0}})
    EXPECT_EQ(Call(s, "IDOfElement", {TVariant(c.Z)}).AsInteger(), c.Expected) << c.Z;
  // The mass need not be exact: 197.4 is about 0.43 away from gold's 196.9666 and matches, while
  // 195 is almost 2 away and does not. Silicon with mass 28 gives 0, because its spectrum has iso
  // 0 and so belongs to the element.
  for (const TId& c :
       {TId{79, 196.97, 8}, TId{79, 197.4, 8}, TId{79, 195, 0}, TId{79, 0, 0}, TId{14, 28, 0}})
    EXPECT_EQ(Call(s, "IDOfIsotope", {TVariant(c.Z), TVariant(c.M)}).AsInteger(), c.Expected)
        << c.Z << " " << c.M;
  // Mass of the table isotope; a mass gold lacks makes it an element spectrum.
  EXPECT_NEAR(Get(s, "M", {TVariant(8)}).AsDouble(), 196.9666, 1e-3);
  EXPECT_EQ(Get(s, "M", {TVariant(7)}).AsDouble(), 0.0);
  // M is another view of iso: a put looks for the isotope with that mass and stores its number, or
  // 0 if the element has none. So 150 turns place 8 into an element spectrum, and 197 makes it
  // isotope 1 again.
  Put(s, "M", {TVariant(8), TVariant(150.0)});
  EXPECT_EQ(Get(s, "iso", {TVariant(8)}).AsInteger(), 0);
  Put(s, "M", {TVariant(8), TVariant(197.0)});
  EXPECT_EQ(Get(s, "iso", {TVariant(8)}).AsInteger(), 1);
  Put(s, "iso", {TVariant(8), TVariant(5)});
  EXPECT_EQ(Get(s, "M", {TVariant(8)}).AsDouble(), 0.0) << "gold has one isotope";

  // Delete(3) leaves the measured spectrum, Delete(1) takes both.
  Fill(s, 3, Ramp(200, 2));
  Call(s, "Delete", {TVariant(3)});
  EXPECT_EQ(Get(s, "NumberOfChannels", {TVariant(3)}).AsInteger(), 0);
  EXPECT_EQ(Get(s, "NumberOfChannels", {TVariant(1)}).AsInteger(), 200);
  // Filled again, since the call before emptied it and Delete(1) must be seen to remove both
  // series.
  Fill(s, 3, Ramp(200, 2));
  Call(s, "Delete", {TVariant(1)});
  for (int spID : {1, 3}) EXPECT_EQ(Get(s, "NumberOfChannels", {TVariant(spID)}).AsInteger(), 0);
  // Delete(2) empties every element and isotope spectrum; Delete(7) one place.
  Fill(s, 2, Ramp(200, 5));
  Call(s, "Delete", {TVariant(7)});
  EXPECT_EQ(Get(s, "Z", {TVariant(7)}).AsInteger(), 0);
  // Place 8 is still filled, but deleting 7 opened a gap behind 6, so the highest identifier falls
  // from 8 to 6.
  EXPECT_EQ(Call(s, "HighElementID").AsInteger(), 6);
  Call(s, "Delete", {TVariant(2)});
  for (int spID : {2, 6, 8, 10}) {
    EXPECT_EQ(Get(s, "NumberOfChannels", {TVariant(spID)}).AsInteger(), 0) << spID;
    EXPECT_EQ(Get(s, "Z", {TVariant(spID)}).AsInteger(), 0) << spID;
  }
  // With no element place filled both ends report 0, which is not a valid spectrum identifier.
  EXPECT_EQ(Call(s, "LowElementID").AsInteger(), 0);
  EXPECT_EQ(Call(s, "HighElementID").AsInteger(), 0);
  Call(s, "Delete", {TVariant(0)});  // nothing
}

TEST_F(SpectrumObjects, AxesMarksAndAcquisitionTimes) {
  TAutoObject s = Create("Zorvik.Spectrum");
  ASSERT_FALSE(s.Empty());
  Fill(s, 1, Ramp(500, 4));
  Fill(s, 2, Ramp(500, 4));
  Put(s, "BottomAxisMin", {TVariant(100.0)});
  Put(s, "BottomAxisMax", {TVariant(400.0)});
  Put(s, "LeftAxisMin", {TVariant(5.0)});
  Put(s, "LeftAxisMax", {TVariant(900.0)});
  EXPECT_DOUBLE_EQ(Get(s, "BottomAxisMin").AsDouble(), 100.0);
  EXPECT_DOUBLE_EQ(Get(s, "BottomAxisMax").AsDouble(), 400.0);
  EXPECT_DOUBLE_EQ(Get(s, "LeftAxisMin").AsDouble(), 5.0);
  EXPECT_DOUBLE_EQ(Get(s, "LeftAxisMax").AsDouble(), 900.0);
  for (const char* mark : {"ExperimentalVisible", "SimulatedVisible", "ElementsVisible",
                           "IsotopesVisible", "SmoothedVisible", "AutoScale"}) {
    // Both states are put, ending with on, so the check does not depend on how the mark stood
    // before.
    for (bool on : {false, true}) {
      Put(s, mark, {TVariant(on)});
      EXPECT_EQ(Get(s, mark).AsBool(), on) << mark;
    }
  }
  // AutoScale only sets the mark.
  Put(s, "BottomAxisMax", {TVariant(450.0)});
  // Off first, so that the next put is a real change to on. If that change rescaled the axis, the
  // 450 set above would be lost.
  Put(s, "AutoScale", {TVariant(false)});
  Put(s, "AutoScale", {TVariant(true)});
  EXPECT_DOUBLE_EQ(Get(s, "BottomAxisMax").AsDouble(), 450.0);
  // Automation dates count days, with the time as the fraction: .25 is six in the morning and .5
  // is noon. Both fractions are exact in binary, so the dates come back without rounding.
  const double start = 46000.25, end = 46000.5;  // automation dates
  Put(s, "StartAcquisition", {TVariant::Date(start)});
  Put(s, "EndAcquisition", {TVariant::Date(end)});
  const TVariant got = Get(s, "StartAcquisition");
  // The type is checked as well as the value, because a plain number would carry the same digits
  // but would not be a date to the client.
  EXPECT_EQ(got.Type(), TVarType::Date);
  EXPECT_DOUBLE_EQ(got.RealValue(), start);
  EXPECT_DOUBLE_EQ(Get(s, "EndAcquisition").RealValue(), end);
  Call(s, "Delete", {TVariant(1)});
  EXPECT_EQ(Get(s, "StartAcquisition").RealValue(), 0.0) << "reset with the spectrum";
}

TEST_F(SpectrumObjects, CopyAndAddSpectraOfAnotherServer) {
  TAutoObject mine = Create("Zorvik.Spectrum");
  TAutoObject theirs = Create("Zorvik.Spectrum");
  ASSERT_FALSE(theirs.Empty());
  // The two objects must live in different server processes. With a shared chart the copies below
  // would read their own destination and prove nothing.
  EXPECT_NE(Endpoint(mine), Endpoint(theirs));
  // The source: measured, smoothed, total, pile-up, background and oxygen.
  const std::vector<double> exp = Ramp(300, 2), smooth = Ramp(300, 1.5), sim = Ramp(300, 1),
                            pileup = Ramp(300, 0.25), background = Ramp(300, 0.5),
                            oxygen = Ramp(300, 0.75);
  Fill(theirs, 1, exp);
  Fill(theirs, 3, smooth);
  Fill(theirs, 2, sim);
  Fill(theirs, 4, pileup);
  Fill(theirs, 5, background);
  Fill(theirs, 6, oxygen, 8);
  Put(theirs, "Title", {TVariant(6), TVariant("O")});
  Put(theirs, "Title", {TVariant(1), TVariant("Measured")});
  Put(theirs, "StartAcquisition", {TVariant::Date(45000.5)});

  // Added on a chart without element spectra: oxygen goes to place 1.
  Call(mine, "Delete", {TVariant(2)});
  // Only the total and the pile-up get contents here. The background stays empty, so the same call
  // shows both cases: adding onto counts, and taking over the source where there are none.
  Fill(mine, 2, Ramp(300, 3));
  Fill(mine, 4, Ramp(300, 1));
  ASSERT_TRUE(Call(mine, "AddSimulated", {theirs.AsVariant()}).AsBool());
  EXPECT_EQ(Call(mine, "IDOfElement", {TVariant(8)}).AsInteger(), 6);
  EXPECT_EQ(Counts(mine, 6), oxygen);
  EXPECT_EQ(Get(mine, "Title", {TVariant(6)}).AsString(), "O");
  EXPECT_EQ(Counts(mine, 2), Sum(Ramp(300, 3), sim));
  EXPECT_EQ(Counts(mine, 4), Sum(Ramp(300, 1), pileup));
  EXPECT_EQ(Counts(mine, 5), background);
  // Added again, onto the same place.
  ASSERT_TRUE(Call(mine, "AddSimulated", {theirs.AsVariant()}).AsBool());
  // Oxygen is found by its Z, so the second call doubles the counts at identifier 6 and opens no
  // second oxygen place.
  EXPECT_EQ(Counts(mine, 6), Sum(oxygen, oxygen));

  // With places 1 and 2 filled by other elements oxygen comes third.
  Call(mine, "Delete", {TVariant(2)});
  Fill(mine, 6, Ramp(300, 1), 14);
  Fill(mine, 7, Ramp(300, 1), 79);
  ASSERT_TRUE(Call(mine, "AddSimulated", {theirs.AsVariant()}).AsBool());
  EXPECT_EQ(Call(mine, "IDOfElement", {TVariant(8)}).AsInteger(), 8);
  EXPECT_EQ(Call(mine, "HighElementID").AsInteger(), 8);
  // A source spectrum of no table isotope has no place.
  Put(theirs, "iso", {TVariant(6), TVariant(9)});
  ASSERT_TRUE(Call(mine, "AddSimulated", {theirs.AsVariant()}).AsBool());
  EXPECT_EQ(Call(mine, "HighElementID").AsInteger(), 8);
  // Back to the element spectrum, since the copy below expects oxygen to arrive.
  Put(theirs, "iso", {TVariant(6), TVariant(0)});

  // Copy takes everything and keeps auto-scaling on.
  Put(mine, "AutoScale", {TVariant(true)});
  // Far below the 300 channels of the source, so a rescaling after the copy must raise it and a
  // missing one is noticed. The same value serves the opposite check with auto-scaling off.
  Put(mine, "BottomAxisMax", {TVariant(20.0)});
  ASSERT_TRUE(Call(mine, "Copy", {theirs.AsVariant()}).AsBool());
  EXPECT_TRUE(Get(mine, "AutoScale").AsBool());
  EXPECT_GT(Get(mine, "BottomAxisMax").AsDouble(), 20.0) << "rescaled at the end";
  EXPECT_EQ(Counts(mine, 1), exp);
  EXPECT_EQ(Counts(mine, 3), smooth);
  EXPECT_EQ(Counts(mine, 2), sim);
  EXPECT_EQ(Counts(mine, 6), oxygen);
  EXPECT_EQ(Get(mine, "Z", {TVariant(6)}).AsInteger(), 8);
  EXPECT_EQ(Call(mine, "HighElementID").AsInteger(), 6) << "the old places are gone";
  EXPECT_EQ(Get(mine, "Title", {TVariant(1)}).AsString(), "Measured");
  EXPECT_DOUBLE_EQ(Get(mine, "StartAcquisition").RealValue(), 45000.5);
  // With auto-scaling off the axes stay.
  Put(mine, "AutoScale", {TVariant(false)});
  Put(mine, "BottomAxisMax", {TVariant(20.0)});
  ASSERT_TRUE(Call(mine, "CopySimulated", {theirs.AsVariant()}).AsBool());
  ASSERT_TRUE(Call(mine, "CopyExperimental", {theirs.AsVariant()}).AsBool());
  EXPECT_DOUBLE_EQ(Get(mine, "BottomAxisMax").AsDouble(), 20.0);

  // A source that is no spectrum object: false, and what was there stays.
  ASSERT_EQ(RunTestServer({"-RegServerPerUser"}), 0);
  TAutoObject stranger = Create("ZorvikTest.Single");
  ASSERT_FALSE(stranger.Empty());
  EXPECT_FALSE(Call(mine, "CopyExperimental", {stranger.AsVariant()}).AsBool());
  EXPECT_FALSE(Call(mine, "AddSimulated", {stranger.AsVariant()}).AsBool());
  EXPECT_EQ(Counts(mine, 2), sim);
}

TEST_F(SpectrumObjects, ReactionsAreChosenThroughTheList) {
  TAutoObject app = Create("Zorvik.App");
  TAutoObject cs = Create("Zorvik.CrossSec");
  TAutoObject target = Create("Zorvik.Target");
  ASSERT_FALSE(target.Empty());
  ASSERT_TRUE(Call(app, "OpenAs", {TVariant(ZORVIK_EXAMPLE)}).AsBool());
  // A further element of layer 1 of the target (its puts keep the choice).
  auto addElement = [&](int Z) {
    // An ASSERT inside the lambda leaves only the lambda, not the test. The new element is the
    // last one of the layer, so the count read next is also its index.
    ASSERT_TRUE(Call(target, "AddElement", {TVariant(1)}).AsBool());
    const int el = Get(target, "NumberOfElements", {TVariant(1)}).AsInteger();
    Put(target, "ElementZ", {TVariant(1), TVariant(el), TVariant(Z)});
    Put(target, "ElementConcentration", {TVariant(1), TVariant(el), TVariant(0.1)});
  };
  // Opening the document may have left a list behind; the test starts from an empty one with
  // nothing chosen.
  Call(cs, "ClearCache");
  EXPECT_FALSE(Get(cs, "ReactionsChoosen").AsBool());
  // An empty list is not built by the index members.
  EXPECT_EQ(Get(cs, "Title", {TVariant(1)}).AsString(), "");
  EXPECT_FALSE(Get(cs, "Choose", {TVariant(1)}).AsBool());
  EXPECT_EQ(Get(cs, "Emin", {TVariant(1)}).AsDouble(), 0.0) << "still empty";
  // Count is what builds the list, unlike the index members just read. Building it does not choose
  // anything, so the flag is still false afterwards.
  const int count = Get(cs, "Count").AsInteger();
  ASSERT_GT(count, 0) << "gold and silicon have data sets";
  EXPECT_FALSE(Get(cs, "ReactionsChoosen").AsBool());
  EXPECT_NE(Get(cs, "Title", {TVariant(1)}).AsString(), "");
  EXPECT_GT(Get(cs, "EMax", {TVariant(1)}).AsDouble(), 0.0);
  for (const char* member : {"Title", "FileName", "Info"})
    EXPECT_EQ(Get(cs, member, {TVariant(count + 1)}).AsString(), "") << member;

  // While nothing is chosen, each use prepares the list from the target.
  addElement(6);
  const int withCarbon = Get(cs, "Count").AsInteger();
  EXPECT_GT(withCarbon, count) << "carbon's data sets";
  // The offset is taken from the value read, so the new Emin is sure to differ from the old one
  // and reading it back proves the put.
  const double emin = Get(cs, "Emin", {TVariant(1)}).AsDouble();
  Put(cs, "Emin", {TVariant(1), TVariant(emin + 12345)});
  EXPECT_DOUBLE_EQ(Get(cs, "Emin", {TVariant(1)}).AsDouble(), emin + 12345);
  EXPECT_FALSE(Get(cs, "ReactionsChoosen").AsBool()) << "Emin needs no list";

  // A selection chooses the reactions; then the list stays as it is.
  Call(cs, "SelectRutherfordAll");
  EXPECT_TRUE(Get(cs, "ReactionsChoosen").AsBool());
  // The choice is already made, so nitrogen enters the target but not the list: the count has to
  // stay at the value with carbon.
  addElement(7);
  // A marker no data set is expected to carry. It survives Count, Title and Choose while the list
  // is kept, and its absence after ClearCache shows that the entries were made anew.
  Put(cs, "EMax", {TVariant(1), TVariant(4321.0)});
  EXPECT_EQ(Get(cs, "Count").AsInteger(), withCarbon) << "no nitrogen: not prepared again";
  // The results of these two calls do not matter; they are made because each could prepare the
  // list again, which the following count and EMax would reveal.
  Get(cs, "Title", {TVariant(1)});
  Get(cs, "Choose", {TVariant(1)});
  EXPECT_EQ(Get(cs, "Count").AsInteger(), withCarbon);
  EXPECT_DOUBLE_EQ(Get(cs, "EMax", {TVariant(1)}).AsDouble(), 4321.0);
  // Choose beyond the list changes nothing, not even the flag.
  Put(cs, "ReactionsChoosen", {TVariant(false)});
  // The first index behind the list. The flag was cleared just before, so a put that wrongly
  // counted as a choice would set it.
  Put(cs, "Choose", {TVariant(withCarbon + 1), TVariant(true)});
  EXPECT_FALSE(Get(cs, "ReactionsChoosen").AsBool());
  EXPECT_FALSE(Get(cs, "Choose", {TVariant(withCarbon + 1)}).AsBool());
  Put(cs, "ReactionsChoosen", {TVariant(true)});
  for (bool on : {false, true}) {
    Put(cs, "Choose", {TVariant(1), TVariant(on)});
    EXPECT_EQ(Get(cs, "Choose", {TVariant(1)}).AsBool(), on);
  }
  // The selections and unselections run on the chosen list.
  for (const char* member :
       {"UnselectAll", "SelectMorvantisAll", "UnselectMorvantisAll", "UnselectRutherfordAll"}) {
    // The flag is already true here, so this only shows that none of these members clears it. The
    // next loop clears it before each call and so shows that the call itself sets it.
    Call(cs, member);
    EXPECT_TRUE(Get(cs, "ReactionsChoosen").AsBool()) << member;
  }
  for (const char* member : {"SelectRutherford", "UnselectRutherford", "SelectMorvantis",
                             "UnselectMorvantis", "Unselect"}) {
    Put(cs, "ReactionsChoosen", {TVariant(false)});
    Call(cs, member, {TVariant(79)});
    EXPECT_TRUE(Get(cs, "ReactionsChoosen").AsBool()) << member;
  }
  // A clean start: after this any chosen entry must come from SelectRutherford for gold.
  Call(cs, "UnselectAll");
  for (int i = 1; i <= withCarbon; ++i)
    ASSERT_FALSE(Get(cs, "Choose", {TVariant(i)}).AsBool()) << i;
  Call(cs, "SelectRutherford", {TVariant(79)});
  bool any = false;
  for (int i = 1; i <= withCarbon; ++i) any = any || Get(cs, "Choose", {TVariant(i)}).AsBool();
  EXPECT_TRUE(any) << "gold's Rutherford sets";

  // ClearCache empties the list; Count builds it from scratch.
  Call(cs, "ClearCache");
  EXPECT_FALSE(Get(cs, "ReactionsChoosen").AsBool());
  EXPECT_GT(Get(cs, "Count").AsInteger(), withCarbon) << "now with nitrogen";
  EXPECT_NE(Get(cs, "EMax", {TVariant(1)}).AsDouble(), 4321.0);

  // Without a display the Reactions dialog is not shown.
  Get(app, "LastMessage");
  Call(cs, "SelectReactions");
  EXPECT_EQ(Get(app, "LastMessage").AsString(),
            "The Reactions dialog cannot be shown without a display.");
  EXPECT_FALSE(Get(cs, "ReactionsChoosen").AsBool());
}

TEST_F(SpectrumObjects, RutherfordValuesAndASimulationAfterClearCache) {
  TAutoObject app = Create("Zorvik.App");
  TAutoObject cs = Create("Zorvik.CrossSec");
  TAutoObject target = Create("Zorvik.Target");
  ASSERT_FALSE(target.Empty());
  // Screening is switched off because the value is compared with the pure Rutherford formula, and
  // a correction for the electrons would move it away from that.
  ASSERT_TRUE(Call(app, "OpenAs", {TVariant(UnscreenedExample())}).AsBool())
      << Get(app, "LastMessage").AsString();
  // The laboratory Rutherford cross-section, mb/sr.
  const int Z1 = 2, Z2 = 79;
  const double M1 = 4.0026, M2 = 196.97, E = 2000, theta = 165 * std::numbers::pi / 180;
  const double e2 = 1.4399645;  // MeV fm
  // e2 times 1000 is in keV fm and E in keV, so the quotient is a length, 28.44 fm. Its square is
  // 808.8 fm², and the factor 10 turns that into 8088 mb, since 1 fm² is 10 mb.
  const double a = std::pow(Z1 * Z2 * e2 * 1000 / (4 * E), 2) * 10;
  const double x = M1 / M2 * std::sin(theta), r = std::sqrt(1 - x * x);
  // The factor for the moving target comes to about 1.0341 at 165 degrees, which gives 8364 mb/sr.
  // The fixed number in the next check guards this formula itself before the server is measured
  // against it.
  const double expected =
      a * 4 * std::pow(r + std::cos(theta), 2) / (std::pow(std::sin(theta), 4) * r);
  EXPECT_NEAR(expected, 8364.0, 0.1);
  const double value =
      Call(cs, "RBSRutherford",
           {TVariant(Z1), TVariant(M1), TVariant(Z2), TVariant(M2), TVariant(E), TVariant(165.0)})
          .AsDouble();
  EXPECT_NEAR(value, expected, 1e-4 * expected);
  // The cross-section falls with the square of the energy, so a thousand times 2000 keV would
  // still give about 0.0084 mb/sr. The exact 0 therefore means that the energy is not accepted,
  // not that the value was rounded away.
  EXPECT_EQ(Call(cs, "RBSRutherford",
                 {TVariant(Z1), TVariant(M1), TVariant(Z2), TVariant(M2), TVariant(2.0e6),
                  TVariant(165.0)})
                .AsDouble(),
            0.0);
  // Recoils: none beyond 90 degrees; a positive value in front.
  EXPECT_GT(
      Call(cs, "ERDRutherford",
           {TVariant(Z1), TVariant(M1), TVariant(1), TVariant(1.008), TVariant(E), TVariant(30.0)})
          .AsDouble(),
      0.0);
  EXPECT_EQ(
      Call(cs, "ERDRutherford",
           {TVariant(Z1), TVariant(M1), TVariant(1), TVariant(1.008), TVariant(E), TVariant(120.0)})
          .AsDouble(),
      0.0);
  EXPECT_GT(Call(cs, "UniversalEMax", {TVariant(Z1), TVariant(M1), TVariant(Z2), TVariant(M2)})
                .AsDouble(),
            0.0);

  // A simulation binds the target's isotopes to the list; after ClearCache
  // nothing may still point into the freed data sets.
  ASSERT_TRUE(Call(app, "CalculateSpectrum").AsBool()) << Get(app, "LastMessage").AsString();
  Call(cs, "ClearCache");
  // Called on the object directly to get the full result, so that a failed call is told apart from
  // a returned false. Saving makes the server go through the target after the list was freed.
  const pa::TCallResult saved = target.Call("SaveMemory", {TVariant(std::string())});
  EXPECT_TRUE(saved.Ok && saved.Value.AsBool());
  EXPECT_NEAR(
      Call(cs, "RBSRutherford",
           {TVariant(Z1), TVariant(M1), TVariant(Z2), TVariant(M2), TVariant(E), TVariant(165.0)})
          .AsDouble(),
      value, 1e-9 * value);
  // ClearCache also dropped the choice, so reactions are selected again before the second
  // simulation.
  Call(cs, "SelectRutherfordAll");
  ASSERT_TRUE(Call(app, "CalculateSpectrum").AsBool()) << Get(app, "LastMessage").AsString();
  TAutoObject spectrum = Create("Zorvik.Spectrum");
  // The limit only has to reach past the last channel, as Integrate cuts it. A positive sum shows
  // that the simulation produced counts and did not merely report success.
  EXPECT_GT(Call(spectrum, "Integrate", {TVariant(2), TVariant(0), TVariant(8192)}).AsDouble(),
            0.0);
}

// The spectrum object of this process over a main window of the test's own,
// with the spectra of a server process as source: what the chart shows and
// how often it is drawn.
class SpectrumObjectHere : public SpectrumObjects {
 protected:
  // The order matters: the platform must be set before QApplication reads it, the application must
  // exist before any widget, and the program's globals are started before the main window is made.
  // The object comes last, since it works on that window.
  void SetUp() override {
    SpectrumObjects::SetUp();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QApplication keeps referring to argc and argv for its whole life, which goes on after this
    // method returns, so they are static.
    static int argc = 1;
    static char name[] = "test_automation";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object per process, so later tests find this one and use it again;
    // TearDown leaves it alone.
    if (!qApp) new QApplication(argc, argv);  // one for the test program's life
    platform::SetProgramArguments({platform::ExecutablePath()});
    ZorvikStartup();
    MessageDlgX->ShowMessage = false;
    gui::MainForm = new gui::TMainForm;
    FObject = automation::SpectrumClass().Create();
  }
  // Undoes SetUp in reverse: the object goes before the window it works on, and the global pointer
  // is cleared so that nothing reaches the deleted window during shutdown.
  void TearDown() override {
    FObject.reset();
    delete gui::MainForm;
    gui::MainForm = nullptr;
    ZorvikShutdown();
    platform::SetProgramArguments({});
    SpectrumObjects::TearDown();
  }
  // Invokes the member on FObject within this process, so a test can look at the chart right after
  // the call. An automation error is recorded as a failure with its description, and whatever
  // result there is goes back.
  TVariant Here(const std::string& member, pa::TInvokeKind kind, std::vector<TVariant> args) {
    TVariant result;
    pa::TAutomationError error;
    EXPECT_TRUE(pa::InvokeObject(*FObject, "Zorvik.Spectrum", member, 0, kind, args, result, error))
        << member << ": " << error.Description;
    return result;
  }

  std::shared_ptr<pa::TDispatchObject> FObject;
};

TEST_F(SpectrumObjectHere, CopyFillsTheChartAndDrawsItOnce) {
  TAutoObject theirs = Create("Zorvik.Spectrum");
  ASSERT_FALSE(theirs.Empty());
  Fill(theirs, 1, Ramp(400, 2));
  Fill(theirs, 3, Ramp(400, 1));
  Fill(theirs, 2, Ramp(400, 1.5));
  Fill(theirs, 6, Ramp(400, 0.5), 79);
  Fill(theirs, 7, Ramp(400, 0.25), 14);
  Put(theirs, "Title", {TVariant(7), TVariant("Si")});

  gui::TRBSChart& chart = *gui::MainForm->RBSChart();
  int replots = 0;
  QObject::connect(&chart, &QCustomPlot::afterReplot, [&replots] { ++replots; });
  Here("AutoScale", pa::TInvokeKind::Put, {TVariant(true)});
  // Narrower than the 400 channels to come, so that rescaling must widen the axis beyond 50.
  chart.SetXMinMax(0, 50);
  // The put and the axis change above may have drawn the chart; only what Copy does is to be
  // counted.
  replots = 0;
  EXPECT_TRUE(Here("Copy", pa::TInvokeKind::Call, {theirs.AsVariant()}).AsBool());
  // The server's window is hidden: the chart is drawn once when it shows.
  EXPECT_EQ(replots, 0) << "no drawing of a hidden chart";
  EXPECT_TRUE(chart.ReplotPending());
  EXPECT_TRUE(gui::MainForm->AutoScaling());
  EXPECT_GT(chart.xAxis->range().upper, 50.0) << "rescaled";
  EXPECT_TRUE(chart.AutoRepaint());
  EXPECT_EQ(chart.ExpSeries->Count(), 400);
  EXPECT_EQ(chart.ExpSmoothSeries->Count(), 400);
  EXPECT_EQ(chart.SimSeries->Count(), 400);
  // Identifiers 6 and 7 of the source arrive as ElementSeries 1 and 2, in the same order.
  EXPECT_EQ(chart.ElementSeries[1]->Z, 79);
  EXPECT_EQ(chart.ElementSeries[2]->Z, 14);
  EXPECT_EQ(chart.ElementSeries[2]->SpectrumName(), "Si");
  // Channel 3 of a ramp with scale 0.25 holds 3 * 0.25 = 0.75.
  EXPECT_DOUBLE_EQ(chart.ElementSeries[2]->Counts(3), 0.75);

  // Delete keeps the chart's repaint setting; a failed copy restores it too.
  chart.SetAutoRepaint(false);
  Here("Delete", pa::TInvokeKind::Call, {TVariant(2)});
  EXPECT_FALSE(chart.AutoRepaint());
  EXPECT_EQ(chart.ElementSeries[1]->Z, 0);
  chart.SetAutoRepaint(true);
  ASSERT_EQ(RunTestServer({"-RegServerPerUser"}), 0);
  TAutoObject stranger = Create("ZorvikTest.Single");
  EXPECT_FALSE(Here("CopySimulated", pa::TInvokeKind::Call, {stranger.AsVariant()}).AsBool());
  EXPECT_TRUE(chart.AutoRepaint());
  EXPECT_EQ(chart.ExpSeries->Count(), 400) << "what was there stays";

  // Visibility puts reach the menu marks the window shows.
  Here("ExperimentalVisible", pa::TInvokeKind::Put, {TVariant(false)});
  // Looks at the menu item itself, not at the object's own answer, so a put that reached only the
  // object would fail here.
  EXPECT_FALSE(gui::MainForm->ShowExpSpectrumItem->isChecked());
  Here("ExperimentalVisible", pa::TInvokeKind::Put, {TVariant(true)});
  EXPECT_TRUE(gui::MainForm->ShowExpSpectrumItem->isChecked());
}

}  // namespace
}  // namespace zorvik::test
