/*
 * Checks how RUMP spectrum files are read, both binary files built record by record in memory and
 * keyword text. RumpBinary runs the binary reader alone and looks at its recorded messages.
 * RumpCombined goes mainly through the entry point that tries the binary form first and the text
 * form after it, and looks at the boxes a user would see. The path travels in Spectrum.Name, and
 * the results land in the projectile, setup and spectrum of the fixture. These objects last for
 * one whole test, so a second read starts from what the first one left unless the test resets
 * them.
 */
#include "formats/spectra/RUMPFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "tests/formats/RUMPTestSupport.h"

using zorvik::test::I;
using zorvik::test::R;
using zorvik::test::TRumpTest;
using zorvik::test::TRumpWriter;

namespace {

// Multiplying by this turns degrees into radians, dividing turns radians back into degrees; the
// setup keeps its angles in radians, while the files give degrees.
constexpr double Deg = std::numbers::pi / 180.0;
// Elementary charge in coulombs, used to turn a collected charge into a number of particles.
constexpr double e = 1.602176634e-19;

std::string Fixture(const std::string& Name) {
  return std::string(ZORVIK_FIXTURES_DIR) + "/rump/" + Name;
}

// Records 0, 273, 121, 274 and a 512-channel integer block (kind 1, one
// record of type 17), the counts being 3 x channel + 1; Extra goes between
// the calibration and the data header.
TRumpWriter Measurement(const std::vector<std::pair<int, std::vector<std::uint32_t>>>& Extra = {}) {
  TRumpWriter w;
  w.Identification()
      .Beam(2.0f, 2, 4.0026f, 2, 10.0f)
      .Geometry(1, 5.0f, 15.0f, 0.0f, 5.0f)
      .Calibration(2.0f, 50.0f, 0.0f, 18.0f);
  for (const auto& [type, data] : Extra) w.Record(type, data);
  w.Record(16, {I(1), I(512)});
  std::vector<std::uint32_t> counts;
  // Channel 511 holds 3 x 511 + 1 = 1534. No count is zero, so a zero read back means a channel
  // that the file did not fill.
  for (int c = 0; c < 512; ++c) counts.push_back(I(3 * c + 1));
  w.Record(17, counts);
  return w;
}

// Googletest builds a new fixture for each test, but ReadBinary does not renew the three objects
// between two calls within one test.
class RumpBinary : public TRumpTest {
 protected:
  // The binary reader alone on fresh objects, its messages recorded.
  bool ReadBinary(const std::vector<std::uint8_t>& Bytes) {
    Spectrum.Name = File("data.rbs", Bytes);
    // With this off, a message is kept for GetLastMessage but opens no box, which is why tests of
    // this fixture can demand that Presenter.Boxes() is empty.
    MessageDlgX->ShowMessage = false;
    bool error = false;
    ReadRUMP_Binary_RBSFile(Projectile, Setup, Spectrum, error);
    // MessageDlgX is not owned by the fixture, so the switch is put back before anything else uses
    // it.
    MessageDlgX->ShowMessage = true;
    return error;
  }

  TElement Projectile;
  TSetup Setup;
  TSpectrum Spectrum;
};

TEST_F(RumpBinary, MeasurementGivesSpectrumBeamGeometryAndCalibration) {
  EXPECT_FALSE(ReadBinary(Measurement().Bytes));
  EXPECT_EQ(Spectrum.HighChannel(), 511);
  EXPECT_EQ(Spectrum.Get_Data(0), 1);
  EXPECT_EQ(Spectrum.Get_Data(511), 1534);
  // The file gives the energy in MeV and the setup holds keV, so 2.0 becomes 2000.
  EXPECT_DOUBLE_EQ(Setup.E0, 2000.0);
  EXPECT_EQ(Projectile.Z, 2);
  EXPECT_EQ(Projectile.Name, "He");
  // The mass expected is the table's value for mass number 4, not the 4.0026 written in the beam
  // record.
  EXPECT_DOUBLE_EQ(Projectile.M, Table.IsotopeM(2, 4));
  EXPECT_DOUBLE_EQ(Setup.Calibration.Geta(), 2.0);
  EXPECT_DOUBLE_EQ(Setup.Calibration.Getb(), 50.0);
  EXPECT_DOUBLE_EQ(Setup.SSDEnergyResolution.GetFWHM(), 18.0);
  EXPECT_NEAR(Setup.Alpha(), 5 * Deg, 1e-7);
  EXPECT_NEAR(Setup.Theta(), 165 * Deg, 1e-7);
  // Geometry code 1 adds tilt and detector angle: 5 + 15 = 20 degrees. The scattering angle above
  // is 180 - 15 = 165.
  EXPECT_NEAR(Setup.Beta(), 20 * Deg, 1e-7);
  // Particles times solid angle: 10 microcoulombs over e are about 6.24e13 charges, halved for
  // charge state 2, then times 5 msr = 0.005 sr, which gives about 1.56e11.
  EXPECT_NEAR(Setup.NdO, 10e-6 / e / 2 * 0.005, 1e-6 * Setup.NdO);
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
}

TEST_F(RumpBinary, ScaleFactorAndChannelShiftApplyToTheCounts) {
  // The factor 2 doubles the counts and leaves the channels where they are: 1 becomes 2, and 1534
  // becomes 3068.
  EXPECT_FALSE(ReadBinary(Measurement({{272, {R(2.0f)}}}).Bytes));
  EXPECT_EQ(Spectrum.HighChannel(), 511);
  EXPECT_EQ(Spectrum.Get_Data(0), 2);
  EXPECT_EQ(Spectrum.Get_Data(511), 3068);

  TRumpWriter shifted = Measurement();
  // This calibration stands behind the counts and still moves them, so the shift cannot be settled
  // before the whole file has been read. It is rounded to whole channels, and the last one moves
  // from 511 to 514.
  shifted.Calibration(2.0f, 50.0f, 2.6f, 18.0f);  // the later record wins: shift 3
  EXPECT_FALSE(ReadBinary(shifted.Bytes));
  EXPECT_EQ(Spectrum.Get_Data(2), 0);
  EXPECT_EQ(Spectrum.Get_Data(3), 1);
  EXPECT_EQ(Spectrum.HighChannel(), 514);

  // Counts shifted beyond the 8192 channels a RUMP spectrum keeps are dropped.
  TRumpWriter far = Measurement();
  far.Calibration(2.0f, 50.0f, 7900.0f, 18.0f);
  EXPECT_FALSE(ReadBinary(far.Bytes));
  EXPECT_EQ(Spectrum.Get_Data(7900), 1);
  // Only the counts of channels 0 to 291 fit, since 7900 + 291 = 8191; the rest would land at 8192
  // and above.
  EXPECT_EQ(Spectrum.HighChannel(), 8191);
}

TEST_F(RumpBinary, DataKindsAndRecordTypesOfTheBlock) {
  // Reals through type 17 with kind 0, and a block split over types 18 and 19.
  TRumpWriter reals;
  // A type 17 record has no number format of its own: the kind in the header decides, with 0 for
  // reals, 1 for integers and 2 for compressed steps.
  reals.Record(16, {I(0), I(3)}).Record(17, {R(1.5f), R(2.5f), R(-4.0f)});
  EXPECT_FALSE(ReadBinary(reals.Bytes));
  EXPECT_EQ(Spectrum.HighChannel(), 2);
  EXPECT_EQ(Spectrum.Get_Data(0), 1.5);
  EXPECT_EQ(Spectrum.Get_Data(2), -4.0);

  TRumpWriter split;
  // Types 18 and 19 fix the format themselves, reals and integers in turn, so the reals are read
  // properly although the header says kind 1. The block is complete once the four announced
  // channels have arrived, over however many records that takes.
  split.Record(32, {I(1), I(4), I(1)}).Record(18, {R(7.0f), R(8.0f)}).Record(19, {I(9), I(-10)});
  EXPECT_FALSE(ReadBinary(split.Bytes));
  EXPECT_EQ(Spectrum.HighChannel(), 3);
  EXPECT_EQ(Spectrum.Get_Data(1), 8.0);
  EXPECT_EQ(Spectrum.Get_Data(3), -10.0);
}

TEST_F(RumpBinary, CompressedRecordDecodesAllThreeSteps) {
  // 1000, then +5 (one byte), +256 (0x80 and two bytes), 12345 (0x80 0x80,
  // one byte not read, four bytes).
  const std::vector<std::uint8_t> deltas = {0x00, 0x00, 0x03, 0xE8, 0x05, 0x80, 0x01, 0x00,
                                            0x80, 0x80, 0x00, 0x00, 0x00, 0x30, 0x39};
  TRumpWriter w;
  // The last step replaces the running value instead of adding to it: 0x3039 is 12345, and the
  // 1261 reached before plays no part in it.
  w.Record(16, {I(2), I(4)}).Record(17, TRumpWriter::Packed(deltas));
  EXPECT_FALSE(ReadBinary(w.Bytes));
  EXPECT_EQ(Spectrum.HighChannel(), 3);
  EXPECT_EQ(Spectrum.Get_Data(0), 1000);
  EXPECT_EQ(Spectrum.Get_Data(1), 1005);
  EXPECT_EQ(Spectrum.Get_Data(2), 1261);
  EXPECT_EQ(Spectrum.Get_Data(3), 12345);
}

// Ties the files on disk to the code byte by byte. Whoever changes Measurement or the record
// writer has to write both fixtures anew, or this test fails. A fixture that cannot be opened
// reads as an empty vector and fails as well.
TEST_F(RumpBinary, CommittedFixturesAreTheRecordWritersFiles) {
  // measurement.rbs is Measurement(); compressed.rbs the header of four
  // compressed channels and the record of the test above.
  const auto bytes = [](const std::string& Name) {
    std::ifstream in(Fixture(Name), std::ios::binary);
    return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
  };
  EXPECT_EQ(bytes("measurement.rbs"), Measurement().Bytes);
  TRumpWriter w;
  w.Record(16, {I(2), I(4)})
      .Record(17, TRumpWriter::Packed({0x00, 0x00, 0x03, 0xE8, 0x05, 0x80, 0x01, 0x00, 0x80, 0x80,
                                       0x00, 0x00, 0x00, 0x30, 0x39}));
  EXPECT_EQ(bytes("compressed.rbs"), w.Bytes);
}

TEST_F(RumpBinary, UncompressDifferentialCountsAndBounds) {
  // Negative steps, a record cut inside a value, and the least count of two.
  TRumpRecord r;
  r.RecordType = 20;
  // A start value of 10, then 0xFF as a signed byte for -1, then 0x80 announcing the two-byte step
  // 0xFF00, which is -256. The values are 10, 9 and -247.
  r.Data = TRumpWriter::Packed({0x00, 0x00, 0x00, 0x0A, 0xFF, 0x80, 0xFF, 0x00});
  ASSERT_TRUE(UncompressDifferential(r, 3));
  // Success turns the record into a plain integer record in place, so type 19 tells that Data now
  // holds one word per channel.
  EXPECT_EQ(r.RecordType, 19);
  ASSERT_EQ(r.Data.size(), 3u);
  EXPECT_EQ(Word2Integer(r.Data[1]), 9);
  EXPECT_EQ(Word2Integer(r.Data[2]), 9 - 256);

  r.RecordType = 20;
  r.Data = TRumpWriter::Packed({0x00, 0x00, 0x00, 0x0A, 0x01, 0x02});
  // One value is asked for and two come back, 10 and 11, because the count is raised to at least
  // two.
  ASSERT_TRUE(UncompressDifferential(r, 1));
  EXPECT_EQ(r.Data.size(), 2u);

  // The first record ends right after the start value; the second announces a four-byte value that
  // is not there. Both are whole words long, so no filling bytes can pass for steps.
  for (const std::vector<std::uint8_t>& cut :
       {std::vector<std::uint8_t>{0x00, 0x00, 0x00, 0x0A},
        std::vector<std::uint8_t>{0x00, 0x00, 0x00, 0x0A, 0x01, 0x80, 0x80, 0x00}}) {
    TRumpRecord c;
    c.RecordType = 20;
    c.Data = TRumpWriter::Packed(cut);
    EXPECT_FALSE(UncompressDifferential(c, 100));
    // After a failure the type must still say compressed, so that nobody takes the packed bytes
    // for integers.
    EXPECT_EQ(c.RecordType, 20);
  }
  TRumpRecord empty;
  // A record without data lacks even the start value.
  EXPECT_FALSE(UncompressDifferential(empty, 4));
}

TEST_F(RumpBinary, WordsAreBigEndianOnAnyHost) {
  const std::uint8_t one[4] = {0x3F, 0x80, 0x00, 0x00};
  EXPECT_EQ(Word2Word(one), 0x3F800000u);
  // The word is built by byte order first and interpreted second: 0x3F800000 is the bit pattern of
  // 1.0 as a 32-bit IEEE real, just as 0xFFFFFFFE below is -2 in two's complement.
  EXPECT_EQ(Word2Real(Word2Word(one)), 1.0);
  const std::uint8_t minus2[4] = {0xFF, 0xFF, 0xFF, 0xFE};
  EXPECT_EQ(Word2Integer(Word2Word(minus2)), -2);
  TRumpWordFile f;
  f.SetBytes({0x00, 0x00, 0x01, 0x02, 0xAA, 0xBB});  // the two trailing bytes are no word
  std::uint32_t w = 0;
  EXPECT_TRUE(f.ReadWord(w));
  EXPECT_EQ(w, 0x102u);
  // End of file is reported while two bytes are still left over, since they cannot fill a word.
  EXPECT_TRUE(f.Eof());
  EXPECT_FALSE(f.ReadWord(w));
}

TEST_F(RumpBinary, GeometryGivesExitAndScatteringAngles) {
  struct Case {
    int Code;
    float Tilt, Detector, Exit;
    double Alpha, Theta, Beta;  // degrees
  };
  // Alpha is the tilt without its sign and theta is 180 minus the detector angle. Beta depends on
  // the code: Cornell takes cos(beta) = cos(tilt) x cos(detector), about 35.5 degrees for 30 and
  // 20; IBM takes the size of the sum, -5 + 15 = 10; the general geometry takes the exit angle
  // from the file. The exit angle of 55 in the first case must therefore be ignored.
  const Case cases[] = {
      {0, 0, 10, 55, 0, 170, 10},  // Cornell
      {0, 30, 20, 0, 30, 160, std::acos(std::cos(30 * Deg) * std::cos(20 * Deg)) / Deg},
      {1, -5, 15, 0, 5, 165, 10},    // IBM
      {7, 10, 20, 35, 10, 160, 35},  // general
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    TRumpWriter w;
    w.Geometry(c.Code, c.Tilt, c.Detector, c.Exit, 1.0f);
    // Setup outlives the loop pass, and without the reset the angles of one case could pass for
    // those of the next.
    Setup.Reset();
    EXPECT_FALSE(ReadBinary(w.Bytes));
    EXPECT_NEAR(Setup.Alpha() / Deg, c.Alpha, 1e-5);
    EXPECT_NEAR(Setup.Theta() / Deg, c.Theta, 1e-5);
    EXPECT_NEAR(Setup.Beta() / Deg, c.Beta, 1e-5);
  }
}

TEST_F(RumpBinary, ChargeStateZeroGivesNoParticleCount) {
  TRumpWriter w;
  // A charge state of 0 cannot serve as divisor. The second record carries another charge, 9
  // instead of 1, so a count taken from it would show. The geometry comes before the beam here and
  // after it in Measurement, and the solid angle has to enter both times.
  w.Geometry(1, 0.0f, 10.0f, 0.0f, 5.0f).Beam(2.0f, 2, 4.0f, 1, 1.0f).Beam(2.0f, 2, 4.0f, 0, 9.0f);
  EXPECT_FALSE(ReadBinary(w.Bytes));
  // The count of the first beam record stays.
  EXPECT_NEAR(Setup.NdO, 1e-6 / e * 0.005, 1e-6 * Setup.NdO);
}

TEST_F(RumpBinary, UnknownRecordIsRecordedAndSkipped) {
  // Types 1 and 257 follow the unknown 99. Had either been reported too, the last message would
  // name it instead of 99, so they are skipped without a word.
  EXPECT_FALSE(ReadBinary(Measurement({{99, {I(1), I(2)}}, {1, {}}, {257, {I(4)}}}).Bytes));
  EXPECT_EQ(Spectrum.HighChannel(), 511);
  EXPECT_TRUE(Presenter.Boxes().empty());
  EXPECT_EQ(MessageDlgX->GetLastMessage(),
            "Unknown data record encountered An unknown data record was encountered in file " +
                Spectrum.Name + ".\r\nRecord number: 99. This record is ignored.");
}

TEST_F(RumpBinary, TimesAndStartOfAcquisition) {
  TRumpWriter w;
  // The blanks around the date do not matter, and LT may stand before CT.
  w.Text(259, "  1998-03-17 10:20:30 ").Text(258, "LT=95.5 CT=100");
  EXPECT_FALSE(ReadBinary(w.Bytes));
  EXPECT_DOUBLE_EQ(Setup.TLive, 95.5);
  EXPECT_DOUBLE_EQ(Setup.TReal, 100.0);
  TDateTime start = 0;
  ASSERT_TRUE(TryEncodeDateTime(1998, 3, 17, 10, 20, 30, 0, start));
  EXPECT_DOUBLE_EQ(Spectrum.StartAcquisition, start);
  // A TDateTime counts days, so the end is the start plus the real time of 100 s divided by 86400;
  // the live time of 95.5 s is not used for it.
  EXPECT_NEAR(Spectrum.EndAcquisition - start, 100.0 / 86400.0, 1e-9);
}

TEST_F(RumpBinary, DateTimeAndTimeTexts) {
  TDateTime v = 0;
  ASSERT_TRUE(TryEncodeDateTime(2024, 2, 29, 23, 59, 58, 0, v));
  EXPECT_DOUBLE_EQ(ParseDateTime("2024-02-29 23:59:58"), v);
  EXPECT_DOUBLE_EQ(ParseDateTime("02/29/2024 23:59:58"), v);
  ASSERT_TRUE(TryEncodeDateTime(2024, 2, 3, 7, 5, 0, 0, v));
  EXPECT_DOUBLE_EQ(ParseDateTime("2/3/2024 7:05"), v);
  ASSERT_TRUE(TryEncodeDateTime(2024, 2, 3, 0, 0, 0, 0, v));
  // A date without a time means midnight.
  EXPECT_DOUBLE_EQ(ParseDateTime("2024-02-03"), v);
  // Zero is the answer for text that is no full date: wrong separators, month 13, 29 February
  // outside a leap year, a time alone, two-digit years, hour 25 and a trailing PM.
  for (const char* text : {"", "17.03.1998", "1998-13-01", "2023-02-29", "10:20", "98-03-17",
                           "03/17/98", "1998-03-17 25:00", "1998-03-17 10:20 PM", "Tuesday"})
    EXPECT_EQ(ParseDateTime(text), 0) << text;

  double ct = -1, lt = -1;
  ParseLTCT("CT= 20  LT=12.5", ct, lt);
  EXPECT_EQ(ct, 20);
  EXPECT_EQ(lt, 12.5);
  // Both results are written on every call here, so a missing CT and an unreadable LT give 0 and
  // not the values of the call before.
  ParseLTCT("LT=abc", ct, lt);
  EXPECT_EQ(ct, 0);
  EXPECT_EQ(lt, 0);
}

TEST_F(RumpBinary, MoreThan8192ChannelsKeepsTheFirst8192AndReadsOn) {
  TRumpWriter w;
  w.Record(16, {I(1), I(9000)});
  // Nine records: eight with 1024 values fill channels 0 to 8191 exactly, and the ninth holds the
  // 808 that must be dropped.
  for (int first = 0; first < 9000; first += 1024) {
    std::vector<std::uint32_t> counts;
    for (int c = first; c < std::min(first + 1024, 9000); ++c) counts.push_back(I(c));
    w.Record(19, counts);
  }
  // Stands behind the surplus counts, so its slope of 3 arrives only if the reader still steps
  // through the records it does not keep.
  w.Calibration(3.0f, 0.0f, 0.0f, 20.0f);
  EXPECT_FALSE(ReadBinary(w.Bytes));
  EXPECT_EQ(Spectrum.HighChannel(), 8191);
  EXPECT_EQ(Spectrum.Get_Data(8191), 8191);
  EXPECT_DOUBLE_EQ(Setup.Calibration.Geta(), 3.0);
  EXPECT_NE(MessageDlgX->GetLastMessage().find("Points > 8192 are ignored."), std::string::npos);
}

TEST_F(RumpBinary, DamagedFilesFailWithTheirMessage) {
  // Opens a block of two integer channels, so that the record added next is met where counts are
  // expected.
  const auto block = [](TRumpWriter& w) { return std::move(w.Record(16, {I(1), I(2)})); };
  std::vector<std::pair<std::vector<std::uint8_t>, std::string>> cases;
  // An empty detail stands for a failure reported by the general sentence alone. The writer is
  // taken by value because Record returns a reference, often into a temporary that is gone after
  // the statement.
  const auto add = [&](TRumpWriter w, const std::string& detail) {
    cases.emplace_back(w.Bytes, detail);
  };
  add(TRumpWriter(), "");  // empty file
  add(TRumpWriter().Record(0, {0x10211211u}), "RUMP data file format is not valid.");
  add(TRumpWriter().Record(16, {I(3), I(10)}), "The data compression method is not known.");
  add(TRumpWriter().Record(32, {I(1), I(10), I(2)}),
      "More than one spectrum per file is not possible.");
  // Counts without a data header before them.
  add(TRumpWriter().Record(19, {I(5)}), "File is corrupt.");
  add(TRumpWriter().Beam(2.0f, 150, 300.0f, 1, 1.0f), "Accelerator parameters are corrupt.");
  {
    TRumpWriter w;
    add(block(w).Beam(2.0f, 2, 4.0f, 1, 1.0f), "Unknown data compression method.");
  }
  {
    TRumpWriter w;
    add(block(w).Record(21, {I(1), I(2)}), "Unknown data compression method.");
  }
  {
    TRumpWriter w;
    add(block(w).Record(20, {I(7)}), "File is corrupt.");  // no byte for the second value
  }
  add(TRumpWriter().Record(258, {I(9), 0x4C543D31u}), "File is corrupt.");  // 9 characters in 4
  add(TRumpWriter().Record(259, {I(-1)}), "File is corrupt.");
  // The geometry record is too short here, as is the data header below, which lacks its number of
  // channels.
  add(TRumpWriter().Record(121, {I(1), R(5.0f)}), "File is corrupt.");
  add(TRumpWriter().Record(16, {I(1)}), "File is corrupt.");
  // Values that are not finite are refused, here in a calibration and further down among the
  // counts.
  add(TRumpWriter().Calibration(2.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f, 15.0f),
      "File is corrupt.");
  add(TRumpWriter().Record(272, {}), "File is corrupt.");
  {
    TRumpWriter w;
    add(block(w).Record(18, {R(std::numeric_limits<float>::infinity()), R(1.0f)}),
        "File is corrupt.");
  }
  // Length words outside 3..1027, a record cut short, a block without data.
  add(TRumpWriter().Word(I(2)).Word(I(1)), "");
  add(TRumpWriter().Word(I(1028)).Word(I(1)), "");
  {
    TRumpWriter w = Measurement();
    // Six bytes are one and a half words, so the file ends in the middle of a word.
    w.Bytes.resize(w.Bytes.size() - 6);
    add(w, "");
  }
  add(TRumpWriter().Record(16, {I(1), I(10)}), "");

  for (const auto& [bytes, detail] : cases) {
    SCOPED_TRACE(detail);
    // Many cases share the same detail; the file size tells them apart in a failure report.
    SCOPED_TRACE(bytes.size());
    EXPECT_TRUE(ReadBinary(bytes));
    const std::string message = MessageDlgX->GetLastMessage();
    // GetLastMessage joins title and text with a blank, which is why the same words appear twice.
    const std::string head = "Unable to read file Unable to read file \"" + Spectrum.Name + "\".";
    EXPECT_EQ(message, detail.empty() ? head : head + "\r\n" + detail);
  }
  EXPECT_TRUE(Presenter.Boxes().empty());
}

// Adds known values to the model before each test, so that a read that fails can be told from one
// that writes.
class RumpCombined : public RumpBinary {
 protected:
  void SetUp() override {
    RumpBinary::SetUp();
    Projectile.GetAtomData(1, true);
    Setup.E0 = 1234;
    Setup.NdO = 77;
    Setup.TReal = 5;
    Setup.TLive = 4;
  }
  bool Read(const std::string& Name) {
    Spectrum.Reset();
    Spectrum.Name = Name;
    bool error = false;
    ReadRUMP_RBSFile(Projectile, Setup, Spectrum, error);
    return error;
  }
  // A failed read must leave projectile and setup as SetUp made them, even if one attempt had
  // already understood part of the file.
  void ExpectModelUnchanged() {
    EXPECT_EQ(Projectile.Z, 1);
    EXPECT_EQ(Setup.E0, 1234);
    EXPECT_EQ(Setup.NdO, 77);
    EXPECT_EQ(Setup.TReal, 5);
  }
};

TEST_F(RumpCombined, BinaryReadReplacesProjectileAndWholeSetupQuietly) {
  // Record 99 makes the binary reader issue a message, yet no box may open, and messages must be
  // switched on again afterwards.
  EXPECT_FALSE(Read(File("m.rbs", Measurement({{99, {}}}).Bytes)));
  EXPECT_TRUE(MessageDlgX->ShowMessage);
  EXPECT_TRUE(Presenter.Boxes().empty());
  EXPECT_EQ(Projectile.Z, 2);
  EXPECT_EQ(Setup.E0, 2000);
  // Values the file does not hold come from a fresh setup.
  EXPECT_EQ(Setup.TReal, 0);
  EXPECT_EQ(Spectrum.HighChannel(), 511);
}

TEST_F(RumpCombined, FailedBinaryAttemptIsFollowedByTheASCIIAttempt) {
  // One below and one above the record lengths the binary reader accepts, so it gives up at the
  // first word. The text reader then has to pass over those four bytes and find the keywords
  // behind them.
  for (const std::uint32_t length : {2u, 1028u}) {
    SCOPED_TRACE(length);
    TRumpWriter w;
    w.Word(length);
    std::string text(w.Bytes.begin(), w.Bytes.end());
    text += "\r\nMEV 1.5\r\nSWALLOW\r\n4 5 6\r\n";
    EXPECT_FALSE(Read(File("a.rbs", text)));
    EXPECT_EQ(Setup.E0, 1500);
    EXPECT_EQ(Spectrum.HighChannel(), 2);
    EXPECT_EQ(Spectrum.Get_Data(0), 4);
    EXPECT_TRUE(Presenter.Boxes().empty());
  }
}

TEST_F(RumpCombined, ChannelsOfAFailedBinaryAttemptDoNotStay) {
  TRumpWriter w = Measurement();
  w.Record(0, {0});  // a bad identification after the block
  // The 512 counts have already been read when the bad record turns up, so they have to be cleared
  // before the file is given up.
  EXPECT_TRUE(Read(File("bad.rbs", w.Bytes)));
  EXPECT_EQ(Spectrum.HighChannel(), 0);
  EXPECT_EQ(Spectrum.Get_Data(0), 0);
  // No keyword in the ASCII attempt either: the model stays, and the file is
  // refused in one box that says why.
  ExpectModelUnchanged();
  ASSERT_EQ(Presenter.Boxes().size(), 1u);
  EXPECT_NE(Presenter.Boxes()[0].Text.find("The file is no RUMP RBS file"), std::string::npos)
      << Presenter.Boxes()[0].Text;
}

TEST_F(RumpCombined, FailureOfBothAttemptsShowsOnlyTheASCIIError) {
  // The letters "MEV " read as a length word are 0x4D455620, far above 1027, so the binary attempt
  // fails at once. The text attempt understands the energy before it meets the x, and 3000 must
  // still not reach the setup.
  EXPECT_TRUE(Read(File("bad.txt", "MEV 3\nSWALLOW\n1 2 x 4\n")));
  ExpectModelUnchanged();
  ASSERT_EQ(Presenter.Boxes().size(), 1u);
  EXPECT_EQ(Shown()[0], "Unable to read file Unable to read file \"" + Spectrum.Name + "\".");

  Presenter.Clear();
  EXPECT_TRUE(Read(Folder.Dir() + "missing.rbs"));
  ExpectModelUnchanged();
  ASSERT_EQ(Presenter.Boxes().size(), 1u);
  EXPECT_NE(Shown()[0].find("The file could not be opened."), std::string::npos);
}

TEST_F(RumpCombined, ASCIIBeamGeometryAndCharge) {
  EXPECT_FALSE(Read(Fixture("helium.rbs")));
  EXPECT_DOUBLE_EQ(Setup.E0, 2000);
  EXPECT_EQ(Projectile.Z, 2);
  EXPECT_EQ(Projectile.Name, "He");
  EXPECT_DOUBLE_EQ(Projectile.M, Table.IsotopeM(2, 4));
  EXPECT_NEAR(Setup.Alpha(), 5 * Deg, 1e-12);
  EXPECT_NEAR(Setup.Theta(), 165 * Deg, 1e-12);
  EXPECT_NEAR(Setup.Beta(), 20 * Deg, 1e-12);
  EXPECT_NEAR(Setup.NdO, (10e-6 / e) * 0.005 / 2, 1e-12 * Setup.NdO);
  EXPECT_DOUBLE_EQ(Setup.Calibration.Geta(), 2.5);
  EXPECT_DOUBLE_EQ(Setup.Calibration.Getb(), 30);
  EXPECT_DOUBLE_EQ(Setup.SSDEnergyResolution.GetFWHM(), 16);
  EXPECT_EQ(Setup.TReal, 0);  // no current
  // Counts 10 20 30 40, shifted by 2 and scaled by 1.5.
  EXPECT_EQ(Spectrum.HighChannel(), 5);
  EXPECT_EQ(Spectrum.Get_Data(1), 0);
  EXPECT_EQ(Spectrum.Get_Data(2), 15);
  EXPECT_EQ(Spectrum.Get_Data(5), 60);
  EXPECT_TRUE(Presenter.Boxes().empty());
}

TEST_F(RumpCombined, ASCIIKeywordCases) {
  struct Case {
    std::string Text;
    double E0, Alpha, Theta, Beta, TReal;
    int Z;
    double M;
  };
  const double h1 = Table.IsotopeAbundantM(1);
  const double he3 = Table.IsotopeM(2, 3);
  const double cornell = std::acos(std::cos(30 * Deg) * std::cos(20 * Deg)) / Deg;
  // In the first case 10 microcoulombs at 5 nA last 2000 s. An energy that is no number gives 0.
  // H+ takes the abundance-weighted mass, 3He+ that of the isotope. In the last case the element
  // is unknown and leaves the projectile unset, and IBM wins over Cornell: 10 + 20 = 30 degrees,
  // where Cornell would give about 22.3.
  const Case cases[] = {
      {"charge 10\ncurr 5\n", 0, 0, 180, 0, 2000, -1, 0},
      {"BEAM H+\nMEV abc\nGEOM Cornell\nTHETA 30\nPHI 20\n", 0, 30, 160, cornell, 0, 1, h1},
      {"BEAM 3He+\nMEV 1\nGEOM general\nTHETA -10\nPHI 20\nPSI 35\n", 1000, 10, 160, 35, 0, 2, he3},
      {"BEAM 12Xy++\nGEOM ibm cornell\nTHETA 10\nPHI 20\n", 0, 10, 160, 30, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // Two cases expect an unset projectile, so the helium of the case before must not remain.
    Projectile.Reset(false);
    EXPECT_FALSE(Read(File("k.rbs", c.Text)));
    EXPECT_DOUBLE_EQ(Setup.E0, c.E0);
    EXPECT_NEAR(Setup.Alpha() / Deg, c.Alpha, 1e-9);
    EXPECT_NEAR(Setup.Theta() / Deg, c.Theta, 1e-9);
    EXPECT_NEAR(Setup.Beta() / Deg, c.Beta, 1e-9);
    EXPECT_DOUBLE_EQ(Setup.TReal, c.TReal);
    // The text form gives one duration, derived from charge and current, and it serves as both
    // times.
    EXPECT_DOUBLE_EQ(Setup.TLive, c.TReal);
    EXPECT_EQ(Projectile.Z, c.Z);
    EXPECT_DOUBLE_EQ(Projectile.M, c.M);
  }
}

TEST_F(RumpCombined, ASCIICountsBeyond8192AreDroppedWithAWarning) {
  std::string text = "SWALLOW\n";
  // Each count equals its channel number, so a slip by one channel would show at the last channel
  // kept.
  for (int c = 0; c < 9000; ++c) text += std::to_string(c) + (c % 10 == 9 ? "\n" : " ");
  EXPECT_FALSE(Read(File("long.rbs", text)));
  EXPECT_EQ(Spectrum.HighChannel(), 8191);
  EXPECT_EQ(Spectrum.Get_Data(8191), 8191);
  ASSERT_EQ(Presenter.Boxes().size(), 1u);
  EXPECT_NE(Shown()[0].find("Points > 8192 are ignored."), std::string::npos);

  // Exactly 8192 counts are no warning.
  Presenter.Clear();
  text = "SWALLOW\n";
  for (int c = 0; c < 8192; ++c) text += "1\n";
  EXPECT_FALSE(Read(File("full.rbs", text)));
  EXPECT_EQ(Spectrum.HighChannel(), 8191);
  EXPECT_TRUE(Presenter.Boxes().empty());
}

TEST_F(RumpCombined, SpectrumOnlyReadTakesTheTimes) {
  TRumpWriter w = Measurement();
  w.Text(258, "LT=90 CT=100");
  Spectrum.Name = File("t.rbs", w.Bytes);
  // Starts as true to show that a good read clears the flag itself.
  bool error = true;
  ReadRUMP_Spectrum(Spectrum, Setup.TReal, Setup.TLive, error);
  EXPECT_FALSE(error);
  EXPECT_EQ(Spectrum.HighChannel(), 511);
  EXPECT_EQ(Setup.TReal, 100);
  EXPECT_EQ(Setup.TLive, 90);
  // The file holds a 2 MeV helium beam, but this entry point hands over counts and times and
  // leaves beam energy and projectile alone.
  EXPECT_EQ(Setup.E0, 1234);
  EXPECT_EQ(Projectile.Z, 1);

  // A failed read leaves the times.
  Spectrum.Name = Folder.Dir() + "missing.rbs";
  ReadRUMP_Spectrum(Spectrum, Setup.TReal, Setup.TLive, error);
  EXPECT_TRUE(error);
  EXPECT_EQ(Setup.TReal, 100);
  EXPECT_EQ(Setup.TLive, 90);
}

}  // namespace
