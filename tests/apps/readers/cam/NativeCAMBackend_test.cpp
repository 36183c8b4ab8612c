// Our reader of CAM files on files written by the test generator, and on
// files that are no CAM files or are damaged.
#include "apps/readers/cam/NativeCAMBackend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apps/readers/cam/BrisoltForm.h"
#include "apps/readers/cam/CAMImage.h"
#include "core/MessageDlgX.h"
#include "tests/apps/readers/CAMTestFile.h"

namespace {

namespace fs = std::filesystem;
using zorvik::test::TCAMTestSpectrum;

// Runs the native back end against generated CAM files in a folder that lasts for one test. A test
// builds the bytes, Write stores them, Open binds the back end and makes a descriptor, and Code
// and Double then query that same Handle. GoogleTest builds a new fixture for each test, so the
// back end starts unbound and no bytes or put values pass between tests. The tests at the end of
// the class check refused files, size and range limits and unbound calls; the time decoding is
// tested without the fixture.
class NativeCAMTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep test programs running at the same time out of each other's
    // folders.
    Folder = fs::temp_directory_path() /
             ("cam-native-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(Folder);
  }
  void TearDown() override { fs::remove_all(Folder); }

  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = (Folder / name).string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a caller can open the path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // Opens the file on a new descriptor; the status of the open.
  std::int16_t Open(const std::string& path) {
    Backend.Bind("", "");
    // Handle is overwritten here, so Code and Double speak of the latest open, not of an earlier
    // one.
    Backend.CreateDescriptor(Handle);
    return Backend.Open(Handle, path);
  }
  // The status query itself must return 0 even when the call it reports on failed. It gives the
  // code of the last call, so it has to be asked before another back end call replaces it.
  std::uint32_t Code() {
    std::uint32_t code = 99;
    EXPECT_EQ(Backend.LastStatusCode(Handle, code), 0);
    return code;
  }
  double Double(std::uint32_t code) {
    double v = -1;
    EXPECT_EQ(Backend.GetParam(Handle, code, &v, sizeof v), 0) << std::hex << code;
    return v;
  }

  fs::path Folder;
  TNativeCAMBackend Backend;
  std::uint32_t Handle = 0;
};

// The times have fractions of .25 and .5, which binary doubles hold exactly, so the tests can
// compare them without a tolerance.
TCAMTestSpectrum Spectrum(std::size_t channels) {
  TCAMTestSpectrum s;
  s.Counts = zorvik::test::PatternCounts(channels);
  s.Counts[0] = 0xFFFFFFFFu;  // the full 32 bits
  s.LiveTime = 3540.25;
  s.RealTime = 3600.5;
  s.StartTicks = zorvik::test::CAMTicks(zorvik::test::kMjd2000);
  return s;
}

TEST_F(NativeCAMTest, ReadsWhatTheFileHolds) {
  for (std::size_t channels : {1024u, 16384u}) {
    const TCAMTestSpectrum s = Spectrum(channels);
    ASSERT_EQ(Open(Write("s.cnf", zorvik::test::MakeCAMFile(s))), 0) << Code();
    std::int32_t c = 0;
    ASSERT_EQ(Backend.GetParam(Handle, CAM_L_CHANNELS, &c, 4), 0);
    EXPECT_EQ(c, static_cast<std::int32_t>(channels));
    EXPECT_DOUBLE_EQ(Double(CAMRealTime), 3600.5);
    EXPECT_DOUBLE_EQ(Double(CAMLiveTime), 3540.25);
    // Start times are seconds counted from day 0 of the Modified Julian Date: 51544 days of 86400
    // s give 4453401600 for the start of 2000.
    EXPECT_DOUBLE_EQ(Double(CAMStartTime), 51544.0 * 86400.0);

    std::vector<std::uint32_t> counts;
    std::vector<std::uint32_t> block(CAMMaxBlockChannels);
    for (std::uint32_t f = 1; f <= channels; f += CAMMaxBlockChannels) {
      // Channels count from 1 and f itself belongs to the block, hence the + 1: with f on the last
      // channel one channel is left, not none.
      const std::uint32_t m = std::min<std::uint32_t>(CAMMaxBlockChannels, channels - f + 1);
      ASSERT_EQ(Backend.GetSpectrum(Handle, f, m, false, block.data()), 0);
      counts.insert(counts.end(), block.begin(), block.begin() + m);
    }
    EXPECT_EQ(counts, s.Counts);
    // As floats, for callers that want them.
    std::vector<float> floats(CAMMaxBlockChannels);
    // Channels 2 to 4 are asked for, which are Counts[1] to Counts[3] in the zero-based vector.
    ASSERT_EQ(Backend.GetSpectrum(Handle, 2, 3, true, floats.data()), 0);
    EXPECT_EQ(floats[0], static_cast<float>(s.Counts[1]));
    EXPECT_EQ(floats[2], static_cast<float>(s.Counts[3]));
    Backend.DeleteDescriptor(Handle);
  }
}

TEST_F(NativeCAMTest, DataSourceGivesEveryChannelWithoutGain) {
  MessageDlgXInitialization();
  TBrisoltForm form(Backend);
  form.FormCreate();
  const TCAMTestSpectrum s = Spectrum(16384);
  ASSERT_TRUE(form.OpenFileDataSource(Write("s.cnf", zorvik::test::MakeCAMFile(s))))
      << form.LastError;
  TBrisoltForm::TSpectrum counts;
  EXPECT_TRUE(form.GetSpectrum(counts)) << form.LastError;
  // The form keeps channel i at index i, so 16384 channels need 16385 places and place 0 stays
  // zero.
  ASSERT_EQ(counts.size(), 16385u);
  EXPECT_EQ(counts[0], 0u);
  EXPECT_TRUE(std::equal(s.Counts.begin(), s.Counts.end(), counts.begin() + 1));
  EXPECT_TRUE(form.CloseFileDataSource());
  MessageDlgXFinalization();
}

TEST_F(NativeCAMTest, AnalyserTypeIsTextCutAndPadded) {
  TCAMTestSpectrum s = Spectrum(16);
  s.McaType = "DSP-2000 analyser";
  ASSERT_EQ(Open(Write("s.cnf", zorvik::test::MakeCAMFile(s))), 0);
  char small[10];
  // The fill of 'x' shows what GetParam really wrote: the text has 17 characters, so 10 places are
  // filled without a terminating zero, while 32 places must end in 15 zeros.
  std::memset(small, 'x', sizeof small);
  ASSERT_EQ(Backend.GetParam(Handle, CAM_T_MCATYPE, small, sizeof small), 0);
  EXPECT_EQ(std::string(small, 10), "DSP-2000 a");
  char big[32];
  std::memset(big, 'x', sizeof big);
  ASSERT_EQ(Backend.GetParam(Handle, CAM_T_MCATYPE, big, sizeof big), 0);
  EXPECT_EQ(std::string(big), "DSP-2000 analyser");
  EXPECT_EQ(std::string(big + 17, 15), std::string(15, '\0'));
}

TEST_F(NativeCAMTest, FilesThatAreNoGoodCAMFiles) {
  const std::vector<std::uint8_t> good = zorvik::test::MakeCAMFile(Spectrum(1024));
  std::vector<std::uint8_t> other;
  {
    std::ifstream in(std::string(ZORVIK_FIXTURES_DIR) + "/spectra/iaea_1024.spe", std::ios::binary);
    other.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_FALSE(other.empty());
  std::vector<std::uint8_t> wrongBlock = good;
  wrongBlock[0x800] = 0x07;  // the directory points at no acquisition block
  std::vector<std::uint8_t> farBlock = good;
  // The offset is little-endian, so 0x7F in its third byte alone puts the block at 0x7F0000 or
  // later, over 8 million bytes into a far smaller file.
  farBlock[0x70 + 0x30 + 0x0A + 2] = 0x7F;  // the spectrum block beyond the end
  std::vector<std::uint8_t> tooMany = good;
  // The three low bytes become 00 04 01, which is 4 * 256 + 65536 = 66560. The file holds only
  // 1024 counts, yet ChannelRange is expected, so the limit on channels must be tested before the
  // length of the data.
  tooMany[0x830 + 0x89 + 2] = 0x01;  // 65536 + 1024 channels
  tooMany[0x830 + 0x89] = 0x00;
  tooMany[0x830 + 0x89 + 1] = 0x04;

  const struct {
    const char* Name;
    std::vector<std::uint8_t> Bytes;
    TCAMStatus Status;
  } cases[] = {
      {"empty", {}, TCAMStatus::NotCAMFile},
      {"other format", other, TCAMStatus::NotCAMFile},
      {"short header", std::vector<std::uint8_t>(good.begin(), good.begin() + 0x90),
       TCAMStatus::NotCAMFile},
      {"cut in the counts", std::vector<std::uint8_t>(good.begin(), good.end() - 5),
       TCAMStatus::DamagedBlock},
      {"cut in the parameters", std::vector<std::uint8_t>(good.begin(), good.begin() + 0x900),
       TCAMStatus::DamagedBlock},
      {"wrong block", wrongBlock, TCAMStatus::DamagedBlock},
      {"block beyond the end", farBlock, TCAMStatus::DamagedBlock},
      {"too many channels", tooMany, TCAMStatus::ChannelRange},
  };
  for (const auto& c : cases) {
    // Every case reuses one name; opening the stream for writing truncates the old file, so no
    // bytes of a longer case remain.
    EXPECT_EQ(Open(Write("bad.cnf", c.Bytes)), -1) << c.Name;
    EXPECT_EQ(Code(), CAMCode(c.Status)) << c.Name;
    std::int32_t n = 0;
    // A refused file leaves the descriptor without a source, and this failing call replaces the
    // status of the open, which is why that was checked first.
    EXPECT_EQ(Backend.GetParam(Handle, CAM_L_CHANNELS, &n, 4), -1) << c.Name;
    EXPECT_EQ(Code(), CAMCode(TCAMStatus::NoSource));
  }
  EXPECT_EQ(Open((Folder / "missing.cnf").string()), -1);
  EXPECT_EQ(Code(), CAMCode(TCAMStatus::FileMissing));
  EXPECT_EQ(Open(Folder.string()), -1);
  EXPECT_EQ(Code(), CAMCode(TCAMStatus::FileMissing));
}

TEST_F(NativeCAMTest, CodesSizesAndChannelRanges) {
  const std::string path = Write("s.cnf", zorvik::test::MakeCAMFile(Spectrum(1024)));
  // Made a second time rather than read from disk, so the comparison below relies on the generator
  // giving equal bytes for equal input.
  const std::vector<std::uint8_t> before = zorvik::test::MakeCAMFile(Spectrum(1024));
  ASSERT_EQ(Open(path), 0);
  std::uint8_t buffer[16];
  std::memset(buffer, 0xAB, sizeof buffer);
  const struct {
    std::uint32_t Code;
    std::uint16_t Size;
    TCAMStatus Status;
  } cases[] = {
      {CAM_L_CNVGAIN, 4, TCAMStatus::UnknownCode},
      {CAM_T_MCATYPE, 10, TCAMStatus::UnknownCode},  // not recorded in this file
      {0x20000185, 4, TCAMStatus::UnknownCode},
      {CAM_L_CHANNELS, 2, TCAMStatus::SizeMismatch},
      {CAM_L_CHANNELS, 8, TCAMStatus::SizeMismatch},
      {CAMRealTime, 4, TCAMStatus::SizeMismatch},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Backend.GetParam(Handle, c.Code, buffer, c.Size), -1) << std::hex << c.Code;
    EXPECT_EQ(Code(), CAMCode(c.Status)) << std::hex << c.Code << " " << c.Size;
    EXPECT_EQ(buffer[0], 0xAB);  // nothing written
  }
  std::vector<std::uint32_t> block(CAMMaxBlockChannels);
  // The file ends at channel 1024: 0 lies before the first channel, 1020 with 6 channels would end
  // at 1025, and 1025 starts one past the end.
  for (auto [first, count] : {std::pair{0u, 1u}, {1020u, 6u}, {1u, 4001u}, {1025u, 1u}}) {
    EXPECT_EQ(Backend.GetSpectrum(Handle, first, count, false, block.data()), -1) << first;
    EXPECT_EQ(Code(), CAMCode(TCAMStatus::ChannelRange));
  }
  // An empty request just past the end is valid, as it touches no channel.
  EXPECT_EQ(Backend.GetSpectrum(Handle, 1025, 0, false, block.data()), 0);

  // A value put is read back, for this source only; the file stays as it was.
  const double real = 12.5;
  EXPECT_EQ(Backend.PutParam(Handle, CAMRealTime, &real, 8), 0);
  EXPECT_DOUBLE_EQ(Double(CAMRealTime), 12.5);
  EXPECT_EQ(Backend.PutParam(Handle, CAMRealTime, &real, 4), -1);
  EXPECT_EQ(Code(), CAMCode(TCAMStatus::SizeMismatch));
  const std::int16_t own = -7;
  // A code the file does not know can still be put, and then takes its size from the put; a known
  // one such as CAMRealTime keeps its 8 bytes.
  EXPECT_EQ(Backend.PutParam(Handle, 0x20000777, &own, 2), 0);
  std::int16_t back = 0;
  EXPECT_EQ(Backend.GetParam(Handle, 0x20000777, &back, 2), 0);
  EXPECT_EQ(back, -7);
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()),
            before);
  // Opening again gives a new descriptor that reads from the file, so 12.5 gives way to 3600.5 and
  // the added code is unknown again.
  ASSERT_EQ(Open(path), 0);
  EXPECT_DOUBLE_EQ(Double(CAMRealTime), 3600.5);
  EXPECT_EQ(Backend.GetParam(Handle, 0x20000777, &back, 2), -1);
}

TEST_F(NativeCAMTest, UnboundCallsRaise) {
  std::uint32_t h = 0;
  // Calls outside Bind and Release throw instead of returning -1, since no status can be asked for
  // then.
  EXPECT_THROW(Backend.CreateDescriptor(h), ECAMCallFailed);
  Backend.Bind("", "");
  ASSERT_EQ(Backend.CreateDescriptor(h), 0);
  Backend.Release();
  std::int32_t n = 0;
  EXPECT_THROW(Backend.GetParam(h, CAM_L_CHANNELS, &n, 4), ECAMCallFailed);
  EXPECT_THROW(Backend.DeleteDescriptor(h), ECAMCallFailed);
}

TEST(CAMTimes, DurationAndDateFields) {
  auto field = [](std::uint64_t v) {
    std::vector<std::uint8_t> f(8);
    // Lowest byte first, the order in which the file stores its 64-bit times.
    for (int i = 0; i < 8; ++i) f[i] = (v >> (8 * i)) & 0xFF;
    return f;
  };
  // Negated tick counts, a positive count read as its size, and years.
  EXPECT_DOUBLE_EQ(CAMDurationSeconds(field(static_cast<std::uint64_t>(-36000000000ll)).data()),
                   3600.0);
  // One tick is 100 ns, so 15000000 ticks are 1.5 s.
  EXPECT_DOUBLE_EQ(CAMDurationSeconds(field(15000000).data()), 1.5);
  EXPECT_DOUBLE_EQ(CAMDurationSeconds(field(0).data()), 0.0);
  std::vector<std::uint8_t> years = field(3);
  // A top byte of 0x80 changes the unit from ticks to years of 365.25 days, 31557600 s each. The
  // sign bit alone does not decide it, because the negated tick count above has 0xFF there.
  years[7] = 0x80;
  EXPECT_DOUBLE_EQ(CAMDurationSeconds(years.data()), 3 * 31557600.0);
  // Byte 4 scales the years: with 1 the same 3 means 3 million years.
  years[4] = 0x01;
  EXPECT_DOUBLE_EQ(CAMDurationSeconds(years.data()), 3e6 * 31557600.0);
  EXPECT_DOUBLE_EQ(CAMDateTimeSeconds(field(zorvik::test::CAMTicks(51544, 12, 30, 15)).data()),
                   51544.0 * 86400 + 12 * 3600 + 30 * 60 + 15);
}

}  // namespace
