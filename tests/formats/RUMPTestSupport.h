#pragma once
// Helpers of the RUMP file tests: the fixture element table, messages
// recorded by a presenter (shown boxes) and by the message object (the last
// box, shown or not), files in a folder of the test's own, and a writer of
// binary RBS records: big-endian 32-bit words, each record its length in
// words, its type, the data words and a checksum word.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/MessageDlgX.h"
#include "physics/nuclear/Element.h"
#include "platform/MessagePresenter.h"
#include "tests/common/TestEnvironment.h"

namespace zorvik::test {

class TRumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    MessageDlgX->ShowMessage = true;
    zorvik::platform::InstallMessagePresenter(&Presenter);
    ASSERT_TRUE(Table.ReadData(std::string(ZORVIK_FIXTURES_DIR) + "/layer/ATOMDATA.DAT"));
    ListOfElements = &Table;
  }
  void TearDown() override {
    ListOfElements = nullptr;
    zorvik::platform::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
  }

  std::string File(const std::string& Name, const std::string& Content) {
    const std::string name = Folder.Dir() + Name;
    std::ofstream(name, std::ios::binary) << Content;
    return name;
  }
  std::string File(const std::string& Name, const std::vector<std::uint8_t>& Bytes) {
    return File(Name, std::string(Bytes.begin(), Bytes.end()));
  }

  // Title and text of each box shown.
  std::vector<std::string> Shown() const {
    std::vector<std::string> boxes;
    for (const auto& b : Presenter.Boxes()) boxes.push_back(b.Title + " " + b.Text);
    return boxes;
  }

  TTestFolder Folder{"rump"};
  zorvik::platform::RecordingMessagePresenter Presenter;
  TListOfElements Table;
};

// Data words of the record writer.
inline std::uint32_t I(std::int32_t V) { return std::bit_cast<std::uint32_t>(V); }
inline std::uint32_t R(float V) { return std::bit_cast<std::uint32_t>(V); }

class TRumpWriter {
 public:
  TRumpWriter& Word(std::uint32_t W) {
    for (int shift = 24; shift >= 0; shift -= 8)
      Bytes.push_back(static_cast<std::uint8_t>(W >> shift));
    return *this;
  }
  // Length L = data words + 3, type, data, checksum 0.
  TRumpWriter& Record(std::int32_t Type, const std::vector<std::uint32_t>& Data) {
    Word(I(static_cast<std::int32_t>(Data.size()) + 3)).Word(I(Type));
    for (std::uint32_t d : Data) Word(d);
    return Word(0);
  }
  TRumpWriter& Identification() { return Record(0, {0x10211210u}); }
  // Energy MeV, Z, mass u, charge state, charge µC.
  TRumpWriter& Beam(float E, int Z, float M, int Q, float Charge) {
    return Record(273, {R(E), I(Z), R(M), I(Q), R(Charge)});
  }
  // Geometry code, tilt, detector angle, exit angle (degrees), solid angle msr.
  TRumpWriter& Geometry(int Code, float Tilt, float Detector, float Exit, float Omega) {
    return Record(121, {I(Code), R(Tilt), R(Detector), R(Exit), R(Omega)});
  }
  TRumpWriter& Calibration(float A, float B, float Shift, float FWHM) {
    return Record(274, {R(A), R(B), R(Shift), R(FWHM)});
  }
  // A text record: the character count, then the characters, four a word.
  TRumpWriter& Text(std::int32_t Type, const std::string& S) {
    std::vector<std::uint32_t> data{I(static_cast<std::int32_t>(S.size()))};
    for (std::size_t i = 0; i < S.size(); i += 4) {
      std::uint32_t w = 0;
      for (std::size_t k = 0; k < 4; ++k)
        w = (w << 8) | (i + k < S.size() ? static_cast<std::uint8_t>(S[i + k]) : 0u);
      data.push_back(w);
    }
    return Record(Type, data);
  }
  // Data words from raw bytes, the last word padded with zeros.
  static std::vector<std::uint32_t> Packed(const std::vector<std::uint8_t>& B) {
    std::vector<std::uint32_t> words;
    for (std::size_t i = 0; i < B.size(); i += 4) {
      std::uint32_t w = 0;
      for (std::size_t k = 0; k < 4; ++k) w = (w << 8) | (i + k < B.size() ? B[i + k] : 0u);
      words.push_back(w);
    }
    return words;
  }

  std::vector<std::uint8_t> Bytes;
};

}  // namespace zorvik::test
