// Target, foil, window and outgoing-path target of the main program through
// automation: the members change and read the stacks of the running
// program; the guarded file commands report with their own texts.
#include "automation/TargetObjects.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation/ObjectKit.h"
#include "core/MessageDlgX.h"
#include "formats/Startup.h"
#include "gui/dialogs/TargetForm.h"
#include "gui/main/Edits.h"
#include "gui/main/MainForm.h"
#include "physics/transport/Target.h"
#include "platform/ProgramIdentity.h"
#include "simulation/Globals.h"
#include "tests/automation/ZorvikObjectsFixture.h"

namespace zorvik::test {
namespace {

namespace fs = std::filesystem;
using pa::TVarType;

// Each test drives the program through automation objects. The helpers build stacks with known
// numbers and read members back already converted, so an expectation can stand on one line.
// Layers, elements and isotopes count from 1 throughout.
class TargetObjects : public TZorvikObjectsTest {
 protected:
  // An empty stack with the layers 1: Si 0.5 O 0.5 of 1000, 2: Au of 300.
  void BuildTwoLayers(const TAutoObject& o) {
    // Emptying first makes the helper independent of what the stack held before: the two layers
    // added next are then surely numbers 1 and 2.
    EXPECT_TRUE(Call(o, "DeleteAllLayer").AsBool());
    EXPECT_TRUE(Call(o, "AddLayer").AsBool());
    EXPECT_TRUE(Call(o, "AddLayer").AsBool());
    // The elements have to exist before their names and numbers are put, because a put at an index
    // outside the stack is ignored without an error.
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(Call(o, "AddElement", {TVariant(1)}).AsBool());
    EXPECT_TRUE(Call(o, "AddElement", {TVariant(2)}).AsBool());
    // Silicon is set by its name and the other two by atomic number. The tests read each back the
    // other way round: layer 1, element 1 must give Z 14, and layer 2, element 1 the name Au.
    Put(o, "ElementName", {TVariant(1), TVariant(1), TVariant("Si")});
    Put(o, "ElementZ", {TVariant(1), TVariant(2), TVariant(8)});
    Put(o, "ElementZ", {TVariant(2), TVariant(1), TVariant(79)});
    // The fractions add up to 1 in each layer, 0.5 + 0.5 and 1.0.
    for (auto [lay, el, c] : {std::tuple{1, 1, 0.5}, {1, 2, 0.5}, {2, 1, 1.0}})
      Put(o, "ElementConcentration", {TVariant(lay), TVariant(el), TVariant(c)});
    Put(o, "LayerThickness", {TVariant(1), TVariant(1000.0)});
    Put(o, "LayerThickness", {TVariant(2), TVariant(300.0)});
  }
  // The same stack in the readers' order of elements (ascending Z).
  void BuildCanonical(const TAutoObject& o) {
    // The array reads as: 2 layers; layer 1 with 2 elements, Z 8 at 0.5 and Z 14 at 0.5, thickness
    // 1000; layer 2 with 1 element, Z 79 at 1, thickness 300; last the shift 0. Oxygen is element
    // 1 here, while BuildTwoLayers puts silicon first. Tests that compare saved texts after a
    // round trip need this order.
    Put(o, "AsArray", {Reals(1, {2, 2, 8, 0.5, 14, 0.5, 1000, 1, 79, 1, 300, 0})});
  }
  static double Real(const TAutoObject& o, const char* member, std::vector<TVariant> args = {}) {
    return Get(o, member, std::move(args)).AsDouble();
  }
  static int Int(const TAutoObject& o, const char* member, std::vector<TVariant> args = {}) {
    return Get(o, member, std::move(args)).AsInteger();
  }
  static std::string Text(const TAutoObject& o, const char* member,
                          std::vector<TVariant> args = {}) {
    return Get(o, member, std::move(args)).AsString();
  }
  // SaveMemory hands its text back through its argument, so the text is taken from the arguments
  // returned with the result and not from the return value, which only tells success. Without a
  // returned argument the helper gives an empty string.
  static std::string SavedText(const TAutoObject& o) {
    const pa::TCallResult r = o.Call("SaveMemory", {TVariant(std::string())});
    EXPECT_TRUE(r.Ok && r.Value.AsBool()) << r.Error.Description;
    std::string text = r.Args.empty() ? std::string() : r.Args[0].AsString();
    // The time of writing is no part of the stack.
    const auto from = text.find("<createtime>"), to = text.find("</createtime>");
    // 13 is the length of the closing tag, so the whole element goes, tags included. Two texts of
    // the same stack then compare equal although they were written at different times. A text
    // without the tags is left as it is.
    if (from != std::string::npos && to != std::string::npos) text.erase(from, to + 13 - from);
    return text;
  }

  // Holds the files that the save and read commands of the tests work on.
  TTestFolder FWork{"zorvik-targets"};
};

// The same edits run over four classes, and the flags of TFace switch on the checks for the
// members that only some of them are tested for. Each pass starts from the two layers and ends
// with an empty stack. Zorvik.Target has to come before Zorvik.TargetOut, whose checks look at the
// target as well.
TEST_F(TargetObjects, MembersEditTheStacksOfAllFourInterfaces) {
  TAutoObject app = Create("Zorvik.App");
  ASSERT_FALSE(app.Empty());
  struct TFace {
    const char* ProgId;
    bool Layered;  // roughness, porosity, stopping factors, files
    bool Arrays;
  };
  // Declared outside the loop because the last pass, over the outgoing path, still needs the
  // target object of the first.
  TAutoObject target;
  for (const TFace& f :
       {TFace{"Zorvik.Target", true, true}, TFace{"Zorvik.Foil", true, false},
        TFace{"Zorvik.Window", true, false}, TFace{"Zorvik.TargetOut", false, true}}) {
    SCOPED_TRACE(f.ProgId);
    TAutoObject o = Create(f.ProgId);
    ASSERT_FALSE(o.Empty());
    EXPECT_EQ(Endpoint(o), Endpoint(app)) << "one server for one pass over the classes";
    if (std::string(f.ProgId) == "Zorvik.Target") target = o;
    BuildTwoLayers(o);
    EXPECT_EQ(Int(o, "NumberOfLayers"), 2);
    EXPECT_EQ(Int(o, "NumberOfElements", {TVariant(1)}), 2);
    // Names come back two characters wide, so a one-letter symbol carries a trailing blank.
    EXPECT_EQ(Text(o, "ElementName", {TVariant(1), TVariant(2)}), "O ");
    EXPECT_EQ(Int(o, "ElementZ", {TVariant(1), TVariant(1)}), 14);
    EXPECT_EQ(Text(o, "ElementName", {TVariant(2), TVariant(1)}), "Au");
    EXPECT_DOUBLE_EQ(Real(o, "Thickness"), 1300.0);

    // Layers in and out; refusals give false.
    EXPECT_TRUE(Call(o, "InsertLayer", {TVariant(1)}).AsBool());
    EXPECT_EQ(Int(o, "NumberOfElements", {TVariant(1)}), 0) << "an empty layer on top";
    // Position 0 lies before the first layer and is refused.
    EXPECT_FALSE(Call(o, "InsertLayer", {TVariant(0)}).AsBool());
    // Removes the empty layer again, so that the numbers 1 and 2 mean the original layers in the
    // checks below.
    EXPECT_TRUE(Call(o, "DeleteLayer", {TVariant(1)}).AsBool());
    // Two layers are left, so 3 is the first number past the end.
    EXPECT_FALSE(Call(o, "DeleteLayer", {TVariant(3)}).AsBool());
    EXPECT_FALSE(Call(o, "AddElement", {TVariant(0)}).AsBool());
    EXPECT_FALSE(Call(o, "DeleteElement", {TVariant(0), TVariant(1)}).AsBool());
    EXPECT_FALSE(Call(o, "DeleteElement", {TVariant(1), TVariant(3)}).AsBool());
    EXPECT_TRUE(Call(o, "AddElement", {TVariant(2)}).AsBool());
    EXPECT_EQ(Text(o, "ElementName", {TVariant(2), TVariant(2)}), "XX") << "an empty element";
    // Takes the empty element out again; the later counts rely on gold being alone in layer 2.
    EXPECT_TRUE(Call(o, "DeleteElement", {TVariant(2), TVariant(2)}).AsBool());

    if (f.Layered) {
      // The amount of an element sets the layer's D and the concentrations.
      EXPECT_DOUBLE_EQ(Real(o, "ElementAmount", {TVariant(1), TVariant(1)}), 500.0);
      // Both elements start with an amount of 500, half of 1000. With 1500 for the first and the
      // second still at 500 the layer becomes 2000 thick, and the first fraction is 1500 / 2000 =
      // 0.75.
      Put(o, "ElementAmount", {TVariant(1), TVariant(1), TVariant(1500.0)});
    } else {
      // Sets directly what the other branch reaches through the amount, so the checks after the
      // branches hold for all four classes.
      Put(o, "LayerThickness", {TVariant(1), TVariant(2000.0)});
      Put(o, "ElementConcentration", {TVariant(1), TVariant(1), TVariant(0.75)});
    }
    EXPECT_DOUBLE_EQ(Real(o, "LayerThickness", {TVariant(1)}), 2000.0);
    EXPECT_DOUBLE_EQ(Real(o, "ElementConcentration", {TVariant(1), TVariant(1)}), 0.75);
    // The fractions now add up to 1.15. The value is read back exactly as put, so a put does not
    // scale the layer to a sum of 1; the caller has to keep the sum right, as the next put does
    // with 0.25.
    Put(o, "ElementConcentration", {TVariant(1), TVariant(2), TVariant(0.4)});
    EXPECT_DOUBLE_EQ(Real(o, "ElementConcentration", {TVariant(1), TVariant(2)}), 0.4);
    Put(o, "ElementConcentration", {TVariant(1), TVariant(2), TVariant(0.25)});
    // 2000 of layer 1 and the untouched 300 of layer 2.
    EXPECT_DOUBLE_EQ(Real(o, "Thickness"), 2300.0);

    if (f.Layered) {
      // One row is a member, its indices and a value that differs from what the member gives for
      // an index outside the stack.
      struct TCase {
        const char* Member;
        std::vector<TVariant> Index;
        TVariant Value;
      };
      for (const TCase& c : {TCase{"HasLayerRoughness", {TVariant(1)}, TVariant(true)},
                             TCase{"LayerRoughness", {TVariant(1)}, TVariant(40.0)},
                             TCase{"HasLayerPorosity", {TVariant(2)}, TVariant(true)},
                             TCase{"PorosityFraction", {TVariant(2)}, TVariant(0.2)},
                             TCase{"PoreDiameter", {TVariant(2)}, TVariant(30.0)},
                             TCase{"StoppingFactor", {TVariant(1), TVariant(2)}, TVariant(0.95)}}) {
        std::vector<TVariant> args = c.Index;
        // A put takes the value as its last argument, behind the indices that the read uses alone.
        args.push_back(c.Value);
        Put(o, c.Member, args);
        // Reading as a real number lets switches and numbers share the check. The tolerance is
        // needed because the layer roughness is converted on its way in and out: the model keeps a
        // variance, the member speaks of a full width.
        EXPECT_NEAR(Get(o, c.Member, c.Index).AsDouble(), c.Value.AsDouble(), 1e-9) << c.Member;
      }
      // The factor was put for 2 only; its neighbour 3 still has the factor 1, which changes
      // nothing.
      EXPECT_DOUBLE_EQ(Real(o, "StoppingFactor", {TVariant(1), TVariant(3)}), 1.0);
      // The editor's text of the stack holds what the members set.
      const std::string xml = SavedText(o);
      // This is the thickness of 2000 as the text writes it, with 14 decimals and a four-digit
      // exponent. The names stand there without the padding blank that the ElementName member
      // returns.
      EXPECT_NE(xml.find("2.00000000000000E+0003"), std::string::npos) << xml;
      EXPECT_NE(xml.find("<name>O</name>"), std::string::npos);
      EXPECT_NE(xml.find("<name>Au</name>"), std::string::npos);
    }
    if (f.Arrays) {
      // The array starts at 1, like the element numbers, so index i of the array is element i of
      // the layer.
      const TVariant z = Get(o, "ElementZArray", {TVariant(1)});
      ASSERT_EQ(z.Type(), TVarType::Array);
      EXPECT_EQ(z.Array().ElementType(), TVarType::I4);
      EXPECT_EQ(z.Array().LowerBound(), 1);
      EXPECT_EQ(z.Array().UpperBound(), 2);
      EXPECT_EQ(z.Array().At(1)->AsInteger(), 14);
      EXPECT_EQ(z.Array().At(2)->AsInteger(), 8);
      const TVariant c = Get(o, "ElementConcentrationArray", {TVariant(1)});
      ASSERT_EQ(c.Type(), TVarType::Array);
      EXPECT_EQ(c.Array().ElementType(), TVarType::R8);
      EXPECT_DOUBLE_EQ(c.Array().At(1)->AsDouble(), 0.75);
      EXPECT_DOUBLE_EQ(c.Array().At(2)->AsDouble(), 0.25);
      // Put by the array's own indices; the Z entries are rounded, halves to even.
      Put(o, "ElementZArray", {TVariant(1), Reals(1, {26.5, 7.5})});
      // 26.5 lies halfway and goes to the even 26, iron; 7.5 goes to the even 8, oxygen. Rounding
      // halves up would have given cobalt, 27, for the first.
      EXPECT_EQ(Text(o, "ElementName", {TVariant(1), TVariant(1)}), "Fe");
      EXPECT_EQ(Text(o, "ElementName", {TVariant(1), TVariant(2)}), "O ");
      EXPECT_DOUBLE_EQ(Real(o, "ElementConcentration", {TVariant(1), TVariant(1)}), 0.75)
          << "a reloaded element keeps c";
      // This array starts at 2: 0.1 belongs to element 2, and 0.9 to an element 3 that the layer
      // does not have. The surplus entry is dropped without an error and no element is added for
      // it.
      Put(o, "ElementConcentrationArray", {TVariant(1), Reals(2, {0.1, 0.9})});
      EXPECT_DOUBLE_EQ(Real(o, "ElementConcentration", {TVariant(1), TVariant(2)}), 0.1);
      EXPECT_EQ(Int(o, "NumberOfElements", {TVariant(1)}), 2) << "the tail is dropped";
    }
    if (std::string(f.ProgId) == "Zorvik.Target") {
      // Two elements in layer 1 and one in layer 2.
      EXPECT_EQ(Int(o, "TotalNumberOfElements"), 3);
      EXPECT_EQ(Int(o, "NumberOfIsotopes", {TVariant(2), TVariant(1)}), 1) << "gold";
      // The isotopes come with the element: oxygen has three stable ones, gold a single one.
      EXPECT_EQ(Int(o, "NumberOfIsotopes", {TVariant(1), TVariant(2)}), 3) << "oxygen";
      // Layer 1, element 2, isotope 1: the first isotope of oxygen.
      const std::vector<TVariant> iso{TVariant(1), TVariant(2), TVariant(1)};
      Put(o, "IsotopeConcentration", {iso[0], iso[1], iso[2], TVariant(0.9)});
      Put(o, "IsotopeMass", {iso[0], iso[1], iso[2], TVariant(16.5)});
      EXPECT_DOUBLE_EQ(Real(o, "IsotopeConcentration", iso), 0.9);
      EXPECT_DOUBLE_EQ(Real(o, "IsotopeMass", iso), 16.5);
      // The new isotope goes behind the three of oxygen as number 4 and has the mass 0 until one
      // is put.
      EXPECT_TRUE(Call(o, "AddIsotope", {TVariant(1), TVariant(2)}).AsBool());
      EXPECT_EQ(Int(o, "NumberOfIsotopes", {TVariant(1), TVariant(2)}), 4);
      EXPECT_DOUBLE_EQ(Real(o, "IsotopeMass", {TVariant(1), TVariant(2), TVariant(4)}), 0.0);
      EXPECT_TRUE(Call(o, "DeleteIsotope", {TVariant(1), TVariant(2), TVariant(4)}).AsBool());
      // The same deletion a second time is refused, since number 4 no longer exists.
      EXPECT_FALSE(Call(o, "DeleteIsotope", {TVariant(1), TVariant(2), TVariant(4)}).AsBool());
      // The arguments are the layer and the number of elements to add: 1 + 2 gives 3.
      EXPECT_TRUE(Call(o, "AddElements", {TVariant(2), TVariant(2)}).AsBool());
      EXPECT_EQ(Int(o, "NumberOfElements", {TVariant(2)}), 3);
      EXPECT_FALSE(Call(o, "AddElements", {TVariant(3), TVariant(1)}).AsBool());
    }
    if (std::string(f.ProgId) == "Zorvik.TargetOut") {
      // Without a separate stack the outgoing path is the target itself.
      EXPECT_EQ(Int(o, "NumberOfLayers"), Int(target, "NumberOfLayers"));
      // The target was emptied at the end of its own pass, so this iron can only come from the
      // puts through the outgoing path.
      EXPECT_EQ(Text(target, "ElementName", {TVariant(1), TVariant(1)}), "Fe");
      Put(o, "Shift", {TVariant(12.5)});
      EXPECT_DOUBLE_EQ(Real(o, "Shift"), 12.5);
      // Without a separate stack a change through the outgoing path is a change of the target,
      // which therefore grows from 2 to 3 layers.
      EXPECT_TRUE(Call(o, "AddLayer").AsBool());
      EXPECT_EQ(Int(target, "NumberOfLayers"), 3);
      // From here on the outgoing path has a stack of its own. It starts empty and is no copy of
      // the target.
      Call(o, "CreateTargetOut");
      EXPECT_EQ(Int(o, "NumberOfLayers"), 0);
      EXPECT_TRUE(Call(o, "AddLayers", {TVariant(2)}).AsBool());
      EXPECT_EQ(Int(o, "NumberOfLayers"), 2);
      EXPECT_EQ(Int(target, "NumberOfLayers"), 3) << "the target is left alone";
      // Dropping the separate stack makes the object show the target again, with its 3 layers and
      // not the 2 just added.
      Call(o, "DestroyTargetOut");
      EXPECT_EQ(Int(o, "NumberOfLayers"), Int(target, "NumberOfLayers"));
    }
    // Leaves nothing behind for the next pass, which may work on the same server. For the outgoing
    // path this empties the target itself.
    EXPECT_TRUE(Call(o, "DeleteAllLayer").AsBool());
    EXPECT_EQ(Int(o, "NumberOfLayers"), 0);
    EXPECT_DOUBLE_EQ(Real(o, "Thickness"), 0.0);
  }
}

// Scripts may ask for layers or elements that do not exist. Reads must then give a fixed neutral
// value and puts must do nothing; neither may fail the call. The saved text taken at the start
// proves that no put reached the stack.
TEST_F(TargetObjects, IndicesOutsideTheStackGiveNeutralValues) {
  TAutoObject target = Create("Zorvik.Target");
  ASSERT_FALSE(target.Empty());
  BuildTwoLayers(target);
  const std::string before = SavedText(target);
  struct TCase {
    const char* Member;
    std::vector<TVariant> Index;
    TVariant Neutral;
    // False for the counts, which are only read here.
    bool Settable = true;
  };
  const TVariant none(0), zero(0.0), no(false), xx("XX");
  // The indices lie just outside a stack of two layers with two and one elements: 0, -1, 3,
  // element 2 of layer 2, or isotope 4 of silicon, which has three. The neutral stopping factor is
  // 1 and not 0, because a factor of 1 leaves the stopping as it is.
  for (const TCase& c : {
           TCase{"NumberOfElements", {TVariant(0)}, none, false},
           TCase{"NumberOfElements", {TVariant(3)}, none, false},
           TCase{"LayerThickness", {TVariant(3)}, zero},
           TCase{"LayerRoughness", {TVariant(-1)}, zero},
           TCase{"HasLayerRoughness", {TVariant(3)}, no},
           TCase{"ElementConcentration", {TVariant(1), TVariant(3)}, zero},
           TCase{"ElementName", {TVariant(1), TVariant(3)}, xx},
           TCase{"ElementName", {TVariant(0), TVariant(1)}, xx},
           TCase{"ElementAmount", {TVariant(2), TVariant(2)}, zero},
           TCase{"ElementZ", {TVariant(2), TVariant(0)}, none},
           TCase{"HasLayerPorosity", {TVariant(3)}, no},
           TCase{"PorosityFraction", {TVariant(3)}, zero},
           TCase{"PoreDiameter", {TVariant(0)}, zero},
           TCase{"StoppingFactor", {TVariant(3), TVariant(2)}, TVariant(1.0)},
           TCase{"StoppingFactor", {TVariant(1), TVariant(101)}, TVariant(1.0)},
           TCase{"NumberOfIsotopes", {TVariant(1), TVariant(3)}, none, false},
           TCase{"IsotopeConcentration", {TVariant(1), TVariant(1), TVariant(4)}, zero},
           TCase{"IsotopeMass", {TVariant(3), TVariant(1), TVariant(1)}, zero},
       }) {
    SCOPED_TRACE(c.Member);
    // Comparing as text lets whole numbers, reals, switches and names share one table.
    EXPECT_EQ(Get(target, c.Member, c.Index).AsString(), c.Neutral.AsString());
    if (!c.Settable) continue;
    std::vector<TVariant> args = c.Index;
    // The value put differs from the neutral one, so a put that landed anywhere would show up in
    // the saved text.
    args.push_back(c.Neutral.Type() == TVarType::BStr ? TVariant("Fe") : TVariant(7));
    Put(target, c.Member, args);  // ignored
  }
  EXPECT_FALSE(Call(target, "AddIsotope", {TVariant(1), TVariant(3)}).AsBool());
  EXPECT_FALSE(Call(target, "DeleteIsotope", {TVariant(1), TVariant(1), TVariant(0)}).AsBool());
  EXPECT_FALSE(Call(target, "AddElements", {TVariant(0), TVariant(1)}).AsBool());
  // Comparing the whole stack also catches a put that ended up in a neighbouring layer or element.
  EXPECT_EQ(SavedText(target), before) << "puts out of range change nothing";

  // The arrays of a missing layer: bounds 1..0, and Empty.
  const TVariant z = Get(target, "ElementZArray", {TVariant(0)});
  ASSERT_EQ(z.Type(), TVarType::Array);
  // A loop from the lower to the upper bound runs zero times over such an array, so a script needs
  // no special case for the atomic numbers. The concentrations have no array at all in this case.
  EXPECT_EQ(z.Array().LowerBound(), 1);
  EXPECT_EQ(z.Array().UpperBound(), 0);
  EXPECT_TRUE(Get(target, "ElementConcentrationArray", {TVariant(0)}).IsEmpty());
  // Reading AsArray gives Empty although the target holds two layers: the member only serves to
  // build a stack.
  EXPECT_TRUE(Get(target, "AsArray").IsEmpty());
  // A Z entry that does not convert fails the call, even at a skipped index.
  EXPECT_EQ(
      Failure(target.Put("ElementZArray", {TVariant(1), Vector(TVarType::Variant, 0,
                                                               {TVariant("many"), TVariant(26)})})),
      "Type mismatch. An entry of the array takes i4, not the text \"many\".");
  // A single number is not taken as an array of one entry.
  EXPECT_EQ(Failure(target.Put("ElementZArray", {TVariant(1), TVariant(26)})),
            "Type mismatch. An array of one dimension is expected, not the number 26.");

  // The window has the same rules.
  TAutoObject window = Create("Zorvik.Window");
  ASSERT_FALSE(window.Empty());
  EXPECT_FALSE(Call(window, "AddElement", {TVariant(0)}).AsBool());
  EXPECT_FALSE(Call(window, "DeleteElement", {TVariant(0), TVariant(1)}).AsBool());
  EXPECT_EQ(Text(window, "ElementName", {TVariant(1), TVariant(1)}), "XX");
}

// The member for a layer speaks of a full width at half maximum, the one for the substrate of an
// angle in degrees. Each has a switch, and the substrate also has a number that names the
// distribution. The test follows how switch, number and width act on each other.
TEST_F(TargetObjects, RoughnessIsFWHMOutsideAndDegreesForTheSubstrate) {
  TAutoObject target = Create("Zorvik.Target");
  ASSERT_FALSE(target.Empty());
  BuildTwoLayers(target);
  // Without a distribution the stored width is not reported.
  Put(target, "HasLayerRoughness", {TVariant(1), TVariant(false)});
  // The width is put while the switch is off, so it reads as 0; it is kept all the same, and
  // switching on below brings the 70 back without a second put.
  Put(target, "LayerRoughness", {TVariant(1), TVariant(70.0)});
  EXPECT_DOUBLE_EQ(Real(target, "LayerRoughness", {TVariant(1)}), 0.0);
  Put(target, "HasLayerRoughness", {TVariant(1), TVariant(true)});
  EXPECT_TRUE(Get(target, "HasLayerRoughness", {TVariant(1)}).AsBool());
  EXPECT_NEAR(Real(target, "LayerRoughness", {TVariant(1)}), 70.0, 1e-9);
  EXPECT_NE(SavedText(target).find("<zorvik:distribution>Gamma"), std::string::npos) << "kind 3";
  // Switching off hides the width again.
  Put(target, "HasLayerRoughness", {TVariant(1), TVariant(false)});
  EXPECT_DOUBLE_EQ(Real(target, "LayerRoughness", {TVariant(1)}), 0.0);

  // Unlike the layer width, the angle is read back before any distribution has been switched on in
  // this test.
  Put(target, "SubstrateRoughness", {TVariant(1.0)});
  EXPECT_NEAR(Real(target, "SubstrateRoughness"), 1.0, 1e-12);
  // The switch alone chooses distribution 1, and switching off sets the number to 0.
  Put(target, "HasSubstrateRoughness", {TVariant(true)});
  EXPECT_TRUE(Get(target, "HasSubstrateRoughness").AsBool());
  EXPECT_EQ(Int(target, "SubstrateRoughnessDistribution"), 1);
  Put(target, "HasSubstrateRoughness", {TVariant(false)});
  EXPECT_EQ(Int(target, "SubstrateRoughnessDistribution"), 0);
  // It works the other way round too: putting a number other than 0 turns the switch on.
  Put(target, "SubstrateRoughnessDistribution", {TVariant(2)});
  EXPECT_TRUE(Get(target, "HasSubstrateRoughness").AsBool());
  EXPECT_EQ(Int(target, "SubstrateRoughnessDistribution"), 2);
  // A number that names no distribution is refused and leaves the target.
  for (int refused : {3, -1}) {
    // The distribution stands at 2 when the bad numbers arrive. A fallback to 0 or to the switch's
    // choice of 1 would therefore be noticed.
    EXPECT_FALSE(target.Put("SubstrateRoughnessDistribution", {TVariant(refused)}).Ok) << refused;
    EXPECT_EQ(Int(target, "SubstrateRoughnessDistribution"), 2);
  }
}

// A stack holds at most 10000 layers. A request for several layers that runs into the limit must
// stop at the first refusal, or the user would get one message box for every missing layer.
TEST_F(TargetObjects, AddLayersStopsAtTheLimitWithOneBox) {
  // The messages are read through the application object, which has to live in the same server as
  // the target; creating the two classes one after the other gives that.
  TAutoObject app = Create("Zorvik.App");
  TAutoObject target = Create("Zorvik.Target");
  ASSERT_FALSE(target.Empty());
  EXPECT_TRUE(Call(target, "DeleteAllLayer").AsBool());
  // Adding no layers counts as a success.
  EXPECT_TRUE(Call(target, "AddLayers", {TVariant(0)}).AsBool());
  EXPECT_TRUE(Call(target, "AddLayers", {TVariant(9999)}).AsBool());
  EXPECT_EQ(Get(app, "LastMessage").AsString(), "");
  // 9999 layers are there and 3 more are asked for. The first fits, the second is refused, and the
  // third is not tried. The call gives false, but the layer that fitted stays, hence 10000.
  EXPECT_FALSE(Call(target, "AddLayers", {TVariant(3)}).AsBool());
  EXPECT_EQ(Int(target, "NumberOfLayers"), 10000);
  const std::string message = Get(app, "LastMessage").AsString();
  // A result of 0 means that the message begins with this text; the search from position 1 below
  // then shows that the text does not occur a second time.
  EXPECT_EQ(message.rfind("Problem adding layer", 0), 0u) << message;
  EXPECT_EQ(message.find("Problem adding layer", 1), std::string::npos) << "one box";
  // At the limit the single additions are refused as well, at the end and in the middle.
  EXPECT_FALSE(Call(target, "AddLayer").AsBool());
  EXPECT_FALSE(Call(target, "InsertLayer", {TVariant(1)}).AsBool());
  EXPECT_TRUE(Call(target, "DeleteAllLayer").AsBool());
}

// The member appends elements to a layer and fills them from two arrays, atomic numbers and
// fractions. The length of the array decides how many elements are added, while the index of an
// entry decides which element it goes to.
TEST_F(TargetObjects, AddElementPropertiesAppliesTheArraysByTheirOwnIndices) {
  TAutoObject target = Create("Zorvik.Target");
  ASSERT_FALSE(target.Empty());
  EXPECT_TRUE(Call(target, "DeleteAllLayer").AsBool());
  EXPECT_TRUE(Call(target, "AddLayer").AsBool());
  // The arrays start at 1, so entry 1 (26 and 0.4) goes to element 1 and entry 2 (8 and 0.6) to
  // element 2.
  EXPECT_TRUE(Call(target, "AddElementProperties",
                   {TVariant(1), Vector(TVarType::I4, 1, {TVariant(26), TVariant(8)}),
                    Reals(1, {0.4, 0.6})})
                  .AsBool());
  EXPECT_EQ(Text(target, "ElementName", {TVariant(1), TVariant(1)}), "Fe");
  EXPECT_EQ(Text(target, "ElementName", {TVariant(1), TVariant(2)}), "O ");
  EXPECT_DOUBLE_EQ(Real(target, "ElementConcentration", {TVariant(1), TVariant(1)}), 0.4);
  EXPECT_DOUBLE_EQ(Real(target, "ElementConcentration", {TVariant(1), TVariant(2)}), 0.6);

  // Zero-based arrays on an empty layer: entry 0 is lost, element 2 stays empty.
  EXPECT_TRUE(Call(target, "AddLayer").AsBool());
  EXPECT_TRUE(Call(target, "AddElementProperties",
                   {TVariant(2), Vector(TVarType::I4, 0, {TVariant(26), TVariant(8)}),
                    Reals(0, {0.4, 0.6})})
                  .AsBool());
  // Two entries add two elements, although the last index is only 1. Entry 1 with Z 8 and 0.6 goes
  // to element 1, and element 2 finds no entry.
  EXPECT_EQ(Int(target, "NumberOfElements", {TVariant(2)}), 2);
  EXPECT_EQ(Text(target, "ElementName", {TVariant(2), TVariant(1)}), "O ");
  EXPECT_DOUBLE_EQ(Real(target, "ElementConcentration", {TVariant(2), TVariant(1)}), 0.6);
  EXPECT_EQ(Text(target, "ElementName", {TVariant(2), TVariant(2)}), "XX");
  // An element that was never given a number reads -1. This differs from the 0 that an index
  // outside the stack gives, though both have the name XX.
  EXPECT_EQ(Int(target, "ElementZ", {TVariant(2), TVariant(2)}), -1);
  EXPECT_DOUBLE_EQ(Real(target, "ElementConcentration", {TVariant(2), TVariant(2)}), 0.0);

  // A missing layer appends nothing; more than 40 elements stop at 40.
  EXPECT_FALSE(Call(target, "AddElementProperties",
                    {TVariant(3), Vector(TVarType::I4, 1, {TVariant(26)}), Reals(1, {1.0})})
                   .AsBool());
  // Layer 1 already has iron and oxygen, so only 38 of these 41 fit. The call gives false, yet the
  // 38 stay in the layer. A caller must not take false to mean that nothing has changed.
  std::vector<TVariant> many(41, TVariant(14));
  EXPECT_FALSE(Call(target, "AddElementProperties",
                    {TVariant(1), Vector(TVarType::I4, 1, many), Reals(1, {1.0})})
                   .AsBool());
  EXPECT_EQ(Int(target, "NumberOfElements", {TVariant(1)}), 40);
}

// Cases of the target number array that must fail: the text of the failed
// call; the stack stays as it was.
struct TBadArray {
  // The tests pass these with the lower bound 1, so the entry numbers in the messages are
  // positions in this list counted from 1.
  std::vector<double> Values;
  // The whole text is compared, as a script would get it.
  const char* Error;
};

// One array describes the complete target: the number of layers, for each layer the number of
// elements, the pairs of atomic number and fraction and the thickness, and at the end the shift.
// The member must take either all of it or nothing, so every faulty array is followed by a
// comparison with the stack as it was before.
TEST_F(TargetObjects, AsArrayBuildsTheTargetOrChangesNothing) {
  TAutoObject target = Create("Zorvik.Target");
  // Needed because the last entry of the array is the shift, which is read through the outgoing
  // path and not through the target.
  TAutoObject out = Create("Zorvik.TargetOut");
  ASSERT_FALSE(target.Empty());
  // One layer with 2 elements, Z 14 at 0.5 and Z 8 at 0.5, thickness 1000, shift 0. The elements
  // keep the order of the array; they are not sorted by Z.
  Put(target, "AsArray", {Reals(1, {1, 2, 14, 0.5, 8, 0.5, 1000, 0})});
  EXPECT_EQ(Int(target, "NumberOfLayers"), 1);
  EXPECT_EQ(Text(target, "ElementName", {TVariant(1), TVariant(1)}), "Si");
  EXPECT_EQ(Text(target, "ElementName", {TVariant(1), TVariant(2)}), "O ");
  EXPECT_DOUBLE_EQ(Real(target, "ElementConcentration", {TVariant(1), TVariant(2)}), 0.5);
  EXPECT_DOUBLE_EQ(Real(target, "LayerThickness", {TVariant(1)}), 1000.0);
  EXPECT_DOUBLE_EQ(Real(out, "Shift"), 0.0);
  EXPECT_TRUE(Get(target, "AsArray").IsEmpty());
  // Entries before index 1 are ignored.
  Put(target, "AsArray", {Reals(-1, {99, 99, 2, 1, 79, 1, 100, 1, 14, 1, 5000, 7.5})});
  // The array starts at -1, so the two 99 stand at -1 and 0 and the 2 at index 1 is the number of
  // layers. Gold of 100 and silicon of 5000 follow, then the shift 7.5.
  EXPECT_EQ(Int(target, "NumberOfLayers"), 2);
  EXPECT_EQ(Text(target, "ElementName", {TVariant(2), TVariant(1)}), "Si");
  EXPECT_DOUBLE_EQ(Real(target, "Thickness"), 5100.0);
  EXPECT_DOUBLE_EQ(Real(out, "Shift"), 7.5);

  const std::string before = SavedText(target);
  // The array is complete apart from its one fault: a good first layer, then a second that
  // announces 41 elements and also delivers 41 pairs, a thickness and the shift. So the message
  // must come from the limit and not from a missing entry.
  std::vector<double> fortyOne{2, 1, 14, 1, 100, 41};
  for (int i = 0; i < 41; ++i) fortyOne.insert(fortyOne.end(), {8, 1.0 / 41});
  fortyOne.insert(fortyOne.end(), {100, 0});
  const double inf = std::numeric_limits<double>::infinity();
  // The first row ends after the pair of layer 2, at entry 8; its thickness would be entry 9. The
  // row with 10001 layers is far too short for them and still reports the limit, so the count is
  // checked before the layers are read. Infinity stands once in a place for a whole number and
  // once in one for a real, and the messages differ accordingly.
  for (const TBadArray& c : {
           TBadArray{{2, 1, 14, 1, 100, 1, 8, 1}, "Target array: entry 9 is missing."},
           TBadArray{{}, "Target array: entry 1 is missing."},
           TBadArray{fortyOne, "Target array: layer 2 has more than 40 elements."},
           TBadArray{{10001, 0, 100}, "Target array: more than 10000 layers."},
           TBadArray{{-1, 0}, "Target array: the number of layers is negative."},
           TBadArray{{1, -2, 100, 0}, "Target array: layer 1 has a negative number of elements."},
           TBadArray{{1, 1, 150, 1, 100, 0},
                     "Target array: layer 1 holds the atomic number 150, which is not in the "
                     "table of elements."},
           TBadArray{{inf, 1, 14, 1, 100, 0},
                     "Overflow. An entry of the array takes i4, not the number Infinity."},
           TBadArray{{1, 1, 14, 1, inf, 0},
                     "Overflow. An entry of the array takes a finite r8, not the number "
                     "Infinity."},
       }) {
    EXPECT_EQ(Failure(target.Put("AsArray", {Reals(1, c.Values)})), c.Error);
    // In some rows the first layer is good and the fault comes later. That layer must not have
    // reached the target either.
    EXPECT_EQ(SavedText(target), before) << c.Error;
  }
  // A shift behind the array's start is still missing.
  EXPECT_EQ(Failure(target.Put("AsArray", {Reals(2, {0, 0})})),
            "Target array: entry 1 is missing.");
  // A bare number is refused before any entry is looked at.
  EXPECT_EQ(Failure(target.Put("AsArray", {TVariant(3.0)})),
            "Type mismatch. An array of one dimension is expected, not the number 3.");
}

// The array for the outgoing path has one more entry than the one for the target, behind the
// shift: the layer of the spectrum. The test also checks that a separate stack is filled without
// touching the target.
TEST_F(TargetObjects, TargetOutArrayCarriesTheLayerOfTheSpectrum) {
  TAutoObject target = Create("Zorvik.Target");
  TAutoObject out = Create("Zorvik.TargetOut");
  ASSERT_FALSE(out.Empty());
  BuildTwoLayers(target);
  // Must come before the array is put. Without a separate stack the outgoing path is the target,
  // and the array would replace the target's two layers.
  Call(out, "CreateTargetOut");
  // One layer with 1 element, Z 14 at 1, thickness 500, shift 20, and as entry 7 the layer 2.
  Put(out, "AsArray", {Reals(1, {1, 1, 14, 1, 500, 20, 2})});
  EXPECT_EQ(Int(out, "NumberOfLayers"), 1);
  EXPECT_EQ(Text(out, "ElementName", {TVariant(1), TVariant(1)}), "Si");
  EXPECT_DOUBLE_EQ(Real(out, "LayerThickness", {TVariant(1)}), 500.0);
  EXPECT_DOUBLE_EQ(Real(out, "Shift"), 20.0);
  EXPECT_EQ(Int(target, "NumberOfLayers"), 2) << "a separate stack";
  // Without the layer entry nothing is built.
  EXPECT_EQ(Failure(out.Put("AsArray", {Reals(1, {1, 1, 8, 1, 700, 30})})),
            "Target array: entry 7 is missing.");
  // The failed array carried the thickness 700 and the shift 30. Both values are still the old
  // ones, so nothing was taken over before the missing entry was noticed.
  EXPECT_DOUBLE_EQ(Real(out, "LayerThickness", {TVariant(1)}), 500.0);
  EXPECT_DOUBLE_EQ(Real(out, "Shift"), 20.0);
  // The layer is a 32-bit whole number, which ends at 2147483647; 2.0e12 lies beyond it and is
  // reported instead of being cut off.
  EXPECT_EQ(Failure(out.Put("AsArray", {Reals(1, {1, 1, 8, 1, 700, 30, 2.0e12})})),
            "Overflow. An entry of the array takes i4, not the number 2000000000000.");
  Call(out, "DestroyTargetOut");
  // The object shows the target again, whose two layers are unchanged.
  EXPECT_EQ(Int(out, "NumberOfLayers"), 2);
}

// Takes stacks out to files and texts and back in. The target starts in the readers' order of
// elements, since only then can the text after reading equal the text before saving.
TEST_F(TargetObjects, FilesAndTextsGoThroughTheEditors) {
  TAutoObject app = Create("Zorvik.App");
  TAutoObject target = Create("Zorvik.Target");
  TAutoObject foil = Create("Zorvik.Foil");
  ASSERT_FALSE(foil.Empty());
  BuildCanonical(target);
  const std::string targetFile = (FWork.Path() / "sample.xtarget").string(),
                    layerFile = (FWork.Path() / "au.xlayer").string(),
                    foilFile = (FWork.Path() / "absorber.xfoil").string();
  Call(target, "SaveTargetAs", {TVariant(targetFile)});
  // The number behind the file name is the layer to save, here the gold.
  Call(target, "SaveLayerAs", {TVariant(layerFile), TVariant(2)});
  // These commands report trouble through a message box and not through a failed call, so an empty
  // last message is what shows success.
  EXPECT_EQ(Get(app, "LastMessage").AsString(), "");
  ASSERT_TRUE(fs::exists(targetFile));
  ASSERT_TRUE(fs::exists(layerFile));
  const std::string saved = SavedText(target);

  // The layer file replaces layer 1; the target file brings the stack back.
  Call(target, "ReadLayer", {TVariant(layerFile), TVariant(1)});
  // Layer 1 was oxygen and silicon of 1000 before; now it is a copy of the gold layer 2, thickness
  // included.
  EXPECT_EQ(Text(target, "ElementName", {TVariant(1), TVariant(1)}), "Au");
  EXPECT_DOUBLE_EQ(Real(target, "LayerThickness", {TVariant(1)}), 300.0);
  EXPECT_TRUE(Call(target, "DeleteAllLayer").AsBool());
  Call(target, "ReadTarget", {TVariant(targetFile)});
  EXPECT_EQ(Int(target, "NumberOfLayers"), 2);
  // Silicon is the second element, as in the array the target was built from.
  EXPECT_EQ(Text(target, "ElementName", {TVariant(1), TVariant(2)}), "Si");

  // The foil reads and writes foil descriptions; text in, text out.
  BuildTwoLayers(foil);
  Call(foil, "SaveFoilAs", {TVariant(foilFile)});
  // Only the file's existence and, after reading, the layer count and the gold are checked, so the
  // order of elements in the builder does not matter for the foil.
  EXPECT_TRUE(fs::exists(foilFile));
  EXPECT_TRUE(Call(foil, "DeleteAllLayer").AsBool());
  Call(foil, "ReadFoil", {TVariant(foilFile)});
  EXPECT_EQ(Int(foil, "NumberOfLayers"), 2);
  EXPECT_EQ(Text(foil, "ElementName", {TVariant(2), TVariant(1)}), "Au");

  EXPECT_TRUE(Call(target, "DeleteAllLayer").AsBool());
  // The stack is emptied first, so the equal text below can only come from the text read in.
  EXPECT_TRUE(Call(target, "OpenMemory", {TVariant(saved)}).AsBool());
  EXPECT_EQ(SavedText(target), saved);

  // The readers report a missing file themselves; the call succeeds.
  Call(target, "ReadTarget", {TVariant((FWork.Path() / "missing.xtarget").string())});
  EXPECT_NE(Get(app, "LastMessage").AsString(), "");
  // For a text the result itself tells the failure: one that holds no stack gives false.
  EXPECT_FALSE(Call(target, "OpenMemory", {TVariant("no stack")}).AsBool());
}

// The source of a copy may live in another process. The copy works on the source's SaveMemory
// text, so it needs nothing from the other server but that member.
TEST_F(TargetObjects, CopyTakesTheStackOfAnotherServer) {
  TAutoObject target = Create("Zorvik.Target");
  TAutoObject foil = Create("Zorvik.Foil");
  // Creating a class again that was already created brings up a second server; the foil created
  // next joins it. This gives the test two programs with a target and a foil each.
  TAutoObject otherTarget = Create("Zorvik.Target");
  TAutoObject otherFoil = Create("Zorvik.Foil");
  ASSERT_FALSE(otherFoil.Empty());
  EXPECT_NE(Endpoint(target), Endpoint(otherTarget)) << "a second creation, a second process";
  EXPECT_EQ(Endpoint(otherTarget), Endpoint(otherFoil));
  BuildCanonical(otherTarget);
  BuildTwoLayers(otherFoil);
  // 42 differs from the 300 that the builder sets, so it marks the stack as the one from the other
  // server.
  Put(otherFoil, "LayerThickness", {TVariant(2), TVariant(42.0)});
  EXPECT_TRUE(Call(target, "DeleteAllLayer").AsBool());
  EXPECT_TRUE(Call(foil, "DeleteAllLayer").AsBool());

  EXPECT_TRUE(Call(target, "Copy", {otherTarget.AsVariant()}).AsBool());
  // Equal texts need the source to be in the readers' order, which is why it was built with
  // BuildCanonical.
  EXPECT_EQ(SavedText(target), SavedText(otherTarget));
  EXPECT_TRUE(Call(foil, "Copy", {otherFoil.AsVariant()}).AsBool());
  EXPECT_EQ(Int(foil, "NumberOfLayers"), 2);
  EXPECT_DOUBLE_EQ(Real(foil, "LayerThickness", {TVariant(2)}), 42.0);

  // A source whose SaveMemory fails fails the copy; nothing changes.
  ASSERT_EQ(RunTestServer({"-RegServerPerUser"}), 0);
  // An object of the test server, whose class had to be registered in the line above before it
  // could be created.
  TAutoObject stranger = Create("ZorvikTest.Single");
  ASSERT_FALSE(stranger.Empty());
  const std::string before = SavedText(target);
  // Here the call itself fails, unlike a copy that merely gives false.
  EXPECT_FALSE(target.Call("Copy", {stranger.AsVariant()}).Ok);
  EXPECT_EQ(SavedText(target), before);
  EXPECT_EQ(Failure(target.Call("Copy", {TVariant(1)})),
            "Type mismatch. Argument 1 of 'Copy' takes dispatch, not the number 1.");
}

// The target object of this process over the program's model and editors:
// the file commands refresh the hidden editor, which then shows the stack.
class TargetObjectHere : public TargetObjects {
 protected:
  // Brings up the program inside the test process. The offscreen platform has to be chosen before
  // the application object exists, since Qt reads the setting while constructing it. The
  // automation object comes last, when the model and the main form are in place.
  void SetUp() override {
    TargetObjects::SetUp();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QApplication keeps references to argc and argv for as long as it lives. It outlives the
    // single test, so they must be static.
    static int argc = 1;
    static char name[] = "test_automation";
    static char* argv[] = {name, nullptr};
    if (!qApp) new QApplication(argc, argv);  // one for the test program's life
    platform::SetProgramArguments({platform::ExecutablePath()});
    ZorvikStartup();
    // Keeps message boxes from opening, as nobody is there to close them.
    MessageDlgX->ShowMessage = false;
    gui::MainForm = new gui::TMainForm;
    FObject = automation::TargetClass().Create();
  }
  // Takes things down in the reverse order: first the object, then the editors and the main form,
  // and the program's model after the windows. The QApplication stays, as a later test uses it
  // again.
  void TearDown() override {
    FObject.reset();
    gui::DestroyTargetForms();
    delete gui::MainForm;
    gui::MainForm = nullptr;
    ZorvikShutdown();
    platform::SetProgramArguments({});
    TargetObjects::TearDown();
  }
  // Invokes a member directly on the object in this process, without a server in between. As with
  // the remote calls, the value of a put is the last argument. A failed call marks the test as
  // failed with the member and the error text, and the result then stays as it was constructed.
  TVariant Here(const std::string& member, pa::TInvokeKind kind, std::vector<TVariant> args) {
    TVariant result;
    pa::TAutomationError error;
    EXPECT_TRUE(pa::InvokeObject(*FObject, "Zorvik.Target", member, 0, kind, args, result, error))
        << member << ": " << error.Description;
    return result;
  }

  std::shared_ptr<pa::TDispatchObject> FObject;
};

// With the object in the same process the test can look behind the members, at the model's global
// target and at the editor form, which the remote tests cannot reach.
TEST_F(TargetObjectHere, ReadTargetRefreshesTheHiddenEditor) {
  const std::string file = (FWork.Path() / "sio2-au.xtarget").string();
  Here("AsArray", pa::TInvokeKind::Put,
       {Reals(1, {3, 2, 8, 0.6, 14, 0.4, 1000, 1, 79, 1, 300, 1, 14, 1, 5000, 0})});
  EXPECT_EQ(::Target->NumLayers, 3);
  // 1000 + 300 + 5000. The total is part of the model, so building from the array has to bring it
  // up to date.
  EXPECT_DOUBLE_EQ(::Target->D, 6300.0) << "boundaries set";
  Here("SaveTargetAs", pa::TInvokeKind::Call, {TVariant(file)});
  ASSERT_NE(gui::TargetForm, nullptr) << "created on first need";
  EXPECT_FALSE(gui::TargetForm->isVisible());

  // The model's own puts: the stack changes at once, the editor is not told.
  Here("DeleteAllLayer", pa::TInvokeKind::Call, {});
  // Empties the model so that the 3 layers seen after reading must come from the file.
  EXPECT_EQ(::Target->NumLayers, 0);
  Here("ReadTarget", pa::TInvokeKind::Call, {TVariant(file)});
  EXPECT_EQ(::Target->NumLayers, 3);
  EXPECT_FALSE(gui::TargetForm->isVisible());
  // The label is the proof that reading goes through the editor: it shows the new count although
  // the form was never opened.
  EXPECT_EQ(gui::TargetForm->TotalNrLabel->text().toStdString(), "Total Number of Layers: 3");
  // The edit shows the active layer, so layer 1 is selected before its 2 elements are expected
  // there.
  gui::TargetForm->SetActiveLayer(1);
  EXPECT_EQ(gui::TargetForm->NumElEdit->Text(), "2");
  EXPECT_EQ(::Target->Layer[1]->Element[1]->Z, 8);
  EXPECT_NEAR(::Target->Layer[1]->Element[2]->c, 0.4, 1e-12);

  // Roughness and substrate values in the model's units.
  Here("HasLayerRoughness", pa::TInvokeKind::Put, {TVariant(2), TVariant(true)});
  Here("LayerRoughness", pa::TInvokeKind::Put, {TVariant(2), TVariant(2.354820045031)});
  // For a Gaussian the full width at half maximum is 2 sqrt(2 ln 2), about 2.3548, times the
  // standard deviation. The model keeps the variance s2, so this width must give exactly 1.
  EXPECT_NEAR(::Target->Layer[2]->s2, 1.0, 1e-9) << "FWHM = 2.354820045031 sqrt(s2)";
  EXPECT_EQ(::Target->Layer[2]->LayerRoughness.RoughnessType, 3);
  Here("SubstrateRoughness", pa::TInvokeKind::Put, {TVariant(1.0)});
  // One degree, kept in radians by the model.
  EXPECT_NEAR(::Target->RoughnessFWHM, std::numbers::pi / 180, 1e-15);
  Here("HasSubstrateRoughness", pa::TInvokeKind::Put, {TVariant(true)});
  // Switching on chose distribution 1 in the remote test; in the model that is the Lorentz one.
  EXPECT_EQ(::Target->SubstrateRoughness, TSubstrateRoughness::Lorentz);
}

// The guard of the editor commands, with a reader that raises.
TEST(TargetObjectGuards, AnEscapingErrorShowsTheBoxOfTheCommand) {
  // This test has no fixture, so it sets up the message object itself and has to release it at the
  // end.
  MessageDlgXInitialization();
  MessageDlgX->ShowMessage = false;
  using automation::TStackCommand;
  struct TCase {
    TTargetType Kind;
    TStackCommand Command;
    const char* Message;
  };
  // Each expected message is the title of the box, a blank and its text. The kind gives the word
  // target, foil or window. The file name appears for the file commands only, the number 3 for the
  // layer commands only, and the memory commands use neither, although all rows pass both. The
  // wording is compared letter by letter.
  for (const TCase& c : {
           TCase{ttTarget, TStackCommand::ReadStack,
                 "Problem reading target from file An unknown problem occured while reading the "
                 "target from file s.xtarget."},
           TCase{ttFoil, TStackCommand::ReadStack,
                 "Problem reading foil from file An unknown problem occured while reading the "
                 "foil from file s.xtarget."},
           TCase{ttWindow, TStackCommand::SaveStack,
                 "Problem saving window to file An unknown problem occured while saving the "
                 "window to file s.xtarget."},
           TCase{ttFoil, TStackCommand::ReadLayer,
                 "Problem reading layer from file An unknown problem occured while reading layer "
                 "3 from file s.xtarget."},
           TCase{ttTarget, TStackCommand::SaveLayer,
                 "Problem saving layer to file An unknown problem occured while saving layer 3 to "
                 "file s.xtarget."},
           TCase{ttWindow, TStackCommand::OpenMemory,
                 "Problem opening window from memory An unknown problem occured while opening "
                 "the window from memory."},
           TCase{ttTarget, TStackCommand::SaveMemory,
                 "Problem saving target to memory An unknown problem occured while saving the "
                 "target to memory."},
       }) {
    // The return type has to be written out: the body only throws, and the compiler would
    // otherwise deduce void. The exception must not leave the guard; it turns into false and the
    // message box.
    EXPECT_FALSE(automation::GuardedStackCommand(c.Kind, c.Command, "s.xtarget", 3, []() -> bool {
      throw std::runtime_error("reader failed");
    }));
    EXPECT_EQ(MessageDlgX->GetLastMessage(), c.Message);
    // A command that succeeds passes its true through and leaves the last message empty, so the
    // text of the failure before does not linger.
    EXPECT_TRUE(
        automation::GuardedStackCommand(c.Kind, c.Command, "s.xtarget", 3, [] { return true; }));
    EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
  }
  MessageDlgXFinalization();
}

}  // namespace
}  // namespace zorvik::test
