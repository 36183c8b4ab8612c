// The program drevolta as automation server, started by its clients through
// "Drevolta.App" and "Drevolta.DepthResolutions", with the real main program
// behind it: opening files, the final depth resolutions node by node of a
// target whose gold layer is split in two, one process for every client,
// and the client mark.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/automation/ZorvikServerFixture.h"

namespace zorvik::test {
namespace {

namespace fs = std::filesystem;

// The example with its gold layer of 590 split into 300 and 290.
std::string SplitGoldLayer(const std::string& Example) {
  std::ifstream in(Example);
  std::stringstream s;
  s << in.rdbuf();
  std::string xml = s.str();
  const std::size_t begin = xml.find("<layer>");
  const std::size_t end = xml.find("</layer>", begin) + std::string("</layer>").size();
  std::string gold = xml.substr(begin, end - begin);
  const std::string thickness = " 5.90000000000000E+0002";
  const auto with = [&gold, &thickness](const char* t) {
    std::string g = gold;
    g.replace(g.find(thickness), thickness.size(), t);
    return g;
  };
  xml.replace(begin, end - begin,
              with(" 3.00000000000000E+0002") + "\n" + with(" 2.90000000000000E+0002"));
  const std::string two = "<nlayers>2</nlayers>";
  xml.replace(xml.find(two), two.size(), "<nlayers>3</nlayers>");
  return xml;
}

class DrevoltaServer : public TZorvikServerTest {
 protected:
  void SetUp() override {
    TZorvikServerTest::SetUp();
    ASSERT_EQ(RunServerProgram(DREVOLTA_PROGRAM, {"-RegServerPerUser"}), 0);
    fs::copy_file(ZORVIK_EXAMPLE, File);
    std::ofstream(Split) << SplitGoldLayer(ZORVIK_EXAMPLE);
  }
  std::string File = FWork.Dir() + "AuOnSi.xzvk";
  std::string Split = FWork.Dir() + "AuSplitOnSi.xzvk";
};

TEST_F(DrevoltaServer, OpenCountAndTheClientMark) {
  pa::TAutoObject app = Create("Drevolta.App");
  pa::TAutoObject res = Create("Drevolta.DepthResolutions");
  ASSERT_FALSE(app.Empty());
  ASSERT_FALSE(res.Empty());
  EXPECT_EQ(Endpoint(app), Endpoint(res)) << "one process serves both classes";
  EXPECT_EQ(Get(app, "OLEUser").AsString(), "");
  EXPECT_EQ(Call(res, "Count").AsInteger(), 0);
  EXPECT_FALSE(Call(app, "Open", {pa::TVariant(FWork.Dir() + "missing.xzvk")}).AsBool());
  EXPECT_EQ(Call(res, "Count").AsInteger(), 0);
  EXPECT_TRUE(Call(app, "Open", {pa::TVariant(File)}).AsBool());
  EXPECT_EQ(Get(app, "FileName").AsString(), File);
  EXPECT_GE(Call(res, "Count").AsInteger(), 2);

  // A second client reaches the same process and window.
  pa::TAutoObject second = Create("Drevolta.App");
  EXPECT_EQ(Endpoint(second), Endpoint(app));
  EXPECT_EQ(Get(second, "FileName").AsString(), File);
  Put(second, "OLEUser", {pa::TVariant(std::string("Analysis"))});
  EXPECT_EQ(Get(app, "OLEUser").AsString(), "Analysis");
  for (const char* m :
       {"Show", "Maximize", "Restore", "Minimize", "BringToFront", "BringToRear", "Hide"})
    Call(app, m);
}

TEST_F(DrevoltaServer, NodesOfTheSplitGoldLayer) {
  pa::TAutoObject app = Create("Drevolta.App");
  pa::TAutoObject res = Create("Drevolta.DepthResolutions");
  ASSERT_TRUE(Call(app, "Open", {pa::TVariant(Split)}).AsBool());
  const int count = static_cast<int>(Call(res, "Count").AsInteger());
  ASSERT_GE(count, 2);
  int gold = 0;
  for (int k = 1; k <= count; ++k) {
    const std::string title = Call(res, "Title", {pa::TVariant(std::int32_t{k})}).AsString();
    EXPECT_NE(title.find("Final depth resolution [1E15 at./cm2]"), std::string::npos) << title;
    const std::string reaction = Call(res, "Reaction", {pa::TVariant(std::int32_t{k})}).AsString();
    EXPECT_EQ(title.substr(0, title.find(" : ")), reaction);
    if (reaction.find("Au") != std::string::npos) gold = k;
  }
  ASSERT_GT(gold, 0);
  const pa::TVariant k(std::int32_t{gold});
  const int n = static_cast<int>(Call(res, "NodeCount", {k}).AsInteger());
  ASSERT_GT(n, 4);
  std::vector<double> x, y;
  int breaks = 0;
  for (int i = 1; i <= n; ++i) {
    const pa::TVariant node(std::int32_t{i});
    x.push_back(Call(res, "NodeDepth", {k, node}).AsDouble());
    y.push_back(Call(res, "NodeResolution", {k, node}).AsDouble());
    const pa::TVariant b = Call(res, "NodeBreak", {k, node});
    EXPECT_EQ(b.Type(), pa::TVarType::Bool);
    if (b.AsBool()) {
      ++breaks;
      EXPECT_NEAR(x.back(), 300, 1e-6) << "the last point of the upper gold layer";
    }
  }
  EXPECT_EQ(breaks, 1);
  EXPECT_NEAR(x.back(), 590, 1e-6);
  // The resolution between two nodes of the upper layer is their interpolation.
  std::size_t i = 1;
  while (i + 1 < x.size() && x[i] < 150) ++i;
  const double depth = (x[i - 1] + x[i]) / 2;
  EXPECT_NEAR(Call(res, "Resolution", {k, pa::TVariant(depth)}).AsDouble(), (y[i - 1] + y[i]) / 2,
              1e-9 * y[i]);
  // Beyond the columns: empty text and zeros.
  const pa::TVariant beyond(std::int32_t{count + 1});
  const pa::TVariant one(std::int32_t{1});
  EXPECT_EQ(Call(res, "Title", {beyond}).AsString(), "");
  EXPECT_EQ(Call(res, "Reaction", {beyond}).AsString(), "");
  EXPECT_EQ(Call(res, "Resolution", {beyond, pa::TVariant(100.0)}).AsDouble(), 0);
  EXPECT_EQ(Call(res, "NodeCount", {beyond}).AsInteger(), 0);
  EXPECT_EQ(Call(res, "NodeDepth", {beyond, one}).AsDouble(), 0);
  EXPECT_EQ(Call(res, "NodeResolution", {k, pa::TVariant(std::int32_t{n + 1})}).AsDouble(), 0);
  EXPECT_FALSE(Call(res, "NodeBreak", {beyond, one}).AsBool());
}

// While a file opens and calculates, a second client's gets are answered,
// its calls wait for the end of the run (no second run starts inside it).
TEST_F(DrevoltaServer, CallsWaitWhileARunIsUnderWay) {
  pa::TAutoObject app = Create("Drevolta.App");
  pa::TAutoObject res = Create("Drevolta.DepthResolutions");
  ASSERT_TRUE(Call(app, "Open", {pa::TVariant(File)}).AsBool());
  const std::int64_t count = Call(res, "Count").AsInteger();
  ASSERT_GT(count, 0);
  const std::string second = FWork.Dir() + "Second.xzvk";
  fs::copy_file(ZORVIK_EXAMPLE, second);

  TRawConnection a(Endpoint(app)), b(Endpoint(app));
  // Each object answers only requests that carry its key.
  const std::int64_t appA = a.CreateObject("Drevolta.App");
  const std::string keyAppA = a.Key();
  const std::int64_t appB = b.CreateObject("Drevolta.App");
  const std::string keyAppB = b.Key();
  const std::int64_t resB = b.CreateObject("Drevolta.DepthResolutions");
  const std::string keyResB = b.Key();
  ASSERT_GT(appA * appB * resB, 0);
  const auto request = [](const char* id, std::int64_t object, const std::string& key,
                          const char* member, const char* kind, nlohmann::json args) {
    return nlohmann::json{{"id", id},         {"object", object}, {"key", key},
                          {"member", member}, {"kind", kind},     {"args", std::move(args)}}
               .dump() +
           "\n";
  };
  ASSERT_TRUE(a.Send(request("open", appA, keyAppA, "Open", "call", {second})));
  // The open is under way once the window names the new file (its results
  // are freed then, the new ones not yet made).
  bool underWay = false;
  for (int i = 0; i < 200 && !underWay; ++i) {
    ASSERT_TRUE(b.Send(request("name", appB, keyAppB, "FileName", "get", nlohmann::json::array())));
    const nlohmann::json r = b.Receive();
    ASSERT_TRUE(r.is_object() && r.contains("result")) << r.dump();
    underWay = r["result"] == second;
  }
  ASSERT_TRUE(underWay);
  ASSERT_TRUE(b.Send(request("count", resB, keyResB, "Count", "call", nlohmann::json::array())));
  const nlohmann::json opened = a.Receive(300000);
  ASSERT_TRUE(opened.is_object() && opened.contains("result")) << opened.dump();
  EXPECT_EQ(opened["result"], true);
  const nlohmann::json counted = b.Receive(300000);
  ASSERT_TRUE(counted.is_object() && counted.contains("result")) << counted.dump();
  EXPECT_EQ(counted["result"], count) << "the count of the finished run, not of one half made";
}

}  // namespace
}  // namespace zorvik::test
