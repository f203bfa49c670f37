// The control server under hostile peers, over real loopback: broken and
// oversized framing, connection floods, bodies that pin memory.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "pelkor_cmd/daemon.hpp"
#include "support/control_server.hpp"
#include "support/http_client.hpp"
#include "support/wait.hpp"

using namespace pelkor_cmd::daemon;
using namespace std::chrono_literals;
using testsupport::eventually;
using testsupport::RawClient;
using testsupport::Server;

namespace {

// `framing` replaces the default chunked header, while `extra` is added after it; passing the
// chunked line as `extra` therefore sends it twice. Both must consist of lines ending in CRLF,
// since the blank line follows directly.
std::string head(const std::string& extra, const std::string& framing = "Transfer-Encoding: chunked\r\n") {
  return "POST /control HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n" + framing + extra + "\r\n";
}

// A chunked request whose body is one chunk of `body`, then `last` (the last
// chunk line and the trailer section).
std::string chunked(const std::string& body, const std::string& last) {
  // Chunk sizes are written in hexadecimal, so a body of 100 bytes gets the line "64". A 64-bit
  // size needs at most 16 digits plus the terminator, well within the buffer.
  char size[32];
  std::snprintf(size, sizeof size, "%zx", body.size());
  return head("") + size + "\r\n" + body + "\r\n" + last;
}

// The space after the number makes the whole code match, not just a prefix of it. An empty reply
// matches nothing, so callers that accept a silent close must test for it separately.
bool status_in(const std::string& reply, std::initializer_list<int> allowed) {
  for (int s : allowed) {
    if (reply.starts_with("HTTP/1.1 " + std::to_string(s) + " ")) return true;
  }
  return false;
}

}  // namespace

// Whatever the framing, the connection ends with a 4xx or a close, and the
// process (this test) lives on to serve the next request.
TEST(ControlServerHostile, FramingEndsTheConnectionNeverTheProcess) {
  Server s;
  // A body with the right token that the server would normally accept. The cases built on it can
  // fail only because of their framing, and it also serves as the check request after each case.
  const std::string ok_body = s.body("emit");
  // The two lengths lie on either side of 65,536, the first just 2 bytes below it.
  const std::string big(65'534, 'v');
  const std::string bigger(70'000, 'v');
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Several rows carry a complete, valid body and break only what follows it. The size "300000" is
  // hexadecimal, so it announces 3,145,728 bytes (3 MiB), although a single byte follows.
  const std::vector<Case> cases = {
      // Trailer fields past what the header store can hold.
      {"trailer value 65,534 bytes", chunked(ok_body, "0\r\nX-T: " + big + "\r\n\r\n")},
      {"trailer value 70,000 bytes", chunked(ok_body, "0\r\nX-T: " + bigger + "\r\n\r\n")},
      {"trailer name 65,534 bytes", chunked(ok_body, "0\r\n" + big + ": v\r\n\r\n")},
      {"trailer of many fields", chunked(
                                     ok_body, "0\r\n" +
                                                  [] {
                                                    std::string t;
                                                    // Here the number of fields is the load, not the
                                                    // size of one: 4000 short lines add up to 42,890
                                                    // bytes, less than the single oversized fields
                                                    // above.
                                                    for (int i = 0; i < 4000; ++i)
                                                      t += "X-" + std::to_string(i) + ": v\r\n";
                                                    return t;
                                                  }() +
                                                  "\r\n")},
      {"trailer never ends", chunked(ok_body, "0\r\nX-T: " + bigger)},
      // Chunk lines.
      {"chunk extension 100,000 bytes", head("") + "5;" + std::string(100'000, 'e') + "\r\n{}{}{\r\n0\r\n\r\n"},
      {"chunk extensions, many", head("") + "5" +
                                     [] {
                                       std::string t;
                                       // Adds 20,000 extensions of 4 bytes, 80,000 bytes on a
                                       // single chunk line, in front of an otherwise correct
                                       // 5-byte chunk.
                                       for (int i = 0; i < 20000; ++i) t += ";a=b";
                                       return t;
                                     }() +
                                     "\r\n{}{}{\r\n0\r\n\r\n"},
      {"last-chunk extension 70,000 bytes", chunked(ok_body, "0;" + bigger + "\r\n\r\n")},
      {"chunk size overflows 64 bits", head("") + "1FFFFFFFFFFFFFFFFF\r\nx\r\n0\r\n\r\n"},
      {"chunk size 2^63", head("") + "8000000000000000\r\nx\r\n0\r\n\r\n"},
      {"chunk size past the body limit", head("") + "300000\r\nx\r\n0\r\n\r\n"},
      {"chunk size line of hex digits", head("") + std::string(100'000, 'f') + "\r\n"},
      {"negative chunk size", head("") + "-5\r\n{}{}{\r\n0\r\n\r\n"},
      // Line endings.
      {"bare LF head", "POST /control HTTP/1.1\nHost: x\nContent-Type: application/json\nContent-Length: 2\n\n{}"},
      {"bare CR head", "POST /control HTTP/1.1\rHost: x\rContent-Type: application/json\r\r{}"},
      {"CR CR LF head", "POST /control HTTP/1.1\r\r\nHost: x\r\n\r\n"},
      {"bare LF chunk line", head("") + "2\n{}\n0\n\n"},
      {"bare CR chunk line", head("") + "2\r{}\r0\r\r"},
      {"LF CR chunk end", head("") + "2\r\n{}\n\r0\r\n\r\n"},
      {"bare LF in trailer", chunked(ok_body, "0\r\nX-T: v\nX-U: w\r\n\r\n")},
      {"NUL in head", std::string("POST /control HTTP/1.1\r\nHost: \0x\r\n\r\n", 34)},
      // Conflicting or nonsense lengths.
      {"length and chunked", head("Content-Length: 2\r\n") + "2\r\n{}\r\n0\r\n\r\n"},
      {"two lengths", head("", "Content-Length: 2\r\nContent-Length: 3\r\n") + "{}"},
      {"negative length", head("", "Content-Length: -1\r\n") + "{}"},
      {"length past 64 bits", head("", "Content-Length: 99999999999999999999999\r\n") + "{}"},
      {"chunked twice", head("Transfer-Encoding: chunked\r\n") + "2\r\n{}\r\n0\r\n\r\n"},
      {"chunked not last", head("", "Transfer-Encoding: chunked, gzip\r\n") + "2\r\n{}\r\n0\r\n\r\n"},
      {"head of 100,000 bytes", "POST /control HTTP/1.1\r\nX-B: " + std::string(100'000, 'h') + "\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      RawClient raw(s.port);
      ASSERT_TRUE(raw.connected());
      // The result is ignored on purpose, because the server may refuse and close before it has
      // taken all the bytes.
      raw.send_all(c.bytes);
      // Ends the sending side while still reading. A case such as the trailer that never ends then
      // gives the server an end of stream instead of leaving it to wait for more.
      raw.shutdown_send();
      const std::string got = raw.read_until_closed(10s);
      EXPECT_TRUE(raw.closed());
      // An empty read is accepted because some inputs fail before there is a request to answer. A
      // 200 is not: it would mean the broken framing had been taken as a valid request.
      EXPECT_TRUE(got.empty() || status_in(got, {400, 413, 431, 501})) << got.substr(0, 120);
    }
    EXPECT_EQ(testsupport::post_json(s.url(), ok_body).status, 200);
  }
  // One call per case, and those are the well-formed follow-up requests. A broken request that
  // reached the handler would push the count above the number of cases, even if its reply looked
  // right.
  EXPECT_EQ(s.handler->calls().size(), cases.size());
}

namespace {

// Asks every client afresh on each call, so it can be polled through eventually() while the server
// is still closing connections.
std::size_t closed_count(std::vector<std::unique_ptr<RawClient>>& clients) {
  return static_cast<std::size_t>(
      std::count_if(clients.begin(), clients.end(), [](auto& c) { return c->check_closed(); }));
}

// "hold" requests wait until released; everything else answers at once.
class GateHandler : public ControlHandler {
 public:
  // Waits by polling a timer rather than blocking, so the thread stays free to accept and serve
  // other connections while requests are held. `released` is never reset, so once it is set later
  // "hold" requests pass straight through.
  boost::asio::awaitable<HandleResult> handle(std::string kind, std::string, Json) override {
    if (kind == "hold") {
      ++entered;
      boost::asio::steady_timer t(co_await boost::asio::this_coro::executor);
      while (!released) {
        t.expires_after(5ms);
        co_await t.async_wait(boost::asio::use_awaitable);
      }
    }
    co_return Json{{"handled", kind}};
  }
  // Atomic because the test's thread reads the count and sets the flag while the handler runs on
  // the loop's thread.
  std::atomic<int> entered{0};
  std::atomic<bool> released{false};
};

// `declared` overrides the Content-Length, which lets a test promise more than it sends, such as a
// 100-byte body of which 5 bytes arrive.
std::string request_bytes(const std::string& body, std::optional<std::uint64_t> declared = std::nullopt) {
  return "POST /control HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
         std::to_string(declared.value_or(body.size())) + "\r\n\r\n" + body;
}

}  // namespace

TEST(ControlServerHostile, AFloodClosesTheConnectionsWaitingLongest) {
  ServeOptions o;
  o.io_timeout = 60s;  // idle ones would otherwise stay for a minute
  o.max_connections = 8;
  Server s(o);
  std::vector<std::unique_ptr<RawClient>> flood;
  for (int i = 0; i < 20; ++i) {
    flood.push_back(std::make_unique<RawClient>(s.port));
    ASSERT_TRUE(flood.back()->connected());
  }
  // A real client still gets through; to make room for it and for the flood
  // beyond the cap, the server closed the longest-waiting idle connections.
  EXPECT_EQ(testsupport::post_json(s.url(), s.body("emit")).status, 200);
  // 20 idle connections plus the real client make 21; with a cap of 8, 13 have to go. Polling
  // waits for at least 13, and the exact comparison after it catches the server closing too many.
  EXPECT_TRUE(eventually([&] { return closed_count(flood) >= 13; })) << closed_count(flood);
  EXPECT_EQ(closed_count(flood), 13u);
  EXPECT_FALSE(flood.back()->check_closed());  // the newest is kept
  // Connections closed to make room get no reply, and those still open have asked for nothing, so
  // nothing may have arrived on any of them.
  for (auto& c : flood) EXPECT_EQ(c->received(), "");
}

TEST(ControlServerHostile, AtTheCapRequestsInsideAHandlerAreNeverClosed) {
  auto gate = std::make_shared<GateHandler>();
  testsupport::TempDir dir;
  testsupport::Loop loop;
  ServeOptions o;
  o.executor = loop.executor();
  o.endpoint_dir = dir.path();
  o.max_connections = 4;
  auto port = serve("quorin", gate, new_auth_store(), o);
  ASSERT_TRUE(port);
  const std::string token = testsupport::slurp(dir.path() / "quorin-app.token");
  std::vector<std::unique_ptr<RawClient>> held;
  for (int i = 0; i < 4; ++i) {
    held.push_back(std::make_unique<RawClient>(*port));
    ASSERT_TRUE(held.back()->send_all(request_bytes(R"({"token":")" + token + R"(","kind":"hold"})")));
  }
  // All four must be inside the handler before the next client connects. One still reading its
  // request would count as waiting and could be closed to make room, which is not the case under
  // test.
  ASSERT_TRUE(eventually([&] { return gate->entered == 4; }));
  RawClient late(*port);
  ASSERT_TRUE(late.connected());
  late.send_all(request_bytes(R"({"token":")" + token + R"(","kind":"emit"})"));
  EXPECT_EQ(late.read_until_closed(10s), "");  // refused, not queued
  EXPECT_TRUE(late.closed());
  // Has to come before the reads below, since the held requests answer only once the flag is set.
  gate->released = true;
  for (auto& c : held) EXPECT_NE(c->read_responses(1, 10s).find("200 OK"), std::string::npos);
}

TEST(ControlServerHostile, BodiesInFlightShareOneBudget) {
  ServeOptions o;
  // Both timeouts are far longer than the test, so a connection that closes was turned away by the
  // budget and not by a deadline.
  o.io_timeout = 60s;
  o.body_timeout = 60s;
  o.body_budget = 4 * kMaxBodyBytes;
  Server s(o);
  // Twelve peers without a token each declare a full-size body and send one
  // byte of it: four fit the budget, the others are turned away at once.
  std::vector<std::unique_ptr<RawClient>> peers;
  for (int i = 0; i < 12; ++i) {
    peers.push_back(std::make_unique<RawClient>(s.port));
    // The declared length is what counts against the budget: one byte is sent, yet 4 *
    // kMaxBodyBytes is used up by four peers, leaving 12 - 4 = 8 to be refused.
    ASSERT_TRUE(peers.back()->send_all(request_bytes("{", kMaxBodyBytes)));
  }
  EXPECT_TRUE(eventually([&] { return closed_count(peers) >= 8; })) << closed_count(peers);
  EXPECT_EQ(closed_count(peers), 8u);
  for (auto& p : peers) {
    // A peer still open is one of the four holders; the server is waiting for the rest of its
    // body, so it has no reply yet.
    if (!p->check_closed()) {
      EXPECT_EQ(p->received(), "");
      continue;
    }
    EXPECT_TRUE(p->received().starts_with("HTTP/1.1 503 ")) << p->received().substr(0, 80);
    EXPECT_NE(p->received().find("Failed to buffer the request body: too many request bodies in flight"),
              std::string::npos);
  }
  // Small requests are not held up by a full budget.
  EXPECT_EQ(testsupport::post_json(s.url(), s.body("emit")).status, 200);
  // Once the holders leave, a full-size body fits again.
  peers.clear();
  // The 200 bytes held back leave room for the token, the keys and the punctuation, so the whole
  // body stays within the limit.
  const std::string big = s.body("emit", R"(,"args":")" + std::string(kMaxBodyBytes - 200, 'a') + "\"");
  // Retried because the server learns of the departed peers asynchronously; until their share is
  // returned, a full-size body may still be refused.
  EXPECT_TRUE(eventually([&] { return testsupport::post_json(s.url(), big).status == 200; }));
}

TEST(ControlServerHostile, ABodyGetsLessTimeThanAnIdleConnection) {
  ServeOptions o;
  o.io_timeout = 60s;
  // Only the body limit is short. If the 60 s limit applied to bodies too, the read below would
  // run out its 10 s without seeing the close.
  o.body_timeout = 200ms;
  Server s(o);
  RawClient trickle(s.port);
  ASSERT_TRUE(trickle.send_all(request_bytes("{\"tok", 100)));
  RawClient idle(s.port);
  ASSERT_TRUE(idle.connected());
  EXPECT_EQ(trickle.read_until_closed(10s), "");
  EXPECT_TRUE(trickle.closed());
  // The idle connection has sent nothing and falls under the 60 s limit, so it must still be open
  // when the started body has already timed out.
  EXPECT_FALSE(idle.check_closed());
  EXPECT_EQ(testsupport::post_json(s.url(), s.body("emit")).status, 200);
}
