#pragma once
// Test environment of the layer tests: the message object recording its
// boxes, and the fixture element table (Z 0..40) as the global table.

#include <gtest/gtest.h>

#include <string>

#include "core/MessageDlgX.h"
#include "physics/nuclear/Element.h"

namespace zorvik::test {

inline const std::string kLayerFixtures = std::string(ZORVIK_FIXTURES_DIR) + "/layer/";

class FixtureElementTable : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    MessageDlgX->ShowMessage = false;
    ListOfElements = &Table;
    ASSERT_TRUE(Table.ReadData(kLayerFixtures + "ATOMDATA.DAT"));
  }
  void TearDown() override {
    ListOfElements = nullptr;
    MessageDlgXFinalization();
  }

  TListOfElements Table;
};

}  // namespace zorvik::test
