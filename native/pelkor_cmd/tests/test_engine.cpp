// The platform HTTP engine against a real loopback server.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "pelkor_cmd/engine/api_http.hpp"
#include "runtime/executor.hpp"
#include "support/coro.hpp"
#include "support/raw_server.hpp"
#include "support/wait.hpp"

using namespace pelkor_cmd::engine::api_http;
using pelkor_cmd::registry::CommandCtx;
using testsupport::RawServer;
using testsupport::Received;
using namespace std::chrono_literals;

namespace {

// Runs the coroutine to its end, so tests can use the result as a plain value. A null body means
// "no body", which is different from an empty object; WhatGoesOnTheWire checks both.
std::expected<Json, std::string> call(CommandCtx ctx, std::string method, std::string path, Json body = nullptr) {
  return testsupport::run_awaitable(http(std::move(ctx), std::move(method), std::move(path), std::move(body)));
}

// The base is passed without the API prefix. The engine adds it, which is why the handlers below
// match targets that begin with "/api/v1/".
CommandCtx ctx_for(const RawServer& s, std::string token = "tok") {
  CommandCtx ctx;
  ctx.api_base = s.base();
  ctx.token = std::move(token);
  return ctx;
}

// Gives an error the same type that call returns, so one EXPECT_EQ covers both the outcome and its
// exact text.
std::expected<Json, std::string> fail(std::string text) { return std::unexpected(std::move(text)); }

// GBK for "中文" and a JSON document around it.
const std::string kGbkZhongWen = "\xD6\xD0\xCE\xC4";

}  // namespace

TEST(ApiHttpPure, NormalizeBase) {
  // Trailing slashes go first, then the prefix is added unless it is already the ending. So
  // "/api/v1///" is not given a second prefix, while "/api/v2" is not the prefix and gets it
  // appended. An empty base stays without a host here; the default address that
  // TokenSourceFailures expects is not supplied by this function.
  const std::pair<const char*, const char*> cases[] = {
      {"http://h:4100", "http://h:4100/api/v1"},
      {"http://h:4100/", "http://h:4100/api/v1"},
      {"http://h:4100/api/v1", "http://h:4100/api/v1"},
      {"http://h:4100/api/v1/", "http://h:4100/api/v1"},
      {"http://h:4100/api/v1///", "http://h:4100/api/v1"},
      {"http://h/api/v2", "http://h/api/v2/api/v1"},
      {"", "/api/v1"},
      {"///", "/api/v1"},
      {"http://h/x/", "http://h/x/api/v1"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(normalize_base(in), out) << in;
  EXPECT_EQ(normalize_base("http://h:1/"), normalize_base("http://h:1/api/v1"));
}

TEST(ApiHttpPure, MethodTokens) {
  // Lower case, unknown verbs and the unusual punctuation are all legal in an HTTP token, so the
  // check is on characters and not against a list of known methods.
  for (const char* ok : {"GET", "POST", "PATCH", "DELETE", "get", "PROPFIND", "X-CUSTOM", "a!#$%&'*+.^_`|~9"}) {
    EXPECT_TRUE(is_valid_method(ok)) << ok;
  }
  // A space or line break would change the shape of the request line, and the accented letter
  // consists of bytes outside ASCII. The empty string is refused too, as a token needs at least
  // one character.
  for (const char* bad : {"", "GE T", "GET\r\n", "G(ET)", "GÉT", "a/b", "\t"})
    EXPECT_FALSE(is_valid_method(bad)) << bad;
}

TEST(ApiHttpPure, BodyTextDecoding) {
  struct Case {
    std::string bytes;
    const char* content_type;
    std::string text;
  };
  // The cases fix an order of precedence: a byte order mark wins, then a known charset, then
  // UTF-8. Undecodable input never fails but turns into U+FFFD. The four GBK bytes D6 D0 CE C4
  // read as UTF-8 are each a lead byte with no continuation after it, hence four replacements,
  // whereas the cut-off E2 82 is one valid beginning and yields a single one.
  const Case cases[] = {
      {"plain", "application/json", "plain"},
      {kGbkZhongWen, "text/plain; charset=gbk", "中文"},
      {kGbkZhongWen, "text/plain; Charset=\"GB2312\"", "中文"},
      {kGbkZhongWen, "text/plain; charset=no-such-thing", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {kGbkZhongWen, "text/plain", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {std::string("\xFF\xFE\x2D\x4E\x87\x65", 6), "", "中文"},                         // UTF-16LE BOM
      {std::string("\xFE\xFF\x4E\x2D\x65\x87", 6), "text/plain; charset=gbk", "中文"},  // BOM beats charset
      {std::string("\x2D\x4E\x87\x65", 4), "text/plain; charset=utf-16le", "中文"},
      {std::string("\x2D\x4E\x87", 3), "text/plain; charset=utf-16le", "中\xEF\xBF\xBD"},  // odd byte
      {"\xEF\xBB\xBF{}", "application/json", "{}"},                                        // UTF-8 BOM dropped
      {"a\xC3(b", "", "a\xEF\xBF\xBD(b"},
      {"\xE2\x82", "", "\xEF\xBF\xBD"},                              // cut-off sequence
      {"\xED\xA0\x80", "", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // encoded surrogate
      {"caf\xE9", "text/html; charset=ISO-8859-1", "café"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content_type);
    EXPECT_EQ(decode_body_text(c.bytes, c.content_type), c.text);
  }
}

TEST(ApiHttpPure, StatusTexts) {
  EXPECT_EQ(status_text(404), "404 Not Found");
  EXPECT_EQ(status_text(500), "500 Internal Server Error");
  // A code without a registered reason still gets a text, so error messages built from it keep the
  // same form.
  EXPECT_EQ(status_text(599), "599 <unknown status code>");
}

TEST(ApiHttp, RepliesBecomeValuesOrErrors) {
  RawServer s([](const Received& r) {
    if (r.target == "/api/v1/empty") return RawServer::reply(204, "No Content", "", "");
    if (r.target == "/api/v1/missing")
      return RawServer::reply(404, "Not Found", "application/json", R"({"message":"gone","code":7})");
    if (r.target == "/api/v1/boom")
      return RawServer::reply(500, "Internal Server Error", "text/html", "<html><b>boom</b></html>");
    if (r.target == "/api/v1/gbk")
      return RawServer::reply(200, "OK", "application/json; charset=GBK", R"({"name":")" + kGbkZhongWen + "\"}");
    // The length is given explicitly because the bytes contain NULs, which would otherwise end the
    // string early. After the byte order mark this is "{}" in UTF-16LE.
    if (r.target == "/api/v1/utf16")
      return RawServer::reply(200, "OK", "application/json", std::string("\xFF\xFE{\0}\0", 6));
    if (r.target == "/api/v1/text") return RawServer::reply(200, "OK", "text/plain", "hello");
    if (r.target == "/api/v1/teapot") return RawServer::reply(299, "Whatever", "", "[1,2]");
    // The header promises 100 bytes but only 10 follow, so the client sees the body end too soon.
    if (r.target == "/api/v1/cut") {
      return std::string(
          "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"partial\"");
    }
    return RawServer::reply(200, "OK", "application/json", "{}");
  });
  auto ctx = ctx_for(s);
  EXPECT_EQ(call(ctx, "DELETE", "empty"), Json({{"raw", ""}}));
  // The error holds the parsed body written out again, not the original bytes: the server sent
  // "message" before "code", and the keys come back sorted.
  EXPECT_EQ(call(ctx, "GET", "missing"), fail(R"(HTTP 404 Not Found: {"code":7,"message":"gone"})"));
  // A body that is not JSON is wrapped under "raw", for errors as well as for successful replies.
  EXPECT_EQ(call(ctx, "GET", "boom"), fail(R"(HTTP 500 Internal Server Error: {"raw":"<html><b>boom</b></html>"})"));
  EXPECT_EQ(call(ctx, "GET", "gbk"), Json({{"name", "中文"}}));
  EXPECT_EQ(call(ctx, "GET", "utf16"), Json::object());
  EXPECT_EQ(call(ctx, "GET", "text"), Json({{"raw", "hello"}}));
  // Success is judged by the 2xx range, so an unregistered 299 counts. The body is parsed as JSON
  // even though no content type was sent.
  EXPECT_EQ(call(ctx, "GET", "teapot"), Json::parse("[1,2]"));
  // A body that breaks off reads as empty text; the status still decides.
  EXPECT_EQ(call(ctx, "GET", "cut"), Json({{"raw", ""}}));
}

TEST(ApiHttp, WhatGoesOnTheWire) {
  RawServer s([](const Received&) { return RawServer::reply(200, "OK", "application/json", "{}"); });
  auto ctx = ctx_for(s, "secret-tok");
  ctx.api_base = s.base() + "/api/v1/";
  // Leading slashes in the path are dropped, so this call and the next must reach the same target.
  ASSERT_TRUE(call(ctx, "GET", "///quorin/codes?x=1"));
  ASSERT_TRUE(call(ctx, "GET", "quorin/codes?x=1"));
  ASSERT_TRUE(call(ctx, "POST", "a", nullptr));
  ASSERT_TRUE(call(ctx, "PUT", "a", Json::object()));
  ASSERT_TRUE(call(ctx, "POST", "a", Json{{"k", "中"}}));
  ASSERT_TRUE(call(ctx, "get", ""));
  ASSERT_TRUE(call(ctx, "DELETE", "d", Json::array()));
  ASSERT_TRUE(call(ctx, "GET", "codes/中 1"));

  auto seen = s.received();
  // The requests are checked by position below, so a new call belongs at the end of the list
  // above, or the indexes have to move.
  ASSERT_EQ(seen.size(), 8u);
  // The character's UTF-8 bytes E4 B8 AD are escaped in lower-case hex and the space becomes %20,
  // while the query mark in the first two calls stays as it is.
  EXPECT_EQ(seen[7].target, "/api/v1/codes/%e4%b8%ad%201");
  EXPECT_EQ(seen[0].target, "/api/v1/quorin/codes?x=1");
  EXPECT_EQ(seen[1].target, seen[0].target);
  EXPECT_EQ(seen[0].header("authorization"), "Bearer secret-tok");

  EXPECT_EQ(seen[2].method, "POST");
  EXPECT_EQ(seen[2].body, "");
  // A null body sends neither bytes nor a content type; the empty object in the PUT below sends
  // both.
  EXPECT_FALSE(seen[2].has_header("content-type"));

  EXPECT_EQ(seen[3].method, "PUT");
  EXPECT_EQ(seen[3].body, "{}");
  EXPECT_EQ(seen[3].header("content-type"), "application/json");

  EXPECT_EQ(seen[4].body, R"({"k":"中"})");
  EXPECT_EQ(seen[5].method, "get");  // extension method, case kept
  // An empty path still gets the joining slash after the base.
  EXPECT_EQ(seen[5].target, "/api/v1/");
  EXPECT_EQ(seen[6].method, "DELETE");
  EXPECT_EQ(seen[6].body, "[]");
}

std::string redirect_reply(int status, const std::string& location) {
  const std::string page = "<a>moved</a>";  // a redirect's own body is never the answer
  return "HTTP/1.1 " + status_text(status) + "\r\nLocation: " + location +
         "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(page.size()) +
         "\r\nConnection: close\r\n\r\n" + page;
}

TEST(ApiHttp, RedirectsNeverRepeatAWriteElsewhere) {
  // "/api/v1/from/<status>" redirects to "/api/v1/to", which answers.
  RawServer s([](const Received& r) {
    // "/api/v1/from/" is 13 characters long, so "/api/v1/from/307" leaves "307" to be parsed as
    // the status.
    if (r.target.starts_with("/api/v1/from/")) return redirect_reply(std::stoi(r.target.substr(13)), "/api/v1/to");
    return RawServer::reply(200, "OK", "application/json", R"({"at":"to"})");
  });
  const std::string body = R"({"k":1})";
  for (int status : {301, 302, 303, 307, 308}) {
    for (const char* method : {"GET", "POST", "PUT", "DELETE"}) {
      SCOPED_TRACE(std::to_string(status) + " " + method);
      // Only 307 and 308 repeat the method and body. The other three turn every method tried here,
      // PUT and DELETE included, into a GET with no body and no content type.
      const bool keeps = status == 307 || status == 308;
      const bool with_body = std::string_view(method) != "GET";
      // The server's record grows over all 20 combinations, so each round finds its own two
      // requests by counting from here.
      const std::size_t before = s.received().size();
      auto got = call(ctx_for(s), method, "from/" + std::to_string(status), with_body ? Json::parse(body) : Json());
      EXPECT_EQ(got, Json({{"at", "to"}})) << (got ? got->dump() : got.error());
      auto seen = s.received();
      ASSERT_EQ(seen.size(), before + 2);
      const Received& first = seen[before];
      const Received& next = seen[before + 1];
      EXPECT_EQ(first.method, method);
      EXPECT_EQ(next.target, "/api/v1/to");
      EXPECT_EQ(next.method, keeps ? method : "GET");
      EXPECT_EQ(next.body, keeps && with_body ? body : "");
      EXPECT_EQ(next.has_header("content-type"), keeps && with_body);
      // The target is on the same origin, so the token goes along with the second request.
      EXPECT_EQ(next.header("authorization"), "Bearer tok");
    }
  }
}

TEST(ApiHttp, RedirectLimitsTokenAndSchemes) {
  // A second server has its own port and therefore counts as another origin, although the host is
  // the same.
  RawServer other([](const Received&) { return RawServer::reply(200, "OK", "application/json", "{}"); });
  const std::string other_url = other.base() + "/elsewhere";
  // The targets cover another origin, a redirect to itself, a scheme that is not HTTP, and a HEAD
  // request.
  RawServer s([&](const Received& r) {
    if (r.target == "/api/v1/away") return redirect_reply(307, other_url);
    if (r.target == "/api/v1/loop") return redirect_reply(302, "loop");  // relative to /api/v1/
    if (r.target == "/api/v1/file") return redirect_reply(302, "file:///etc/passwd");
    if (r.target == "/api/v1/head") return redirect_reply(303, "/api/v1/landed");
    return RawServer::reply(200, "OK", "application/json", "{}");
  });

  // The token stays with its own origin; method and body still follow a 307.
  ASSERT_TRUE(call(ctx_for(s, "secret"), "PUT", "away", Json{{"v", 2}}));
  ASSERT_EQ(other.received().size(), 1u);
  EXPECT_EQ(other.received()[0].method, "PUT");
  EXPECT_EQ(other.received()[0].body, R"({"v":2})");
  EXPECT_FALSE(other.received()[0].has_header("authorization"));

  const std::size_t before_loop = s.received().size();
  auto loop = call(ctx_for(s), "GET", "loop");
  ASSERT_FALSE(loop);
  EXPECT_EQ(loop.error(), "HTTP 失败 [" + s.base() + "/api/v1/loop]: Maximum (10) redirects followed");
  // Eleven requests: the first one plus the ten redirects that were followed. The redirect in the
  // eleventh reply is the one refused.
  EXPECT_EQ(s.received().size(), before_loop + 11);

  auto file = call(ctx_for(s), "GET", "file");
  ASSERT_FALSE(file);
  // The error names the URL that was asked for, not the one the redirect pointed to.
  EXPECT_TRUE(file.error().starts_with("HTTP 失败 [" + s.base() + "/api/v1/file]: ")) << file.error();

  ASSERT_TRUE(call(ctx_for(s), "HEAD", "head"));
  // HEAD is the exception to the rule that a 303 becomes a GET: it stays HEAD on the second
  // request.
  EXPECT_EQ(s.received().back().method, "HEAD");
  EXPECT_EQ(s.received().back().target, "/api/v1/landed");
}

TEST(ApiHttp, InvalidMethodSendsNothing) {
  RawServer s([](const Received&) { return RawServer::reply(200, "OK", "", "{}"); });
  // The method is checked before any connection is made. The last value would have added a header
  // line of its own to the request.
  for (const char* m : {"", "GE T", "GET\r\nX: y"}) {
    auto r = call(ctx_for(s), m, "x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), std::string("非法 HTTP method: ") + m);
  }
  EXPECT_TRUE(s.received().empty());
}

TEST(ApiHttp, SendFailures) {
  CommandCtx ctx;
  ctx.token = "t";
  // Nothing listens on port 1.
  ctx.api_base = "http://127.0.0.1:1";
  auto refused = call(ctx, "GET", "x");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("HTTP 失败 [http://127.0.0.1:1/api/v1/x]: ")) << refused.error();

  // No scheme guessing and no other protocols.
  for (const char* base : {"127.0.0.1:1", "file:///etc"}) {
    ctx.api_base = base;
    auto r = call(ctx, "GET", "x");
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("HTTP 失败 [")) << r.error();
  }

  // A token that would split the request is refused, not sent.
  RawServer s([](const Received&) { return RawServer::reply(200, "OK", "", "{}"); });
  auto split = call(ctx_for(s, "t\r\nX-Evil: 1"), "GET", "x");
  ASSERT_FALSE(split);
  EXPECT_TRUE(split.error().starts_with("HTTP 失败 [")) << split.error();
  EXPECT_TRUE(s.received().empty());
}

TEST(ApiHttp, HungPlatformIsBounded) {
  RawServer s([](const Received&) {
    // The reply comes 1500 ms after the request, far beyond the 200 ms limit set below, so the
    // call can only end through its time-out.
    std::this_thread::sleep_for(1500ms);
    return RawServer::reply(200, "OK", "", "{}");
  });
  auto ctx = ctx_for(s);
  ctx.platform_timeout = 200ms;
  auto r = call(ctx, "GET", "slow");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("HTTP 失败 [")) << r.error();
}

TEST(ApiHttp, TokenFromTheSourceWhenTheContextHasNone) {
  RawServer s([](const Received&) { return RawServer::reply(200, "OK", "application/json", "{}"); });
  std::vector<std::pair<std::string, std::string>> asked;
  std::mutex mu;
  auto ctx = ctx_for(s, "");
  // The source is asked because the context's token is empty. The lock covers a source that runs
  // on another thread; reading the record afterwards needs none, as the call has finished by then.
  ctx.token_source = [&](const std::string& label, const std::string& base) -> std::expected<std::string, std::string> {
    std::lock_guard lock(mu);
    asked.emplace_back(label, base);
    return "fresh";
  };
  ASSERT_TRUE(call(ctx, "GET", "x"));
  ASSERT_EQ(asked.size(), 1u);
  // The source receives the normalized base, prefix included, and the label "cli" although ctx_for
  // sets no label.
  EXPECT_EQ(asked[0], (std::pair<std::string, std::string>{"cli", s.base() + "/api/v1"}));
  EXPECT_EQ(s.received().at(0).header("authorization"), "Bearer fresh");

  // An empty token from the source means no Authorization header at all.
  ctx.token_source = [](const std::string&, const std::string&) -> std::expected<std::string, std::string> {
    return "";
  };
  ASSERT_TRUE(call(ctx, "GET", "x"));
  EXPECT_FALSE(s.received().at(1).has_header("authorization"));
}

TEST(ApiHttp, TokenSourceFailures) {
  CommandCtx ctx;  // empty base: the default one
  std::string asked_base;
  ctx.token_source = [&](const std::string&, const std::string& base) -> std::expected<std::string, std::string> {
    asked_base = base;
    return std::unexpected(std::string("无本地会话凭证(请先在桌面端登录)"));
  };
  auto r = call(ctx, "GET", "x");
  // An error returned by the source reaches the caller unchanged; the prefix seen further down is
  // added only when the source throws or is absent.
  EXPECT_EQ(r, fail("无本地会话凭证(请先在桌面端登录)"));
  // The default base is filled in before the source is asked, so the source never sees the empty
  // string.
  EXPECT_EQ(asked_base, "http://127.0.0.1:4100/api/v1");

  ctx.token_source = [](const std::string&, const std::string&) -> std::expected<std::string, std::string> {
    throw std::runtime_error("worker died");
  };
  r = call(ctx, "GET", "x");
  EXPECT_EQ(r, fail("token 任务失败: worker died"));

  // Neither the context nor the process supplies one.
  ctx.token_source = nullptr;
  // This source is shared by the whole process and serves as the fallback for a context without
  // one. Both must be null to reach the error below.
  pelkor_cmd::registry::set_token_source(nullptr);
  r = call(ctx, "GET", "x");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("token 任务失败: ")) << r.error();
}

namespace {

// Accepts any number of connections and answers none until released; then
// answers each with 200 {} and closes.
class HoldingPlatform {
 public:
  // No port is set before bind, so the kernel picks a free one and getsockname reads it back. The
  // thread starts last, when the socket is listening and the port is known.
  HoldingPlatform() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 64);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] {
      for (;;) {
        int c = ::accept(fd_, nullptr, nullptr);
        // This is how the thread ends: the destructor shuts the socket down, which makes the
        // blocked accept fail.
        if (c < 0) return;
        // Taken only after accept returns. Holding it while waiting for a connection would block
        // held and release.
        std::lock_guard lock(mu_);
        held_.push_back(c);
      }
    });
  }
  ~HoldingPlatform() {
    // Clients still waiting get their answer first. The shutdown that follows is needed because on
    // Linux close alone does not wake a thread blocked in accept.
    release();
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Counts connections accepted but not yet answered; it falls back to zero with each release.
  std::size_t held() {
    std::lock_guard lock(mu_);
    return held_.size();
  }
  void release() {
    // Answers only the connections held at this moment. Ones accepted later wait for another call,
    // which is why the test below calls this repeatedly. MSG_NOSIGNAL keeps a client that has
    // already gone from killing the process with SIGPIPE.
    std::lock_guard lock(mu_);
    const std::string reply = RawServer::reply(200, "OK", "application/json", "{}");
    for (int c : held_) {
      (void)!::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
      ::close(c);
    }
    held_.clear();
  }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
  // Guards held_, which the accepting thread fills while the test thread counts and empties it.
  std::mutex mu_;
  std::vector<int> held_;
  std::thread thread_;
};

}  // namespace

// Control requests' platform calls may take their whole time-out; the page's
// session commands run on the runtime's blocking pool and never wait for them.
TEST(ApiHttp, SlowPlatformCallsLeaveTheBlockingPoolFree) {
  HoldingPlatform platform;
  boost::asio::io_context io;
  CommandCtx ctx;
  ctx.api_base = platform.base();
  ctx.token = "tok";
  const int calls = 16;  // more than the blocking pool's threads
  // Atomic because the completion callbacks run on the loop thread while the test thread polls the
  // count.
  std::atomic<int> ok{0};
  for (int i = 0; i < calls; ++i) {
    boost::asio::co_spawn(io, http(ctx, "GET", "slow", nullptr), [&](std::exception_ptr, auto r) {
      if (r) ++ok;
    });
  }
  // Started after all the calls are spawned, since run returns at once when there is no work.
  std::thread loop([&] { io.run(); });
  // Waits until the platform threads are all stuck on a held connection. Before that point, a free
  // blocking pool would prove nothing.
  ASSERT_TRUE(testsupport::eventually([&] { return platform.held() >= kPlatformThreads; }, 10s));

  // If the platform calls ran on this pool, the 16 of them would occupy it and this task could not
  // finish while the platform holds its replies.
  auto session_command = runtime::Executor::global().spawn_blocking([] { return 42; });
  EXPECT_EQ(session_command.wait_for(10s), std::future_status::ready);
  EXPECT_LE(platform.held(), static_cast<std::size_t>(kPlatformThreads));  // still held, bounded

  // Released, every call completes.
  ASSERT_TRUE(testsupport::eventually(
      [&] {
        // One release is not enough: calls beyond the thread limit connect only once earlier ones
        // have finished, so each poll answers the next batch.
        platform.release();
        return ok == calls;
      },
      30s));
  // With every call completed, the loop has no work left and run returns, so the join does not
  // wait.
  loop.join();
}
