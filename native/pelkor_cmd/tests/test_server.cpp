// The control server over real loopback HTTP.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "pelkor_cmd/daemon.hpp"
#include "support/control_server.hpp"
#include "support/http_client.hpp"

using namespace pelkor_cmd::daemon;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using testsupport::Loop;
using testsupport::mode_of;
using testsupport::RawClient;
using testsupport::Server;
using testsupport::slurp;

// A single-threaded context on its own thread, as the desktop's lanes.
struct Lane {
  // The members' order matters: the thread's initializer calls io.run(), so the context and its
  // guard must already exist when it starts. The guard counts as outstanding work; without it
  // run() would return at once on an empty context, and handlers posted later would never execute.
  boost::asio::io_context io{1};
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard{io.get_executor()};
  std::thread thread{[this] { io.run(); }};
  // Dropping the guard alone is not enough, because a connection still waiting on a read or timer
  // would keep run() busy. stop() makes run() return regardless, and the join then ensures no
  // handler is executing when the context is destroyed.
  ~Lane() {
    guard.reset();
    io.stop();
    thread.join();
  }
};

// Answers every request and notes the thread it ran on.
class ThreadRecorder : public ControlHandler {
 public:
  // The body never suspends between taking the lock and returning, so the mutex is released on the
  // thread that locked it. The lock is needed because connections on different lanes may call this
  // at the same time.
  boost::asio::awaitable<HandleResult> handle(std::string, std::string, Json) override {
    std::lock_guard lock(mu_);
    threads_.push_back(std::this_thread::get_id());
    co_return Json{{"ok", true}};
  }
  // Hands over the recorded ids and leaves an empty list behind, so a second call reports only the
  // requests made since the first.
  std::vector<std::thread::id> take() {
    std::lock_guard lock(mu_);
    return std::exchange(threads_, {});
  }

 private:
  std::mutex mu_;
  std::vector<std::thread::id> threads_;
};

// Answers with a string of args.n bytes.
class BigReply : public ControlHandler {
 public:
  // Marks the first byte of every 4096-byte block with a letter that cycles through the alphabet,
  // so a lost, repeated or swapped block shows up in a comparison. Offset 8192 gets 'c', for
  // instance; with n = 100 only offset 0 is marked, with 'a'. The expected() lambda in the
  // large-reply test rebuilds the same pattern, so the two must change together.
  boost::asio::awaitable<HandleResult> handle(std::string, std::string, Json args) override {
    const auto n = args.at("n").get<std::size_t>();
    std::string data(n, 'x');
    for (std::size_t i = 0; i < n; i += 4096) data[i] = static_cast<char>('a' + (i / 4096) % 26);
    co_return Json{{"data", std::move(data)}};
  }
};

// `extra` must be whole header lines, each with its own CRLF, because the blank line that ends the
// head follows it directly.
std::string request(const std::string& body, const std::string& extra = "") {
  return "POST /control HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n" + extra + "\r\n" + body;
}

}  // namespace

TEST(ControlServer, AnnouncesItselfPrivately) {
  Server s;
  const fs::path runtime = s.dir.path() / "runtime";
  // The port file is compared as a whole, so it must hold the bare decimal number with no trailing
  // newline.
  EXPECT_EQ(slurp(runtime / "quorin-app.port"), std::to_string(s.port));
  // ASSERT rather than EXPECT: an empty token would pass the character check below, since
  // find_first_not_of also gives npos on an empty string.
  ASSERT_EQ(s.token.size(), 64u);
  EXPECT_EQ(s.token.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(mode_of(runtime), 0700u);
  EXPECT_EQ(mode_of(runtime / "quorin-app.port"), 0600u);
  EXPECT_EQ(mode_of(runtime / "quorin-app.token"), 0600u);
  EXPECT_EQ(testsupport::post_json(s.url(), s.body("emit")).status, 200);
}

// Runs one table of requests against a single server, so the handler's call count at the end
// covers the whole table and shows which rows were turned away before reaching it.
TEST(ControlServer, EveryStatusOverHttp) {
  Server s;
  const std::string ct = "Content-Type: application/json";
  struct Case {
    std::string method;
    std::string path;
    std::vector<std::string> headers;
    std::string body;
    long status;
    std::string exact;        // exact body, when set
    std::string starts_with;  // body prefix, when set
  };
  // Kinds are matched with regard to case: "API" reaches the handler like other kinds, while "api"
  // is answered by the server itself, here with the not-signed-in error. The two 413 rows send 3
  // MiB (3 << 20 = 3,145,728 bytes) of spaces, once with a declared length and once chunked, so
  // the limit must hold without a length to check up front.
  const std::vector<Case> cases = {
      {"POST", "/control", {ct}, s.body("emit", R"(,"target":"t")"), 200, R"({"handled":"emit"})", ""},
      {"POST", "/control", {ct}, s.body("API"), 200, R"({"handled":"API"})", ""},
      {"POST", "/control", {ct}, s.body("fail", R"(,"target":"x")"), 400, R"({"error":"refused x"})", ""},
      {"POST",
       "/control",
       {ct},
       R"({"token":")" + gen_token() + R"(","kind":"emit"})",
       401,
       R"({"error":"bad token"})",
       ""},
      {"POST", "/control", {ct}, s.body("api"), 400, R"j({"error":"桌面端未登录(无当前用户凭证)"})j", ""},
      {"POST", "/nope", {ct}, s.body("emit"), 404, "", ""},
      {"GET", "/control", {}, "", 405, "", ""},
      {"POST",
       "/control",
       {"Content-Type: text/plain"},
       s.body("emit"),
       415,
       "Expected request with `Content-Type: application/json`",
       ""},
      {"POST",
       "/control",
       {"Content-Type:"},
       s.body("emit"),
       415,
       "Expected request with `Content-Type: application/json`",
       ""},
      {"POST", "/control", {ct}, "{oops", 400, "", "Failed to parse the request body as JSON: "},
      {"POST",
       "/control",
       {ct},
       s.body("emit", R"(,"kind":"emit")"),
       422,
       "",
       "Failed to deserialize the JSON body into the target type: "},
      {"POST",
       "/control",
       {ct},
       R"({"kind":"emit"})",
       422,
       "",
       "Failed to deserialize the JSON body into the target type: "},
      {"POST",
       "/control",
       {ct},
       std::string(3 << 20, ' '),
       413,
       "Failed to buffer the request body: length limit exceeded",
       ""},
      {"POST",
       "/control",
       {ct, "Transfer-Encoding: chunked"},
       std::string(3 << 20, ' '),
       413,
       "Failed to buffer the request body: length limit exceeded",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path + " -> " + std::to_string(c.status));
    auto r = testsupport::request(c.method, s.url(c.path), c.headers, c.body);
    // An empty error means the HTTP exchange itself completed. That matters most for the 413 rows,
    // where the server answers without wanting the rest of the upload.
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.status, c.status);
    if (!c.starts_with.empty()) {
      EXPECT_TRUE(r.body.starts_with(c.starts_with)) << r.body;
    } else {
      // When a row sets neither `exact` nor `starts_with`, this requires an empty body, as in the
      // 404 and 405 rows.
      EXPECT_EQ(r.body, c.exact);
    }
    // Plain-text refusals such as the 415 ones skip this check; it ties the JSON content type to
    // replies that really are JSON objects.
    if (r.body.starts_with("{")) {
      EXPECT_EQ(r.content_type, "application/json");
    }
  }
  // Only the three requests with the right token and a handler kind got through.
  EXPECT_EQ(s.handler->calls().size(), 3u);
}

// Stores a credential and then clears it, to show that the store ends up like one that never had
// any: the reply is the same text the "api" row of the status table gets.
TEST(ControlServer, ApiAfterTheTokenWasCleared) {
  Server s;
  ASSERT_TRUE(s.auth->replace(UserAuth{"tok", "http://127.0.0.1:1", std::nullopt}));
  ASSERT_TRUE(s.auth->replace(std::nullopt));
  auto r = testsupport::post_json(s.url(), s.body("api", R"(,"method":"GET","path":"x")"));
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(r.body, R"j({"error":"桌面端未登录(无当前用户凭证)"})j");
}

TEST(ControlServer, KeepAliveServesSeveralRequestsOnOneConnection) {
  Server s;
  RawClient c(s.port);
  ASSERT_TRUE(c.connected());
  const std::string body = s.body("emit");
  const std::string req = "POST /control HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body;
  // Both requests go out before either reply is read, so the server has to keep the bytes left
  // over after the first body and parse the second request from them.
  ASSERT_TRUE(c.send_all(req + req));  // pipelined
  std::string got = c.read_responses(2, 5s);
  // Each reply body is {"handled":"emit"}, with a single opening brace, and the headers contain
  // none, so two braces mean two complete replies.
  EXPECT_EQ(std::count(got.begin(), got.end(), '{'), 2) << got;
  // A third request after both replies shows that the connection stays open beyond the pipelined
  // batch.
  ASSERT_TRUE(c.send_all(req));
  EXPECT_NE(c.read_responses(1, 5s).find("200 OK"), std::string::npos);
}

TEST(ControlServer, OversizedUploadStillGetsItsReply) {
  // No Expect header: the client keeps pushing its body while the server
  // has already answered; the reply must survive the close.
  Server s;
  RawClient c(s.port);
  ASSERT_TRUE(c.connected());
  const std::size_t size = 3 << 20;
  ASSERT_TRUE(c.send_all("POST /control HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
                         std::to_string(size) + "\r\n\r\n"));
  // Sending runs on its own thread because it can block once the server stops reading, while this
  // thread must be free to collect the reply. The send result is ignored, since the server may
  // close midway. No ASSERT may stand between here and the join: an early return would destroy a
  // joinable thread and terminate the process.
  std::thread pusher([&] { c.send_all(std::string(size, ' ')); });
  std::string got = c.read_until_closed(10s);
  pusher.join();
  EXPECT_TRUE(got.starts_with("HTTP/1.1 413")) << got.substr(0, 80);
  EXPECT_NE(got.find("Failed to buffer the request body: length limit exceeded"), std::string::npos);
}

// Covers three ways of keeping a connection waiting under a 300 ms limit: a body cut short (5 of
// 100 declared bytes), no bytes sent at all, and a head without its final blank line.
TEST(ControlServer, StalledAndIdleClientsAreDroppedWhileOthersAreServed) {
  Server s(300ms);
  RawClient stalled(s.port);
  RawClient idle(s.port);
  ASSERT_TRUE(stalled.connected());
  ASSERT_TRUE(idle.connected());
  ASSERT_TRUE(stalled.send_all(
      "POST /control HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"tok"));
  RawClient half_head(s.port);
  ASSERT_TRUE(half_head.send_all("POST /control HTTP/1.1\r\nHost: x\r\n"));

  // Others are served meanwhile.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(testsupport::post_json(s.url(), s.body("emit")).status, 200);

  // The 10 s allowance is only a ceiling for slow machines; the 300 ms limit should end each read
  // long before it.
  for (RawClient* c : {&stalled, &idle, &half_head}) {
    std::string got = c->read_until_closed(10s);
    EXPECT_TRUE(c->closed());
    EXPECT_EQ(got, "");  // dropped without a reply
  }
  EXPECT_EQ(testsupport::post_json(s.url(), s.body("emit")).status, 200);
}

TEST(ControlServer, MalformedFramingIsRefused) {
  Server s;
  {
    // A head past the parser's limit.
    RawClient c(s.port);
    // The header value alone is 64 << 10 = 65,536 bytes.
    ASSERT_TRUE(c.send_all("POST /control HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(64 << 10, 'a') + "\r\n\r\n"));
    std::string got = c.read_until_closed(5s);
    EXPECT_TRUE(c.closed());
    // Two outcomes are accepted here, a silent close or a 400, because the head never became a
    // request. The next block is stricter: once the head is accepted, a reply is required.
    EXPECT_TRUE(got.empty() || got.starts_with("HTTP/1.1 400")) << got.substr(0, 40);
  }
  {
    // Broken chunked framing after an accepted head.
    RawClient c(s.port);
    // "zz" stands where a hexadecimal chunk size belongs, so the head parses and the failure comes
    // while the body is being read.
    ASSERT_TRUE(
        c.send_all("POST /control HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                   "Transfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n"));
    std::string got = c.read_until_closed(5s);
    EXPECT_TRUE(got.starts_with("HTTP/1.1 400")) << got;
    EXPECT_NE(got.find("Failed to buffer the request body: "), std::string::npos) << got;
  }
  {
    // Garbage instead of HTTP.
    RawClient c(s.port);
    // The explicit length 11 is needed because the literal contains NUL bytes; building the string
    // from the pointer alone would stop at the first one.
    ASSERT_TRUE(c.send_all(std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11) + "\r\n\r\n"));
    c.read_until_closed(5s);
    EXPECT_TRUE(c.closed());
  }
  EXPECT_EQ(testsupport::post_json(s.url(), s.body("emit")).status, 200);
}

// On Linux the whole 127 block is loopback, so a listener bound to all interfaces would accept the
// second address too. The refusal there shows that the bind is to a single address.
TEST(ControlServer, ListensOnlyOn127001) {
  Server s;
  RawClient other_loopback(s.port, "127.0.0.2");
  EXPECT_FALSE(other_loopback.connected());
  RawClient loopback(s.port, "127.0.0.1");
  EXPECT_TRUE(loopback.connected());
}

// Both servers run on the same loop and write to the same directory while the first is still
// listening. The files describe the latest start, but each server goes on checking the token it
// was started with.
TEST(ControlServer, SecondStartOverwritesTheAnnouncement) {
  testsupport::TempDir dir;
  Loop loop;
  auto handler = std::make_shared<testsupport::RecordingHandler>();
  ServeOptions opts;
  opts.executor = loop.executor();
  opts.endpoint_dir = dir.path() / "runtime";
  auto first = serve("quorin", handler, new_auth_store(), opts);
  ASSERT_TRUE(first);
  const std::string first_token = slurp(dir.path() / "runtime" / "quorin-app.token");
  // A stale, longer, loosely-permitted file from elsewhere keeps its bits but not its content.
  fs::permissions(dir.path() / "runtime" / "quorin-app.port", fs::perms(0640));
  auto second = serve("quorin", handler, new_auth_store(), opts);
  ASSERT_TRUE(second);
  // The first server still holds its port, so the second has to get another one.
  EXPECT_NE(*first, *second);
  const std::string second_token = slurp(dir.path() / "runtime" / "quorin-app.token");
  EXPECT_NE(first_token, second_token);
  EXPECT_EQ(slurp(dir.path() / "runtime" / "quorin-app.port"), std::to_string(*second));
  EXPECT_EQ(mode_of(dir.path() / "runtime" / "quorin-app.port"), 0640u);

  auto call = [](std::uint16_t port, const std::string& token) {
    return testsupport::post_json("http://127.0.0.1:" + std::to_string(port) + "/control",
                                  R"({"token":")" + token + R"(","kind":"emit"})")
        .status;
  };
  EXPECT_EQ(call(*first, first_token), 200);   // the first keeps its own
  EXPECT_EQ(call(*second, first_token), 401);  // previous run's token
  EXPECT_EQ(call(*second, second_token), 200);
}

// endpoint_dir is left unset, so the server derives its location from HOME, which has to be
// redirected before serve() runs. The .pelkor directory does not exist beforehand; the server
// creates it, closed to other users.
TEST(ControlServer, DefaultLocationIsUnderHome) {
  testsupport::TempDir home;
  testsupport::ScopedEnv env("HOME", home.path().string());
  Loop loop;
  ServeOptions opts;
  opts.executor = loop.executor();
  auto port = serve("quorin", std::make_shared<testsupport::RecordingHandler>(), new_auth_store(), opts);
  ASSERT_TRUE(port) << port.error();
  EXPECT_EQ(slurp(home.path() / ".pelkor" / "runtime" / "quorin-app.port"), std::to_string(*port));
  EXPECT_EQ(mode_of(home.path() / ".pelkor"), 0700u);
}

TEST(ControlServer, UnwritableEndpointFailsTheStart) {
  testsupport::TempDir dir;
  // A regular file in the place of a parent directory makes creating "runtime" fail even for root,
  // which a permission bit would not. The temporary stream is destroyed at the end of the
  // statement, so the file is on disk before serve() runs.
  std::ofstream(dir.path() / "file") << "x";
  Loop loop;
  ServeOptions opts;
  opts.executor = loop.executor();
  opts.endpoint_dir = dir.path() / "file" / "runtime";
  auto r = serve("quorin", std::make_shared<testsupport::RecordingHandler>(), new_auth_store(), opts);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("写 endpoint 失败: ")) << r.error();
}

TEST(ControlServer, ConnectionsOnLanes) {
  // Declared first and so destroyed last: the lanes outlive the accepting loop that hands
  // connections to them.
  Lane lanes[2];
  testsupport::TempDir dir;
  Loop loop;
  auto recorder = std::make_shared<ThreadRecorder>();
  ServeOptions o;
  o.executor = loop.executor();
  o.endpoint_dir = dir.path();
  o.io_timeout = 300ms;
  o.connection_executors = {lanes[0].io.get_executor(), lanes[1].io.get_executor()};
  auto port = serve("quorin", recorder, new_auth_store(), o);
  ASSERT_TRUE(port);
  const std::string body = R"({"token":")" + slurp(dir.path() / "quorin-app.token") + R"(","kind":"emit"})";

  // One connection at a time: each is served where it was accepted.
  for (int i = 0; i < 3; ++i) {
    RawClient c(*port);
    // "Connection: close" together with reading to the end makes sure one connection is over
    // before the next opens, so there is never a second one to spread.
    ASSERT_TRUE(c.send_all(request(body, "Connection: close\r\n")));
    EXPECT_NE(c.read_until_closed(5s).find("200 OK"), std::string::npos);
    EXPECT_TRUE(c.closed());
  }
  auto one_by_one = recorder->take();
  ASSERT_EQ(one_by_one.size(), 3u);
  // A set of the three ids with one element means the same thread served them all; which thread it
  // was is left open.
  EXPECT_EQ(std::set(one_by_one.begin(), one_by_one.end()).size(), 1u);

  // Connections open together are shared out evenly, each kept alive.
  std::vector<std::unique_ptr<RawClient>> open;
  for (int i = 0; i < 4; ++i) open.push_back(std::make_unique<RawClient>(*port));
  for (int round = 0; round < 2; ++round) {
    for (auto& c : open) {
      // Requests are sent one after another, so each connection sits idle between its two rounds.
      // That gap has to stay below the 300 ms timeout set above.
      ASSERT_TRUE(c->send_all(request(body)));
      EXPECT_NE(c->read_responses(1, 5s).find("200 OK"), std::string::npos);
    }
  }
  std::map<std::thread::id, int> per_thread;
  for (auto id : recorder->take()) ++per_thread[id];
  ASSERT_EQ(per_thread.size(), 2u);
  // Four connections times two rounds give 8 requests; two connections per lane make 4 on each
  // thread. A split of three and one would show up as 6 and 2.
  for (auto [id, n] : per_thread) EXPECT_EQ(n, 4);

  // Deadlines hold on lanes as on strands: the idle ones are dropped, a new
  // client is served.
  for (auto& c : open) {
    c->read_until_closed(10s);
    EXPECT_TRUE(c->closed());
  }
  RawClient late(*port);
  ASSERT_TRUE(late.send_all(request(body, "Connection: close\r\n")));
  EXPECT_NE(late.read_until_closed(5s).find("200 OK"), std::string::npos);
}

TEST(ControlServer, RepliesLargerThanTheSocketTakesArriveWhole) {
  // Far more than a loopback send buffer holds: most of each reply waits for
  // the client to read. Two requests pipelined, then one more.
  Lane lane;
  testsupport::TempDir dir;
  Loop loop;
  ServeOptions o;
  o.executor = loop.executor();
  o.endpoint_dir = dir.path();
  o.connection_executors = {lane.io.get_executor()};
  auto port = serve("quorin", std::make_shared<BigReply>(), new_auth_store(), o);
  ASSERT_TRUE(port);
  const std::string token = slurp(dir.path() / "quorin-app.token");
  auto body = [&](std::size_t n) {
    return R"({"token":")" + token + R"(","kind":"emit","args":{"n":)" + std::to_string(n) + "}}";
  };
  // Repeats BigReply's pattern and serializes it with the same JSON library, so whole bodies can
  // be compared byte for byte.
  auto expected = [](std::size_t n) {
    std::string data(n, 'x');
    for (std::size_t i = 0; i < n; i += 4096) data[i] = static_cast<char>('a' + (i / 4096) % 26);
    return Json{{"data", data}}.dump();
  };
  const std::size_t big = 12u << 20, small = 100;
  RawClient c(*port);
  // The small reply is queued behind 12 MiB (12 << 20 = 12,582,912 bytes) that the client has not
  // read yet, so it must neither overtake nor cut into the large one.
  ASSERT_TRUE(c.send_all(request(body(big)) + request(body(small))));
  std::string got = c.read_responses(2, 20s);
  ASSERT_TRUE(c.send_all(request(body(big))));
  got += c.read_responses(1, 20s);
  std::vector<std::string> bodies;
  for (std::size_t at = 0; bodies.size() < 3;) {
    const auto head_end = got.find("\r\n\r\n", at);
    ASSERT_NE(head_end, std::string::npos) << bodies.size() << " replies whole";
    // Each reply has to begin exactly where the previous body ended; one surplus or missing byte
    // before it moves the status line and fails here.
    ASSERT_TRUE(got.compare(at, 15, "HTTP/1.1 200 OK") == 0) << got.substr(at, 80);
    const auto cl = got.find("Content-Length: ", at);
    // The offset 16 is the length of "Content-Length: ", and stoul stops at the CR after the
    // digits. For n = 100 the value is 111: 9 bytes of {"data":" before the text, 100 of text, 2
    // after it.
    const std::size_t len = std::stoul(got.substr(cl + 16, 20));
    bodies.push_back(got.substr(head_end + 4, len));
    at = head_end + 4 + len;
  }
  // EXPECT_TRUE on a plain comparison keeps a failure from printing two 12 MiB strings, as
  // EXPECT_EQ would.
  EXPECT_TRUE(bodies[0] == expected(big));
  EXPECT_TRUE(bodies[1] == expected(small));
  EXPECT_TRUE(bodies[2] == expected(big));
}
