/*
 * Checks how file names map to numeric file types, how a type maps back to an extension, and which
 * filter string a spectrum format number gives. The tests are tables of inputs and expected
 * results and share no state.
 */
#include "formats/ZVKUtils.h"

#include <gtest/gtest.h>

namespace {

TEST(ZVKFileTypes, ByExtension) {
  struct {
    const char* name;
    int type;
  } const cases[] = {
      {"Sample.XZVK", 2}, {"sample.xzvk.bak", -1},
      {"sample", -1},     {"run.zvk", 0},
      {"run.szvk", 2},    {"t.TAR", 0},
      {"l.lay", 0},       {"t.xtarget", 2},
      {"f.xfoil", 2},     {"w.xwindow", 2},
      {"s.xsetup", 2},    {"c.xcalc", 2},
      {"l.xLay", 2},      {"other.xml", 1},
      {"other.IDF", 1},   {"/data.xzvk/run", -1},
      {"/data/.xzvk", 2}, {"run.", -1},
      {"", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Case does not matter and only the last extension counts: "sample.xzvk.bak" is unknown, -1. A
    // dot in a folder name is no extension, but a bare ".xzvk" is one.
    EXPECT_EQ(ZVKFileType(c.name), c.type);
  }
  for (const TExtensionType& entry : ZVKExtensionTypes)
    EXPECT_EQ(ZVKFileType(std::string("x") + std::string(entry.FileExtension)), entry.FileType);
}

TEST(ZVKFileTypes, ExtensionsAndCompletion) {
  EXPECT_EQ(ZVKFileExtension(0), ".zvk");
  EXPECT_EQ(ZVKFileExtension(1), ".xml");
  EXPECT_EQ(ZVKFileExtension(2), ".xzvk");
  // Types outside 0 to 2 fall back to ".xzvk".
  EXPECT_EQ(ZVKFileExtension(-1), ".xzvk");
  EXPECT_EQ(ZVKFileExtension(7), ".xzvk");

  struct {
    const char* name;
    int type;
    const char* result;
  } const cases[] = {
      {"run.zvk", 2, "run.xzvk"},
      {"run.xml", 2, "run.xml.xzvk"},
      {"run", 2, "run.xzvk"},
      {"run.xsetup", 2, "run.xsetup"},
      {"run.tar", 1, "run.tar.xml"},
      {"run.tar", 2, "run.xzvk"},
      {"/a.b/run.LAY", 2, "/a.b/run.xzvk"},
      {"run.xzvk", 0, "run.xzvk.zvk"},
      {"run.idf", 1, "run.idf"},
      {"run.dat", 0, "run.dat.zvk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A name that already has the wanted type stays as it is. Going from type 0 to type 2 replaces
    // the extension, "run.tar" to "run.xzvk"; the other mismatches append, "run.tar" to
    // "run.tar.xml".
    EXPECT_EQ(GetFileNameWithExtension(c.name, c.type), c.result);
  }
}

TEST(ZVKFileTypes, SpectrumFilters) {
  EXPECT_EQ(GetSpectrumDataFilter(15), "All files (*.*)|*.*");
  EXPECT_EQ(GetSpectrumDataFilter(-1), "All files (*.*)|*.*");
  EXPECT_EQ(GetSpectrumDataFilter(2),
            "Canberra CAM files (*.cnf, *.cam)|*.cnf;*.cam|All files (*.*)|*.*");
  EXPECT_EQ(GetSpectrumDataFilter(9),
            "xzvk files (*.xzvk)|*.xzvk|idf files (*.idf)|*.idf|xml files (*.xml)|*.xml|"
            "All files (*.*)|*.*");
  for (int i : {1, 8, 12})
    EXPECT_EQ(GetSpectrumDataFilter(i),
              "Data files (*.dat; *.txt)|*.dat;*.txt|All files (*.*)|*.*");
  for (int i : {4, 14})
    EXPECT_EQ(GetSpectrumDataFilter(i), "Rump RBS files (*.rbs)|*.rbs|All files (*.*)|*.*");
  for (int i : {5, 6, 7}) EXPECT_EQ(GetSpectrumDataFilter(i), "All files (*.*)|*.*");
  EXPECT_EQ(GetSpectrumDataFilter(13), "IAEA SPE files (*.spe)|*.spe|All files (*.*)|*.*");
  // Every filter is pairs of description and patterns.
  for (int i = 0; i < 15; ++i) {
    const std::string filter = GetSpectrumDataFilter(i);
    // n pairs are joined by 2n - 1 bars, always an odd number: one pair has 1 bar, the four pairs
    // of filter 9 have 7.
    EXPECT_EQ(std::count(filter.begin(), filter.end(), '|') % 2, 1) << i;
    EXPECT_EQ(
        filter.rfind("All files (*.*)|*.*", 0) == 0 || filter.ends_with("All files (*.*)|*.*"),
        true)
        << i;
  }
  const std::string quom = GetSpectrumDataFilter(0);
  // The bar at the end of the searched text shows that further pairs follow "All files", which
  // comes first in this filter.
  EXPECT_EQ(quom.rfind("All files (*.*)|*.*|", 0), 0u);
}

}  // namespace
