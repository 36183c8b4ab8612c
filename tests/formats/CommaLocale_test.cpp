// A windowing toolkit sets the process's locale from the environment. Under
// a locale with a decimal comma, the data files and the stored reaction
// texts must come out exactly as under the C locale.

#include "tests/common/CommaLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <regex>
#include <string>

#include "core/StringUtils.h"
#include "formats/R33IO.h"
#include "formats/idf/IDFFile.h"
#include "tests/common/TestEnvironment.h"
#include "tests/formats/CrSecTestSupport.h"
#include "tests/formats/IDFFileTestSupport.h"
#include "tests/formats/IDFModelTestSupport.h"

namespace {

using zorvik::test::TCommaLocale;
using zorvik::test::TScopedEnv;

// The process's numeric locale is the comma locale for the object's life.
class TCommaProcessLocale {
 public:
  explicit TCommaProcessLocale(const TCommaLocale& Locale) : FPath("LOCPATH", Locale.Dir()) {
    FOk = std::setlocale(LC_NUMERIC, TCommaLocale::Name) != nullptr;
  }
  ~TCommaProcessLocale() { std::setlocale(LC_NUMERIC, "C"); }
  bool Ok() const { return FOk; }

 private:
  TScopedEnv FPath;
  bool FOk = false;
};

class CommaLocaleFiles : public zorvik::test::TIDFModelTest {
 protected:
  void SetUp() override {
    if (!Locale.Built()) GTEST_SKIP() << "localedef cannot build de_DE.UTF-8 here";
    TIDFModelTest::SetUp();
    SetUserDecimalSeparator(".");
  }
  void TearDown() override {
    SetUserDecimalSeparator("");
    if (Locale.Built()) TIDFModelTest::TearDown();
  }
  TCommaLocale Locale;
};

TEST_F(CommaLocaleFiles, ADataFileIsWrittenAsUnderTheCLocale) {
  zorvik::test::TModel model;
  zorvik::test::FillModel(model);
  std::string inC, inGerman;
  ASSERT_TRUE(WriteIDFToMemory(zorvik::test::TemplateFile(), inC, model.P));
  {
    TCommaProcessLocale german(Locale);
    ASSERT_TRUE(german.Ok());
    ASSERT_TRUE(WriteIDFToMemory(zorvik::test::TemplateFile(), inGerman, model.P));
    // And it reads back the same under the comma locale.
    zorvik::test::TModel read;
    ASSERT_TRUE(ReadIDFFromMemory(inGerman, read.P));
    zorvik::test::ExpectSameModel(read, model);
  }
  // The documents differ only in their time of creation.
  const std::regex createTime("createtime>[^<]*<");
  EXPECT_NE(inC.find("createtime>"), std::string::npos);
  EXPECT_EQ(std::regex_replace(inGerman, createTime, "createtime><"),
            std::regex_replace(inC, createTime, "createtime><"));
}

class CommaLocaleReactions : public zorvik::test::TCrSecFolderTest {
 protected:
  TCommaLocale Locale;
};

// The reaction text is stored in the cross-section list and compared there;
// its numbers keep "." even when the user's numbers show a comma.
TEST_F(CommaLocaleReactions, TheStoredReactionTextKeepsThePoint) {
  if (!Locale.Built()) GTEST_SKIP() << "localedef cannot build de_DE.UTF-8 here";
  Copy("C12pg_PIGE.r33", "C12pg_PIGE.r33");
  TCommaProcessLocale german(Locale);
  ASSERT_TRUE(german.Ok());
  SetUserDecimalSeparator(",");
  TCrSecData d(0, false);
  d.FileName = "C12pg_PIGE.r33";
  bool error = false, usable = false;
  ReadR33FileHeader(d, error, usable);
  SetUserDecimalSeparator("");
  EXPECT_FALSE(error);
  EXPECT_EQ(d.Reaction, "12C(p,g)13N   Theta: 90   EGamma: 2365.0 keV");
}

}  // namespace
