#pragma once
// Readers of measured spectra under test: the message object with a
// recording presenter, a folder for files written by a test and the
// spectrum fixtures.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/MessageDlgX.h"
#include "platform/MessagePresenter.h"
#include "simulation/Spectrum.h"
#include "tests/common/TestEnvironment.h"

namespace zorvik::test {

class TSpectrumReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    zorvik::platform::InstallMessagePresenter(&Boxes);
  }
  void TearDown() override {
    zorvik::platform::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
  }

  static std::string Fixture(const std::string& Name) {
    return std::string(ZORVIK_FIXTURES_DIR) + "/spectra/" + Name;
  }
  std::string Write(const std::string& Name, const std::string& Content) const {
    const std::string name = Folder.Dir() + Name;
    std::ofstream(name, std::ios::binary) << Content;
    return name;
  }
  // "Title|Text" of every box shown.
  std::vector<std::string> Shown() const {
    std::vector<std::string> shown;
    for (const auto& box : Boxes.Boxes()) shown.push_back(box.Title + "|" + box.Text);
    return shown;
  }
  static std::vector<double> Channels(const TSpectrum& S, int First, int Last) {
    std::vector<double> v;
    for (int i = First; i <= Last; ++i) v.push_back(S.Get_Data(i));
    return v;
  }
  static std::string TooManyPoints(const std::string& FileName) {
    return "File contains too many data points|File " + FileName +
           " contains too many data points.\r\nPoints > 8192 are ignored.";
  }

  zorvik::platform::RecordingMessagePresenter Boxes;
  TTestFolder Folder{"spectra"};
};

}  // namespace zorvik::test
