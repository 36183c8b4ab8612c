// What a same-user program may send costs a server nothing but its own
// connection: lines beyond the limits of nesting, values and length are
// refused by name, objects need their key, connections and queued replies
// are bounded, and every other client goes on being served.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "platform/automation/Server.h"
#include "tests/automation/AutomationFixture.h"

namespace zorvik::test {
namespace {

using namespace platform::automation;
using nlohmann::json;

using ServerLimits = TAutomationProcessTest;

std::string Nested(int levels, const std::string& inner) {
  return std::string(static_cast<std::size_t>(levels), '[') + inner +
         std::string(static_cast<std::size_t>(levels), ']');
}

// A list of N numbers "1,1,...".
std::string Numbers(std::size_t n) {
  std::string s;
  s.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) s += i ? ",1" : "1";
  return s;
}

// The description of an error reply, empty for any other.
std::string ErrorText(const json& reply) {
  return reply.is_object() && reply.contains("error") && reply["error"].is_object()
             ? reply["error"].value("description", std::string())
             : std::string();
}

TEST_F(ServerLimits, LinesBeyondTheLimitsAreRefusedByNameAndTheConnectionGoesOn) {
  TAutoObject keep = Create("ZorvikTest.Multi");
  TRawConnection raw(Endpoint(keep));
  const std::int64_t object = raw.CreateObject("ZorvikTest.Multi");
  ASSERT_GT(object, 0);
  const std::string deep = "The request is nested deeper than 64 levels.";
  const std::string many = "The request holds more than 2097152 values.";
  // The request object and "args" are two levels: 62 lists inside make 64.
  // Lines of 64 MiB and at the limit of values are sent to the main program
  // (ZorvikServerRobust), whose life has no bound of its own.
  const struct {
    const char* Label;
    std::string Args;
    std::string Answer;  // error text, or the TypeOf result
  } cases[] = {
      {"lists 30000 deep", "[" + Nested(30000, "1") + "]", deep},
      {"lists 100000 deep", "[" + Nested(100000, "") + "]", deep},
      {"typed array data 30000 deep",
       R"([{"lbound":0,"vt":"r8","data":)" + Nested(30000, "1") + "}]", deep},
      {"64 levels", "[" + Nested(62, "1") + "]", "array(variant) 0..0"},
      {"65 levels", "[" + Nested(63, "1") + "]", deep},
      {"5,000,000 numbers", "[[" + Numbers(5000000) + "]]", many},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    ASSERT_TRUE(raw.Send(raw.Request(object, "call", "TypeOf", c.Args)));
    const json reply = raw.Receive(60000);
    ASSERT_TRUE(reply.is_object());
    if (c.Answer == deep || c.Answer == many)
      EXPECT_EQ(ErrorText(reply), c.Answer);
    else
      EXPECT_EQ(reply.value("result", json()), c.Answer) << reply.dump().substr(0, 300);
    ASSERT_TRUE(raw.Send(raw.Request(object, "call", "Add", "[41]", "\"next\"")));
    EXPECT_EQ(raw.Receive()["result"], 42.0);
  }
  // A line of 100 MB is skipped without being kept.
  ASSERT_TRUE(raw.Send(std::string(100'000'000, '[') + "\n"));
  EXPECT_EQ(ErrorText(raw.Receive(60000)), "The request is longer than 64 MiB.");
  EXPECT_TRUE(keep.Call("Add", {TVariant(1.0)})) << "others are served";
}

TEST_F(ServerLimits, ObjectsAreReachedOnlyWithTheirKey) {
  TAutoObject keep = Create("ZorvikTest.Multi");
  TRawConnection owner(Endpoint(keep)), other(Endpoint(keep));
  const std::int64_t object = owner.CreateObject("ZorvikTest.Multi");
  ASSERT_GT(object, 0);
  ASSERT_EQ(owner.Key().size(), 32u) << "128 random bits";
  const std::string disconnected = "The object invoked has disconnected from its clients.";
  const std::string id = std::to_string(object);
  const struct {
    const char* Label;
    std::string Line;
    bool Answered;
  } cases[] = {
      {"no key", R"({"id":1,"object":)" + id + R"(,"member":"Add","args":[1]})" "\n", false},
      {"a wrong key",
       R"({"id":1,"object":)" + id + R"(,"key":"00000000000000000000000000000000",)"
       R"("member":"Add","args":[1]})" "\n",
       false},
      {"a key of no text", R"({"id":1,"object":)" + id + R"(,"key":7,"member":"Add","args":[1]})" "\n",
       false},
      {"the key, from another connection", owner.Request(object, "call", "Add", "[1]"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    ASSERT_TRUE(other.Send(c.Line));
    const json reply = other.Receive();
    if (c.Answered) {
      EXPECT_EQ(reply["result"], 2.0);
    } else {
      EXPECT_EQ(ErrorText(reply), disconnected);
      EXPECT_EQ(reply["error"]["code"], kErrDisconnected);
    }
  }
  // The lifetime stays with the creating connection.
  ASSERT_TRUE(other.Send(R"({"id":2,"object":0,"member":"Release","args":[)" + id + "]}\n"));
  EXPECT_EQ(other.Receive()["result"], false);
  ASSERT_TRUE(owner.Send(owner.Request(object, "call", "Add", "[2]")));
  EXPECT_EQ(owner.Receive()["result"], 3.0);
}

// Many connections held (half of them with a partial line), many opened and
// closed, one that never reads its replies: a new client is still answered.
TEST_F(ServerLimits, HeldIdleAndUnreadConnectionsLeaveOthersServed) {
  TAutoObject keep = Create("ZorvikTest.Multi");
  const std::string endpoint = Endpoint(keep);
  std::vector<std::unique_ptr<TRawConnection>> held;
  for (int i = 0; i < 500; ++i) {
    held.push_back(std::make_unique<TRawConnection>(endpoint));
    if (i % 2) {
      ASSERT_TRUE(held.back()->Send(R"({"id":1,"member")"));
    }
  }
  for (int i = 0; i < 2000; ++i) TRawConnection passing(endpoint);
  // Replies never read: 80 replies of 1 MiB each to short requests.
  TRawConnection deaf(endpoint);
  const std::int64_t object = deaf.CreateObject("ZorvikTest.Multi");
  ASSERT_TRUE(deaf.Send(deaf.Request(object, "put", "Text",
                                     "[\"" + std::string(1 << 20, 'z') + "\"]")));
  for (int i = 0; i < 80; ++i) ASSERT_TRUE(deaf.Send(deaf.Request(object, "get", "Text", "[]")));
  TRawConnection fresh(endpoint);
  ASSERT_TRUE(fresh.Send(R"({"id":5,"object":0,"member":"Classes"})" "\n"));
  EXPECT_TRUE(fresh.Receive(60000).contains("result"));
  EXPECT_TRUE(keep.Call("Add", {TVariant(1.0)}));
  EXPECT_LE(keep.Get("Connections").Value.AsInteger(), static_cast<int>(kMaxConnections));
  // The server gave up the deaf connection once 64 MiB were queued for it:
  // what comes is less than the 80 MiB asked for, then the end.
  std::size_t received = 0;
  for (;;) {
    pollfd p{deaf.Fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 20000), 1) << "the connection is closed, not left waiting";
    char buf[1 << 16];
    const ssize_t n = ::recv(deaf.Fd(), buf, sizeof buf, 0);
    if (n <= 0) break;
    received += static_cast<std::size_t>(n);
  }
  EXPECT_LT(received, std::size_t{70} << 20);
  EXPECT_TRUE(keep.Call("Add", {TVariant(1.0)}));
}

TEST_F(ServerLimits, ConnectionsInTurnAreEachAnswered) {
  TAutoObject keep = Create("ZorvikTest.Multi");
  for (int i = 0; i < 200; ++i) {
    TRawConnection c(Endpoint(keep));
    ASSERT_TRUE(c.Send(R"({"id":)" + std::to_string(i) + R"(,"object":0,"member":"Classes"})" "\n"));
    const json reply = c.Receive();
    ASSERT_EQ(reply["id"], i) << "connection " << i;
  }
}

// At its open-file limit the server tells the one connection beyond that
// there is no room and stops watching its socket until a connection ends;
// it does not spin, and serves again afterwards.
TEST_F(ServerLimits, AtTheOpenFileLimitTheOneBeyondIsToldAndTheRestWait) {
  platform::TProcess server;
  ASSERT_TRUE(server.Start(ZORVIK_TEST_AUTOMATION,
                           {ZORVIK_TEST_AUTOMATION, "-Automation", "--max-files", "64"}));
  const std::string endpoint = FRuntime.Folder() + "/ZorvikTest-" + std::to_string(server.Pid()) +
                               ".sock";
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::filesystem::exists(endpoint) && std::chrono::steady_clock::now() < end) {
    pollfd none{-1, 0, 0};
    ::poll(&none, 1, 10);
  }
  TRawConnection first(endpoint);
  const std::int64_t object = first.CreateObject("ZorvikTest.Multi");
  ASSERT_GT(object, 0);
  auto listening = [&] {
    first.Send(first.Request(object, "get", "Listening", "[]"));
    return first.Receive()["result"] == true;
  };
  EXPECT_TRUE(listening());
  std::vector<std::unique_ptr<TRawConnection>> others;
  for (int i = 0; i < 99; ++i) {
    others.push_back(std::make_unique<TRawConnection>(endpoint));
    others.back()->Send("{");  // a partial line: not idle
  }
  bool full = false;
  while (!full && std::chrono::steady_clock::now() < end) full = !listening();
  ASSERT_TRUE(full) << "the listening socket is left alone while no descriptor is free";
  int told = 0;
  for (auto& c : others) {
    const json reply = c->Receive(0);
    if (ErrorText(reply) == "The automation server has too many connections (limit 64).") ++told;
  }
  EXPECT_EQ(told, 1);
  others.clear();
  TRawConnection after(endpoint);
  ASSERT_TRUE(after.Send(R"({"id":"after","object":0,"member":"Classes"})" "\n"));
  EXPECT_EQ(after.Receive()["id"], "after");
  EXPECT_TRUE(listening());
}

}  // namespace
}  // namespace zorvik::test
