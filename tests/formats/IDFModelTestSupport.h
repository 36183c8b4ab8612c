#pragma once
// Helpers of the tests of the model sections: the fixture element table,
// recorded messages, and documents written and parsed again.

#include <gtest/gtest.h>

#include <string>

#include "core/MessageDlgX.h"
#include "formats/idf/IDFAccess.h"
#include "physics/nuclear/Element.h"
#include "tests/formats/IDFTestSupport.h"

namespace zorvik::test {

// The element table of the layer fixtures (Z 0 to 40); messages recorded.
class TIDFModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    MessageDlgX->ShowMessage = false;
    MessageDlgX->GetLastMessage();
    ASSERT_TRUE(Table.ReadData(std::string(ZORVIK_FIXTURES_DIR) + "/layer/ATOMDATA.DAT"));
    ListOfElements = &Table;
  }
  void TearDown() override {
    ListOfElements = nullptr;
    MessageDlgXFinalization();
  }

  TListOfElements Table;
};

// The template with the own namespace bound for writing.
inline TDoc TemplateForWriting() {
  TDoc doc = TDoc::FromFile(TemplateFile());
  EXPECT_TRUE(doc);
  EXPECT_TRUE(ZORVIKEnforceNS(doc.get()));
  return doc;
}

// The document as text, parsed again.
inline TDoc Reparsed(const TDoc& Doc) {
  std::string text;
  IDFGetMemoryFromDoc(Doc.get(), text);
  TDoc back = TDoc::FromText(text);
  EXPECT_TRUE(back);
  return back;
}

}  // namespace zorvik::test
