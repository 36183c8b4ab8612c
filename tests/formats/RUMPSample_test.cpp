/*
 * Checks the reader and the writer of RUMP sample descriptions, texts of commands that build a
 * stack of layers. The reader collects numbered layers, leaves out the empty ones and divides the
 * rest into absorber foil and target; the writer puts both back into one numbered list, foil
 * first. RumpSample feeds text to the reader and compares the layers and the boxes shown, and
 * RumpSampleWriter builds layers by hand, compares the written text and finally reads it back.
 * Both start with one layer in target and foil, so tests that need empty ones must reset them.
 * Layers, elements and isotopes count from 1.
 */
#include "formats/RUMPSample.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/formats/RUMPTestSupport.h"

using zorvik::test::TRumpTest;

namespace {

std::string ReadText(const std::string& Name) {
  // Binary mode keeps the line ends as they are on disk, since the tests compare the text exactly.
  // A file that cannot be opened gives an empty string.
  std::ifstream in(Name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class RumpSample : public TRumpTest {
 protected:
  void SetUp() override {
    TRumpTest::SetUp();
    // A previous sample that a read replaces or keeps.
    TLayer previous;
    TElement si;
    si.GetAtomData("Si", true);
    si.c = 1;
    previous.AddElement(&si);
    previous.D = 42;
    Target.AddLayer(&previous);
    Foil.AddLayer(&previous);
  }

  void Read(const std::string& Text) {
    Name = File("sample.lcm", Text);
    ReadRUMP_LCMFile(Target, Foil, Name);
  }

  // The title and text of the closing box, joined by a blank as Shown gives them. The comparison
  // is exact, so the wording has to follow the reader's message letter by letter.
  std::string Success(int TargetLayers, int FoilLayers) const {
    return "File was read succesfully File " + Name +
           " was read succefully.\r\nTarget and absorber foil structures were changed.\r\n"
           "Number of layers in target: " +
           std::to_string(TargetLayers) +
           ".\r\nNumber of layers in foil: " + std::to_string(FoilLayers) + ".";
  }

  // The indices are not checked here, so assert the numbers of layers and elements before calling
  // it.
  const TElement& El(const TTarget& T, int Lay, int El) const { return *T.Layer[Lay]->Element[El]; }

  // Atoms per cm3 of the element named, from the element table.
  static double ARho(const char* Name) {
    TElement e;
    e.GetAtomData(Name, true);
    return e.ARho();
  }

  TTarget Target{ttTarget};
  TTarget Foil{ttFoil};
  std::string Name;
};

TEST_F(RumpSample, MoleculesPerAreaAreMultipliedByTheAmounts) {
  Read("SIM Reset\r\nLayer 1\r\nComposition Si 1 O 2 /\r\nThickness 1000 M/CM2\r\n");
  ASSERT_EQ(Target.NumberOfLayers(), 1);
  // The foil held a layer before the read; a description without an absorber empties it.
  EXPECT_EQ(Foil.NumberOfLayers(), 0);
  const TLayer& l = *Target.Layer[1];
  ASSERT_EQ(l.NumElements, 2);
  EXPECT_EQ(l.Element[1]->Name, "Si");
  EXPECT_DOUBLE_EQ(l.Element[1]->c, 1.0 / 3);
  // Symbols of one letter are filled up with a blank to two characters.
  EXPECT_EQ(l.Element[2]->Name, "O ");
  EXPECT_DOUBLE_EQ(l.Element[2]->c, 2.0 / 3);
  EXPECT_TRUE(l.Element[1]->IsNatural());
  // One molecule has 1 + 2 = 3 atoms, so 1000 molecules per area become 3000 atoms. The
  // concentrations are the amounts divided by the same 3.
  EXPECT_DOUBLE_EQ(l.D, 3000);
  EXPECT_EQ(Shown(), std::vector<std::string>{Success(1, 0)});
}

TEST_F(RumpSample, DescriptionWithFoilAndEnrichedLayer) {
  Name = std::string(ZORVIK_FIXTURES_DIR) + "/rump/oxide.lcm";
  ReadRUMP_LCMFile(Target, Foil, Name);
  ASSERT_EQ(Foil.NumberOfLayers(), 1);
  EXPECT_EQ(El(Foil, 1, 1).Name, "C ");
  ASSERT_EQ(Target.NumberOfLayers(), 2);
  EXPECT_DOUBLE_EQ(Target.Layer[1]->D, 3000);
  const TElement& si = El(Target, 2, 1);
  ASSERT_EQ(si.NumIsotopes, 2);
  EXPECT_DOUBLE_EQ(si.Isotope[1]->c, 0.9);
  // The thickness is 500 nm, converted with the density of the enriched silicon read from the
  // file.
  EXPECT_NEAR(Target.Layer[2]->D, 500 * si.ARho() * 1e-22, 1e-9 * Target.Layer[2]->D);
  EXPECT_EQ(Shown(), std::vector<std::string>{Success(2, 1)});
}

TEST_F(RumpSample, LengthsAreConvertedWithTheAtomicDensity) {
  // The density of the compound is the mean of the element densities, weighted with the
  // concentrations 1/3 and 2/3.
  const double n = ARho("Si") / 3 + 2 * ARho("O") / 3;
  // Thicknesses are held in units of 1e15 atoms per cm2. One angstrom is 1e-8 cm, which gives 1e-8
  // / 1e15 = 1e-23; a nanometre is ten times that.
  for (const auto& [unit, factor] : {std::pair{"A", 1e-23}, std::pair{"nm", 1e-22}}) {
    SCOPED_TRACE(unit);
    Read(std::string("SIM Reset\nLayer 1\nComposition Si 1 O 2 /\nThickness 100 ") + unit + "\n");
    ASSERT_EQ(Target.NumberOfLayers(), 1);
    EXPECT_NEAR(Target.Layer[1]->D, 100 * n * factor, 1e-12 * Target.Layer[1]->D);
  }
  // "/cm2" and an unknown unit keep atoms per area.
  Read(
      "Layer 1 Composition Si 1 / Thickness 100 nm Thickness 250 /cm2\n"
      "Layer 2 Composition Si 1 / Thickness 70 furlongs\n");
  ASSERT_EQ(Target.NumberOfLayers(), 2);
  // The second thickness of a layer replaces the first, so nothing of the 100 nm remains.
  EXPECT_DOUBLE_EQ(Target.Layer[1]->D, 250);
  EXPECT_DOUBLE_EQ(Target.Layer[2]->D, 70);
}

TEST_F(RumpSample, AbsorberLayersBecomeTheFoil) {
  Read(
      "SIM Reset\n"
      "Layer 1 Composition C 1 / Thickness 50 /cm2\n"
      "Layer 2 Composition Si 1 / Thickness 5000 /cm2\n"
      "Layer 3 Composition O 1 /\n"
      "Layer 4 Composition O 1 / Thickness 0 /cm2\n"
      "Absorber 1\n");
  ASSERT_EQ(Foil.NumberOfLayers(), 1);
  EXPECT_EQ(El(Foil, 1, 1).Name, "C ");
  EXPECT_EQ(Foil.TargetType(), ttFoil);
  // Of the three layers behind the foil one is left: layer 3 has no thickness and layer 4 has
  // thickness 0, and such layers are left out.
  ASSERT_EQ(Target.NumberOfLayers(), 1);
  EXPECT_EQ(El(Target, 1, 1).Name, "Si");
  EXPECT_DOUBLE_EQ(Target.Layer[1]->D, 5000);
  EXPECT_EQ(Shown(), std::vector<std::string>{Success(1, 1)});

  // Counts outside the work table are held at its ends.
  Presenter.Clear();
  Read(
      "Layer 1 Composition C 1 / Thickness 50 /cm2 Layer 20000 Comp Si 1 / Thick 9 /cm2 "
      "Absorber 30000");
  // An absorber count of 30000 is cut to the table's last layer, 20000, so the silicon there
  // belongs to the foil too. Below, -3 becomes 0, and the single layer stays in the target.
  EXPECT_EQ(Foil.NumberOfLayers(), 2);
  EXPECT_EQ(Target.NumberOfLayers(), 0);
  Read("Layer 1 Composition C 1 / Thickness 50 /cm2 Absorber -3");
  EXPECT_EQ(Foil.NumberOfLayers(), 0);
  EXPECT_EQ(Target.NumberOfLayers(), 1);
}

TEST_F(RumpSample, LayerNumbersOpenAndNext) {
  // Open inserts before the current layer; Next moves on; the last layer of
  // the table falls off at an insert; layers outside the table are ignored.
  Read(
      "Layer 1 Comp Si 1 / Thick 10 /cm2\n"
      "Layer 1 Open Comp O 1 / Thick 20 /cm2\n"
      "Next Next Comp C 1 / Thick 30 /cm2\n"
      "Layer 20000 Comp Al 1 / Thick 40 /cm2 Layer 1 Open\n"
      "Layer 0 Comp N 1 / Thick 50 /cm2 Layer 20001 Comp N 1 / Thick 60 /cm2 Layer x\n");
  // Before the last Open the layers are O, Si and C at 1 to 3, with Al at 20000. The insert pushes
  // Al out and moves the others to 2 to 4, leaving layer 1 empty. Empty layers are left out, so
  // the target again counts O, Si, C from 1.
  ASSERT_EQ(Target.NumberOfLayers(), 3);
  EXPECT_EQ(El(Target, 1, 1).Name, "O ");
  EXPECT_EQ(El(Target, 2, 1).Name, "Si");
  EXPECT_EQ(El(Target, 3, 1).Name, "C ");
  EXPECT_DOUBLE_EQ(Target.Layer[3]->D, 30);
}

TEST_F(RumpSample, LaterTestsOfAPassSeeTheLastTokenRead) {
  // "Layer" takes "Thick" as its argument, which is no number; the thickness
  // test of the same pass then sees "THICK".
  Read("Layer 2 Comp Si 1 / Layer Thick 10 /cm2");
  // The failed Layer command leaves layer 2 current, so the thickness joins the silicon. Layer 1
  // was never filled and is left out.
  ASSERT_EQ(Target.NumberOfLayers(), 1);
  EXPECT_DOUBLE_EQ(Target.Layer[1]->D, 10);
}

TEST_F(RumpSample, LayersBeyondTheTargetCapacityAreRefusedOnce) {
  std::string text;
  // Runs MaxLayers + 1 times and so describes one layer more than a target holds.
  for (int lay = 0; lay <= MaxLayers; ++lay) text += "Comp Si 1 / Thick 1 /cm2 Next\n";
  Read(text);
  EXPECT_EQ(Target.NumberOfLayers(), MaxLayers);
  // One box for the layer that did not fit, then the closing one: a full target does not make the
  // read fail.
  ASSERT_EQ(Presenter.Boxes().size(), 2u);
  EXPECT_EQ(Presenter.Boxes()[0].Title, "Problem adding layer");
  EXPECT_EQ(Shown()[1], Success(MaxLayers, 0));
}

TEST_F(RumpSample, UnknownElementsAreDroppedAndCaseDoesNotMatter) {
  Read("sim reset\nlayer 1\ncomposition Xy 1 si 1 /\nthick 200 /cm2\n");
  ASSERT_EQ(Target.NumberOfLayers(), 1);
  ASSERT_EQ(Target.Layer[1]->NumElements, 1);
  EXPECT_EQ(El(Target, 1, 1).Name, "Si");
  // The amount of the unknown element goes with it; had it stayed in the sum, silicon would come
  // out as 0.5. The message names XY because tokens are turned into capitals.
  EXPECT_DOUBLE_EQ(El(Target, 1, 1).c, 1);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Unknown element in file Could not identify element "
                                               "XY.\r\nThis element will be neglected.",
                                               Success(1, 0)}));
}

TEST_F(RumpSample, ElementsBeyondTheLayerCapacityAreDroppedWithTheirAmounts) {
  std::string text = "Layer 1 Composition";
  for (int el = 1; el <= MaxLayerElements; ++el) text += " Si 1";
  text += " O 1000 / Thickness 41 /cm2";
  Read(text);
  ASSERT_EQ(Target.NumberOfLayers(), 1);
  const TLayer& l = *Target.Layer[1];
  ASSERT_EQ(l.NumElements, MaxLayerElements);
  EXPECT_EQ(l.Element[MaxLayerElements]->Name, "Si");
  // With the 1000 of the dropped oxygen in the sum, each share would be far smaller. The entries
  // also show that plain symbols are not merged, even when the same element is repeated.
  EXPECT_DOUBLE_EQ(l.Element[MaxLayerElements]->c, 1.0 / MaxLayerElements);
}

TEST_F(RumpSample, TokensAreSplitAtBlanksAndLineEndsOnly) {
  // A tab at a token's end is trimmed; inside a token it is part of it.
  Read("Layer 1\nComposition Si\t 1 O\t2 /\nThickness 10 /cm2\n");
  ASSERT_EQ(Target.NumberOfLayers(), 1);
  // "O" and "2" with a tab between them form one token, which is looked up as an element and
  // dropped, so silicon alone remains.
  ASSERT_EQ(Target.Layer[1]->NumElements, 1);
  EXPECT_EQ(El(Target, 1, 1).Name, "Si");
  ASSERT_EQ(Presenter.Boxes().size(), 2u);
  EXPECT_NE(Shown()[0].find("Could not identify element O\t2."), std::string::npos);

  // A line holding just a tab yields no token, so the slash follows directly. An empty string then
  // marks the end of the text.
  TLCMTokens tokens(" sim\r\n\r\n  ReSeT\t \n\t\n/");
  EXPECT_EQ(tokens.NextToken(), "SIM");
  EXPECT_EQ(tokens.NextToken(), "RESET");
  EXPECT_EQ(tokens.NextToken(), "/");
  EXPECT_EQ(tokens.NextToken(), "");
}

TEST_F(RumpSample, IsotopeGroupsMergeIntoOneElement) {
  Read(
      "Layer 1\nComposition 28Si 0.45 29Si 0.03 30Si 0.02 2H 0.25 3H 0.125 4He 0.125 27Si 1 /\n"
      "Thickness 100 /cm2\n");
  ASSERT_EQ(Target.NumberOfLayers(), 1);
  const TLayer& l = *Target.Layer[1];
  ASSERT_EQ(l.NumElements, 4);
  const TElement& si = *l.Element[1];
  EXPECT_EQ(si.Name, "Si");
  // The silicon groups add up to 0.45 + 0.03 + 0.02 = 0.5, and within the element their shares
  // become 0.9, 0.06 and 0.04. All known groups sum to 1, so counting the refused 27Si with its
  // amount of 1 would halve every concentration.
  EXPECT_DOUBLE_EQ(si.c, 0.5);
  ASSERT_EQ(si.NumIsotopes, 3);
  EXPECT_DOUBLE_EQ(si.Isotope[1]->c, 0.9);
  EXPECT_DOUBLE_EQ(si.Isotope[2]->M(), Table.IsotopeM(14, 29));
  EXPECT_DOUBLE_EQ(si.Isotope[3]->c, 0.04);
  EXPECT_DOUBLE_EQ(si.M, si.MeanM());
  // 2H, 3H and 4He do not become isotopes of hydrogen and helium but entries of their own, named
  // D, T and A.
  EXPECT_EQ(l.Element[2]->Name, "D ");
  EXPECT_DOUBLE_EQ(l.Element[2]->c, 0.25);
  EXPECT_EQ(l.Element[3]->Name, "T ");
  EXPECT_EQ(l.Element[4]->Name, "A ");
  EXPECT_DOUBLE_EQ(l.Element[4]->M, Table.IsotopeM(2, 4));
  // No silicon-27 in the element table.
  ASSERT_EQ(Presenter.Boxes().size(), 2u);
  EXPECT_NE(Shown()[0].find("Could not identify element 27SI."), std::string::npos);
}

TEST_F(RumpSample, UnsupportedCommands) {
  // In the second text no slash ends the Species list, so the words of the layer behind it are
  // swallowed as arguments and no layer arises.
  for (const char* text : {"Species He 1 H 2 /\n", "SPECIES HE 1 H 2 LAYER 1 COMP SI 1 THICK 9"}) {
    SCOPED_TRACE(text);
    Presenter.Clear();
    Target.Reset();
    Target.AddLayer(nullptr);
    Read(text);
    EXPECT_EQ(Target.NumberOfLayers(), 0);
    EXPECT_EQ(Foil.NumberOfLayers(), 0);
    EXPECT_EQ(Shown(),
              (std::vector<std::string>{
                  "Unsupported commands in file The RUMP commands 'Species', 'Equation' or 'Fuzz' "
                  "were detected in file " +
                      Name +
                      "\r\nThese commands are not supported by ZORVIK.\r\nThe structure of the "
                      "target or absorber foil may be invalid.",
                  Success(0, 0)}));
  }
  // The other commands read their arguments and change nothing.
  Presenter.Clear();
  Read(
      "Layer 1 Composition Si 1 / Max 3 Sthick 1 2 Substrate Si Equation X Fuzz 1 2 / "
      "Thickness 9 /cm2");
  EXPECT_EQ(Target.NumberOfLayers(), 1);
  // Equation and Fuzz are both unsupported, yet they share one warning; the other box is the
  // closing one. The layer gets its thickness, so every command before it took just its own
  // arguments.
  EXPECT_EQ(Presenter.Boxes().size(), 2u);
}

TEST_F(RumpSample, NoCommandIsNoSampleDescription) {
  for (const char* text : {"", "just some words\r\n1 2 3\r\n"}) {
    Presenter.Clear();
    Read(text);
    // The layer from SetUp is still there: without a recognised command neither structure is
    // touched. The same holds for the file that cannot be opened.
    EXPECT_EQ(Target.NumberOfLayers(), 1);
    EXPECT_EQ(Foil.NumberOfLayers(), 1);
    EXPECT_EQ(Shown(),
              std::vector<std::string>{"Unable to read file Unable to read file \"" + Name +
                                       "\".\r\nThis seems to be not a valid RUMP sample "
                                       "description file."});
  }
  Presenter.Clear();
  ReadRUMP_LCMFile(Target, Foil, Folder.Dir() + "missing.lcm");
  EXPECT_EQ(Target.NumberOfLayers(), 1);
  ASSERT_EQ(Presenter.Boxes().size(), 1u);
  EXPECT_NE(Shown()[0].find("The file could not be opened."), std::string::npos);
}

// Adds a helper to build layers directly, so that the writer is tested without relying on the
// reader.
class RumpSampleWriter : public RumpSample {
 protected:
  // Appends a layer of the elements named with their concentrations.
  static TLayer& Add(TTarget& T, std::initializer_list<std::pair<const char*, double>> Elements,
                     double D) {
    TLayer l;
    for (const auto& [name, c] : Elements) {
      TElement e;
      e.GetAtomData(name, true);
      e.c = c;
      l.AddElement(&e);
    }
    l.D = D;
    T.AddLayer(&l);
    // Refers to the layer inside T and not to the local one, so a test can still change isotopes
    // before writing. It must not be used after T is reset.
    return *T.Layer[T.NumberOfLayers()];
  }
};

TEST_F(RumpSampleWriter, TargetWithoutFoil) {
  // Both structures hold the layer from SetUp, which would otherwise be written as well.
  Target.Reset();
  Foil.Reset();
  Add(Target, {{"Si", 1.0 / 3}, {"O", 2.0 / 3}}, 3000);
  Add(Target, {{"Si", 1}}, 1e5);
  const std::string name = Folder.Dir() + "out.lcm";
  WriteRUMP_LCMFile(Target, Foil, name);
  // Without a foil no Absorber line is written, and elements of natural composition appear under
  // their plain symbol.
  EXPECT_EQ(ReadText(name),
            "SIM Reset\n"
            "Layer 1\nComposition Si 3.333333E-01 O 6.666667E-01 /\nThickness 3.000000E+03 /cm2\n"
            "Layer 2\nComposition Si 1.000000E+00 /\nThickness 1.000000E+05 /cm2\n");
  EXPECT_EQ(Shown(), std::vector<std::string>{
                         "Target and foil data written to file Target and absorber foil data were "
                         "written to file " +
                         name + ".\r\nThis file can be read by RUMP using the command SIM GET."});
}

TEST_F(RumpSampleWriter, FoilLayersComeFirstAndIsotopesAsGroups) {
  Target.Reset();
  Foil.Reset();
  Add(Foil, {{"D", 0.5}, {"A", 0.5}}, 10);
  TElement& si = *Add(Target, {{"Si", 1}}, 20).Element[1];
  // These shares differ from the natural ones, which makes the writer list silicon isotope by
  // isotope.
  si.Isotope[1]->c = 0.2;
  si.Isotope[2]->c = 0.3;
  si.Isotope[3]->c = 0.5;
  const std::string name = Folder.Dir() + "out.lcm";
  WriteRUMP_LCMFile(Target, Foil, name);
  // The layer numbers run on from foil to target, and the Absorber line between them says how many
  // of the first layers are foil. D and A are written as 2H and 4He, the forms the reader turns
  // back into them.
  EXPECT_EQ(ReadText(name),
            "SIM Reset\n"
            "Layer 1\nComposition 2H 5.000000E-01 4He 5.000000E-01 /\nThickness 1.000000E+01 /cm2\n"
            "Absorber 1\n"
            "Layer 2\nComposition 28Si 2.000000E-01 29Si 3.000000E-01 30Si 5.000000E-01 /\n"
            "Thickness 2.000000E+01 /cm2\n");
}

TEST_F(RumpSampleWriter, NothingToWriteAndUnwritableFile) {
  const std::string inside = Folder.Dir() + "kept.lcm";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // writer runs.
  std::ofstream(inside) << "old";
  // Target and foil still hold their layers from SetUp, so the missing folder is the reason for
  // the failure and not a lack of data.
  WriteRUMP_LCMFile(Target, Foil, Folder.Dir() + "missing-folder/out.lcm");
  ASSERT_EQ(Presenter.Boxes().size(), 1u);
  EXPECT_EQ(Shown()[0], "Unable to read file Unable to read file \"" + Folder.Dir() +
                            "missing-folder/out.lcm\".\r\nThe file could not be opened.");

  Presenter.Clear();
  Target.Reset();
  Foil.Reset();
  WriteRUMP_LCMFile(Target, Foil, inside);
  // With nothing to write, a file already at that path must keep its contents.
  EXPECT_EQ(ReadText(inside), "old");
  EXPECT_EQ(Shown(), std::vector<std::string>{"Target and absorber foil are empty Target and "
                                              "absorber foil are empty and contain no layers.\r\n"
                                              "File " +
                                              inside + " was not created."});
}

TEST_F(RumpSampleWriter, WrittenSampleReadsBackIntoTheSameLayers) {
  Target.Reset();
  Foil.Reset();
  Add(Foil, {{"D", 0.25}, {"Si", 0.75}}, 123.456789);
  TElement& si = *Add(Target, {{"Si", 0.6}, {"O", 0.4}}, 2500).Element[1];
  // Each isotope is written as concentration times share, here 0.6 x 0.1 = 0.06 for the first. The
  // reader adds the groups up to 0.6 and divides again, which has to restore 0.1.
  si.Isotope[1]->c = 0.1;
  si.Isotope[2]->c = 0.85;
  si.Isotope[3]->c = 0.05;
  Add(Target, {{"Si", 1}}, 1e6);
  // The copies are taken before the reset, because the read goes into the same two objects.
  TTarget target(&Target), foilCopy(&Foil);

  const std::string name = Folder.Dir() + "round.lcm";
  WriteRUMP_LCMFile(Target, Foil, name);
  Target.Reset();
  Foil.Reset();
  ReadRUMP_LCMFile(Target, Foil, name);

  // An ASSERT that fails in here leaves the lambda and not the test, so the target is still
  // compared after a foil that differs.
  const auto same = [](const TTarget& Was, const TTarget& Is) {
    ASSERT_EQ(Is.NumberOfLayers(), Was.NumberOfLayers());
    for (int lay = 1; lay <= Was.NumberOfLayers(); ++lay) {
      const TLayer& a = *Was.Layer[lay];
      const TLayer& b = *Is.Layer[lay];
      // Numbers are written with seven significant digits: 123.456789 comes back as 123.4568, off
      // by about 1e-7 of its value and well within the limit.
      EXPECT_NEAR(b.D, a.D, 1e-6 * a.D);
      ASSERT_EQ(b.NumElements, a.NumElements);
      for (int el = 1; el <= a.NumElements; ++el) {
        const TElement& x = *a.Element[el];
        const TElement& y = *b.Element[el];
        EXPECT_EQ(y.Name, x.Name);
        EXPECT_NEAR(y.c, x.c, 1e-6);
        // The enriched silicon must not turn natural on the way, nor the plain silicon of the last
        // layer lose that state.
        EXPECT_EQ(y.IsNatural(), x.IsNatural());
        ASSERT_EQ(y.NumIsotopes, x.NumIsotopes);
        for (int iso = 1; iso <= x.NumIsotopes; ++iso) {
          EXPECT_DOUBLE_EQ(y.Isotope[iso]->M(), x.Isotope[iso]->M());
          EXPECT_NEAR(y.Isotope[iso]->c, x.Isotope[iso]->c, 1e-6);
        }
      }
    }
  };
  same(foilCopy, Foil);
  same(target, Target);
}

}  // namespace
