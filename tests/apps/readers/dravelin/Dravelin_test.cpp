// Dravelin's export over the scripted back end: the block requests, the
// results and messages of every failing step, and the refused files.
#include "apps/readers/dravelin/Dravelin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "apps/readers/cam/ScriptedCAMBackend.h"
#include "apps/readers/dravelin/DravelinReader.h"

namespace {

constexpr std::int32_t kUnwritten = -12345;

class DravelinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dravelin::SetBackendFactory([this] {
      auto b = std::make_unique<TScriptedCAMBackend>(Script);
      Last = b.get();
      // The backend outlives the call only in the record it leaves here.
      return std::unique_ptr<TCAMBackend>(new TRecording(std::move(b), Calls));
    });
  }
  void TearDown() override { dravelin::SetBackendFactory({}); }

  // Forwards to a scripted back end and keeps its calls after the reading.
  class TRecording : public TCAMBackend {
   public:
    TRecording(std::unique_ptr<TScriptedCAMBackend> b, std::vector<std::string>& calls)
        : B(std::move(b)), Out(calls) {}
    ~TRecording() override { Out = B->Calls; }
    int Bind(const std::string& a, const std::string& b) override { return B->Bind(a, b); }
    void Release() override { B->Release(); }
    std::int16_t CreateDescriptor(std::uint32_t& h) override { return B->CreateDescriptor(h); }
    std::int16_t Open(std::uint32_t h, const std::string& f) override { return B->Open(h, f); }
    std::int16_t GetParam(std::uint32_t h, std::uint32_t c, void* p, std::uint16_t s) override {
      return B->GetParam(h, c, p, s);
    }
    std::int16_t PutParam(std::uint32_t h, std::uint32_t c, const void* p,
                          std::uint16_t s) override {
      return B->PutParam(h, c, p, s);
    }
    std::int16_t GetSpectrum(std::uint32_t h, std::uint32_t f, std::uint32_t n, bool fl,
                             void* p) override {
      return B->GetSpectrum(h, f, n, fl, p);
    }
    std::int16_t CloseDataSource(std::uint32_t h) override { return B->CloseDataSource(h); }
    std::int16_t LastStatusCode(std::uint32_t h, std::uint32_t& c) override {
      return B->LastStatusCode(h, c);
    }
    std::int16_t DeleteDescriptor(std::uint32_t h) override { return B->DeleteDescriptor(h); }

   private:
    std::unique_ptr<TScriptedCAMBackend> B;
    std::vector<std::string>& Out;
  };

  void Channels(std::int32_t n) {
    Script.SetLong(CAM_L_CHANNELS, n);
    Script.Counts.resize(static_cast<std::size_t>(std::max(n, 0)));
    for (std::size_t k = 0; k < Script.Counts.size(); ++k)
      Script.Counts[k] = static_cast<std::uint32_t>(k % 977);
  }
  // Reads through the export; the printed text into Printed.
  std::int32_t Read(std::int64_t capacity = -1) {
    Spectrum.assign(70000, -1.0);
    Number = kUnwritten;
    ::testing::internal::CaptureStdout();
    const std::int32_t r = capacity < 0 ? CAMReadData("run.cnf", &Number, Spectrum.data())
                                        : CAMReadDataEx("run.cnf", &Number, Spectrum.data(),
                                                        static_cast<std::int32_t>(capacity));
    Printed = ::testing::internal::GetCapturedStdout();
    return r;
  }
  std::vector<std::string> Requests() const {
    std::vector<std::string> r;
    for (const std::string& c : Calls)
      if (c.rfind("GetSpectrum", 0) == 0) r.push_back(c);
    return r;
  }
  bool Called(const std::string& call) const {
    return std::find(Calls.begin(), Calls.end(), call) != Calls.end();
  }

  TScriptedCAMBackend Script;
  TScriptedCAMBackend* Last = nullptr;
  std::vector<std::string> Calls;
  std::vector<double> Spectrum;
  std::int32_t Number = kUnwritten;
  std::string Printed;
};

TEST_F(DravelinTest, BlocksOfFourThousandAsFloats) {
  const struct {
    std::int32_t Channels;
    std::vector<std::string> Requests;
  } cases[] = {
      {8192,
       {"GetSpectrum 1 4000 float", "GetSpectrum 4001 4000 float", "GetSpectrum 8001 192 float"}},
      {4000, {"GetSpectrum 1 4000 float"}},
      {4001, {"GetSpectrum 1 4000 float", "GetSpectrum 4001 1 float"}},
      {0, {}},
      {32767, {}},  // nine blocks, checked by count below
  };
  for (const auto& c : cases) {
    Channels(c.Channels);
    EXPECT_EQ(Read(), 0) << c.Channels;
    EXPECT_EQ(Printed, "");
    EXPECT_EQ(Number, c.Channels);
    if (c.Channels == 32767) {
      EXPECT_EQ(Requests().size(), 9u);
      EXPECT_EQ(Requests().back(), "GetSpectrum 32001 767 float");
    } else {
      EXPECT_EQ(Requests(), c.Requests) << c.Channels;
    }
    for (std::int32_t k = 0; k < c.Channels; ++k)
      ASSERT_EQ(Spectrum[k], static_cast<double>(k % 977)) << k;
    EXPECT_EQ(Spectrum[c.Channels], -1.0);  // nothing beyond the channels
    EXPECT_TRUE(Called("CloseDataSource"));
    EXPECT_TRUE(Called("DeleteDescriptor"));
  }
  // A count arrives as the float widened.
  Channels(1);
  Script.Counts = {12};
  EXPECT_EQ(Read(), 0);
  EXPECT_EQ(Spectrum[0], 12.0);
}

TEST_F(DravelinTest, FailingSteps) {
  // A missing file (status 2 of the script): nothing read, closed and deleted.
  Channels(100);
  Script.OpenStatus = 2;
  EXPECT_EQ(Read(), 2);
  EXPECT_EQ(Printed, "Error opening data file 500002");
  EXPECT_FALSE(Called("GetParam 0x20000007 4"));
  EXPECT_TRUE(Requests().empty());
  EXPECT_TRUE(Called("CloseDataSource"));
  EXPECT_TRUE(Called("DeleteDescriptor"));
  EXPECT_EQ(Number, kUnwritten);
  EXPECT_EQ(dravelin::ulSadStat.load(), 0x500002u);

  // Status -1 asks the status query for the code.
  Script.OpenStatus = -1;
  Script.OpenCode = 0x1234;
  EXPECT_EQ(Read(), 2);
  EXPECT_EQ(Printed, "Error opening data file 1234");
  Script.StatusQueryStatus = -7;
  EXPECT_EQ(Read(), 2);
  EXPECT_EQ(Printed, "Error opening data file 50fff9");
  Script.StatusQueryStatus = 0;
  Script.OpenStatus = 0;

  // No descriptor: nothing else is called, the count not written.
  Script.DescriptorStatus = 3;
  EXPECT_EQ(Read(), 1);
  EXPECT_EQ(Printed, "Error creating a VDM connection: 3");
  EXPECT_EQ(Calls, (std::vector<std::string>{"Bind  sad.dll", "CreateDescriptor"}));
  EXPECT_EQ(Number, kUnwritten);
  Script.DescriptorStatus = 0;

  // The channel count not read.
  Script.Failures = {{CAM_L_CHANNELS, {5, 0}}};
  EXPECT_EQ(Read(), 3);
  EXPECT_EQ(Printed, "Error reading channel number: 500005");
  EXPECT_EQ(Number, kUnwritten);
  Script.Failures.clear();

  // A failed block keeps the earlier ones; a later close failure does not
  // change the result.
  Channels(8192);
  Script.FailingSpectrumRequests = {2};
  Script.SpectrumFailure = {9, 0};
  Script.CloseStatus = 1;
  EXPECT_EQ(Read(), 4);
  EXPECT_EQ(Printed, "Error reading spectrum 500009");
  EXPECT_EQ(Spectrum[3999], static_cast<double>(3999 % 977));
  EXPECT_EQ(Spectrum[4000], -1.0);
  EXPECT_EQ(Number, 8192);
  Script.FailingSpectrumRequests.clear();

  // Close and delete failures alone.
  EXPECT_EQ(Read(), 5);
  EXPECT_EQ(Printed, "");
  Script.CloseStatus = 0;
  Script.DeleteStatus = 2;
  EXPECT_EQ(Read(), 6);
}

TEST_F(DravelinTest, FilesTooLargeAreRefused) {
  // The 16-bit reading cannot take more than 32767 channels.
  Channels(32768);
  EXPECT_EQ(Read(), 3);
  EXPECT_EQ(Printed, "Error reading channel number: 507fff");
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(Number, kUnwritten);
  EXPECT_EQ(Spectrum[0], -1.0);
  EXPECT_TRUE(Called("CloseDataSource"));

  // An array too small for the file: nothing read, the count told.
  Channels(1000);
  EXPECT_EQ(Read(999), 7);
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(Number, 1000);
  EXPECT_EQ(Spectrum[0], -1.0);
  EXPECT_EQ(Read(1000), 0);
  EXPECT_EQ(Spectrum[999], static_cast<double>(999 % 977));
}

}  // namespace
