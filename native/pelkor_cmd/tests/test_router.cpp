// The control route as a plain function: no sockets on the server side.

#include <gtest/gtest.h>

#include <boost/beast/http.hpp>

#include <set>
#include <sstream>

#include "pelkor_cmd/daemon.hpp"
#include "support/coro.hpp"
#include "support/raw_server.hpp"
#include "support/recording_handler.hpp"

using namespace pelkor_cmd::daemon;
using testsupport::run_awaitable;

namespace {

// Has the shape gen_token produces, 64 lower-case hex digits, but is fixed so that request bodies
// can be written around it.
constexpr const char* kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// The tests keep their own pointers to the handler and the store that the state uses. They can
// therefore sign a user in, poison the store or read the recorded calls, although the state itself
// is const.
struct Fixture {
  std::shared_ptr<testsupport::RecordingHandler> handler = std::make_shared<testsupport::RecordingHandler>();
  SharedAuthStore auth = new_auth_store();
  std::shared_ptr<const DaemonState> state =
      std::make_shared<const DaemonState>(DaemonState{kToken, "quorin", handler, auth});

  HttpResponse call(std::string body, std::string method = "POST", std::string target = "/control",
                    std::string content_type = "application/json") {
    HttpRequest req{std::move(method), std::move(target), {}, std::move(body)};
    // An empty argument leaves the header out altogether, which is how a request without a content
    // type is made.
    if (!content_type.empty()) req.headers.emplace_back("Content-Type", content_type);
    return run_awaitable(route(*state, std::move(req)));
  }
  // The extra text is pasted in before the closing brace, so it has to start with a comma:
  // body("api", R"(,"path":"x")") ends in "kind":"api","path":"x"}. It may also repeat a key,
  // which DecodeFailures uses.
  static std::string body(const std::string& kind, const std::string& extra = "") {
    return std::string(R"({"token":")") + kToken + R"(","kind":")" + kind + "\"" + extra + "}";
  }
};

// Throws if the body is not JSON, which fails the calling test.
Json json_of(const HttpResponse& r) { return Json::parse(r.body); }

}  // namespace

TEST(ControlRoute, RejectionsBeforeTheBody) {
  Fixture f;
  struct Case {
    const char* method;
    const char* target;
    const char* content_type;
    std::string body;
    unsigned status;
    const char* text;  // exact body
  };
  // Most rows carry a body with the right token and kind, so the refusal can only come from the
  // path, method or content type. "/control/x" shows that the path must match exactly and not just
  // as a prefix.
  const Case cases[] = {
      {"POST", "/other", "application/json", Fixture::body("emit"), 404, ""},
      {"POST", "/control/x", "application/json", Fixture::body("emit"), 404, ""},
      {"GET", "/control", "application/json", "", 405, ""},
      {"PUT", "/control", "application/json", Fixture::body("emit"), 405, ""},
      {"POST", "/control", "", Fixture::body("emit"), 415, "Expected request with `Content-Type: application/json`"},
      {"POST", "/control", "text/plain", Fixture::body("emit"), 415,
       "Expected request with `Content-Type: application/json`"},
      {"POST", "/control", "application/json", std::string(kMaxBodyBytes + 1, ' '), 413,
       "Failed to buffer the request body: length limit exceeded"},
      // The content type is judged before the size.
      {"POST", "/control", "text/plain", std::string(kMaxBodyBytes + 1, ' '), 415,
       "Expected request with `Content-Type: application/json`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.target + " " + c.content_type);
    auto r = f.call(c.body, c.method, c.target, c.content_type);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, c.text);
  }
  // None of the refused requests above got as far as the handler.
  EXPECT_TRUE(f.handler->calls().empty());
  auto r405 = f.call("", "GET");
  ASSERT_EQ(r405.headers.size(), 1u);
  EXPECT_EQ(r405.headers[0], (std::pair<std::string, std::string>{"Allow", "POST"}));
}

TEST(ControlRoute, DecodeFailures) {
  Fixture f;
  auto bad_json = f.call("{not json");
  EXPECT_EQ(bad_json.status, 400u);
  EXPECT_TRUE(bad_json.body.starts_with("Failed to parse the request body as JSON: ")) << bad_json.body;
  EXPECT_EQ(bad_json.content_type, "text/plain; charset=utf-8");

  // All three are valid JSON of the wrong shape, so they give 422 and not the 400 of a syntax
  // error: a missing token, a repeated kind and a kind that is a number. The last one also has a
  // wrong token, so decoding comes before the token check.
  for (const std::string& body : {std::string(R"({"kind":"emit"})"), Fixture::body("emit", R"(,"kind":"api")"),
                                  std::string(R"({"token":"x","kind":7})")}) {
    SCOPED_TRACE(body);
    auto r = f.call(body);
    EXPECT_EQ(r.status, 422u);
    EXPECT_TRUE(r.body.starts_with("Failed to deserialize the JSON body into the target type: ")) << r.body;
  }
  // A body of exactly the limit is read and judged on its content.
  std::string at_limit = Fixture::body("emit");
  // JSON allows trailing spaces, so the padded body is still a valid request of exactly the limit.
  // One byte more is a 413, as tested above.
  at_limit += std::string(kMaxBodyBytes - at_limit.size(), ' ');
  EXPECT_EQ(f.call(at_limit).status, 200u);
}

TEST(ControlRoute, TokenIsCheckedFirst) {
  Fixture f;
  // Right in length and alphabet, so only its content can give it away.
  const std::string previous_run = gen_token();
  // Besides the fresh token, these are near misses: empty, one character short and one too long. A
  // comparison of just the common prefix would accept the last.
  for (const std::string& token :
       {previous_run, std::string(""), std::string(kToken).substr(1), std::string(kToken) + "0"}) {
    auto r = f.call(R"({"token":")" + token + R"(","kind":"emit"})");
    EXPECT_EQ(r.status, 401u);
    EXPECT_EQ(r.content_type, "application/json");
    EXPECT_EQ(json_of(r), Json::parse(R"({"error":"bad token"})"));
  }
  // Wrong token on an api request: the store is never consulted (it is
  // poisoned here, which would read as "not signed in" otherwise).
  try {
    (void)f.auth->write([](auto&) { throw std::runtime_error("x"); });
  } catch (...) {}
  // With a valid token this request would get a 400 from the poisoned store, as
  // ApiNeedsASignedInUser shows. The 401 therefore means the token was judged first.
  EXPECT_EQ(f.call(R"({"token":"nope","kind":"api"})").status, 401u);
  EXPECT_TRUE(f.handler->calls().empty());
}

TEST(ControlRoute, HandlerKindsAndReplies) {
  Fixture f;
  auto ok = f.call(Fixture::body("emit", R"(,"target":"app:x","args":{"a":1})"));
  EXPECT_EQ(ok.status, 200u);
  EXPECT_EQ(json_of(ok), Json::parse(R"({"handled":"emit"})"));

  // Upper-case "API" is not a platform call.
  auto upper = f.call(Fixture::body("API"));
  EXPECT_EQ(upper.status, 200u);

  // A refusal returned by the handler is the caller's error, 400; an exception thrown from it is a
  // 500. Both are reported as a JSON object with "error".
  auto refused = f.call(Fixture::body("fail", R"(,"target":"t")"));
  EXPECT_EQ(refused.status, 400u);
  EXPECT_EQ(json_of(refused), Json::parse(R"({"error":"refused t"})"));

  auto thrown = f.call(Fixture::body("throw"));
  EXPECT_EQ(thrown.status, 500u);
  EXPECT_TRUE(json_of(thrown).contains("error"));

  auto calls = f.handler->calls();
  // All four requests reached the handler, including the upper-case kind and the two that failed.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].target, "app:x");
  EXPECT_EQ(calls[0].args, Json::parse(R"({"a":1})"));
  EXPECT_EQ(calls[1].kind, "API");
  // Fields left out of the request arrive as an empty target and null args instead of being a
  // decode error.
  EXPECT_EQ(calls[1].target, "");
  EXPECT_TRUE(calls[1].args.is_null());
}

TEST(ControlRoute, ApiNeedsASignedInUser) {
  Fixture f;
  // The raw string needs its own delimiter: the message ends in a parenthesis followed by a quote,
  // which would close a plain R"( literal too early.
  const Json not_signed_in = Json::parse(R"j({"error":"桌面端未登录(无当前用户凭证)"})j");
  auto empty = f.call(Fixture::body("api", R"(,"method":"GET","path":"x")"));
  EXPECT_EQ(empty.status, 400u);
  EXPECT_EQ(json_of(empty), not_signed_in);

  try {
    (void)f.auth->write([](auto&) { throw std::runtime_error("x"); });
  } catch (...) {}
  // A poisoned store reads as having no user, so the caller gets the same answer as for an empty
  // one and not the lock error.
  auto poisoned = f.call(Fixture::body("api", R"(,"method":"GET","path":"x")"));
  EXPECT_EQ(poisoned.status, 400u);
  EXPECT_EQ(json_of(poisoned), not_signed_in);
  // Requests of kind "api" are not handed to the handler, not even when they fail.
  EXPECT_TRUE(f.handler->calls().empty());
}

TEST(ControlRoute, ApiCallsThePlatformWithTheUsersToken) {
  testsupport::RawServer platform([](const testsupport::Received& r) {
    if (r.target == "/api/v1/fail") {
      return testsupport::RawServer::reply(403, "Forbidden", "application/json", R"({"message":"no"})");
    }
    // Echoes the target, so the reply itself shows which path was requested.
    return testsupport::RawServer::reply(200, "OK", "application/json", R"({"seen":")" + r.target + "\"}");
  });
  Fixture f;
  // The base ends in a slash and the path below starts with two, yet they have to join into the
  // single "/api/v1/quorin/codes".
  ASSERT_TRUE(f.auth->replace(UserAuth{"user-tok", platform.base() + "/", std::string("org-1")}));

  auto ok = f.call(Fixture::body("api", R"(,"method":"POST","path":"//quorin/codes","body":{"n":1})"));
  EXPECT_EQ(ok.status, 200u);
  EXPECT_EQ(json_of(ok), Json::parse(R"({"seen":"/api/v1/quorin/codes"})"));

  auto denied = f.call(Fixture::body("api", R"(,"method":"GET","path":"fail")"));
  // The platform's 403 is not passed on as the status. The caller gets 400 for any failed call
  // here, and the original status only appears in the error text.
  EXPECT_EQ(denied.status, 400u);
  EXPECT_EQ(json_of(denied), (Json{{"error", R"(HTTP 403 Forbidden: {"message":"no"})"}}));

  // A missing method decodes as an empty string and is refused by the engine, so this is a 400 and
  // not a 422.
  auto no_method = f.call(Fixture::body("api", R"(,"path":"x")"));
  EXPECT_EQ(no_method.status, 400u);
  EXPECT_EQ(json_of(no_method), (Json{{"error", "非法 HTTP method: "}}));

  auto seen = platform.received();
  ASSERT_EQ(seen.size(), 2u);  // the bad method never went out
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].header("authorization"), "Bearer user-tok");
  EXPECT_EQ(seen[0].body, R"({"n":1})");
  // The organisation is not passed on.
  for (const auto& h : seen[0].headers) EXPECT_EQ(h.second.find("org-1"), std::string::npos);
}

TEST(ControlRoute, ReplyHeadIsWhatBeastWouldWrite) {
  // Every kind of reply the route gives, in both versions, kept alive or not:
  // the head written by hand plus the body is byte for byte Beast's message.
  Fixture f;
  // The last three replies are built directly, as they belong to reading the body, which happens
  // before the route is called.
  std::vector<HttpResponse> replies = {
      f.call(Fixture::body("emit")),
      f.call(Fixture::body("fail")),
      f.call(Fixture::body("throw")),
      f.call(R"({"token":"wrong","kind":"emit"})"),
      f.call("{", "POST"),
      f.call("[]", "POST"),
      f.call("", "POST", "/other"),
      f.call("", "GET"),
      f.call("{}", "POST", "/control", "text/plain"),
      body_too_large(),
      bodies_over_budget(),
      body_read_failed("bad chunk"),
  };
  std::set<unsigned> statuses;
  for (const auto& reply : replies) statuses.insert(reply.status);
  // Proves the list really covers these ten statuses. Without it, a reply that changed its status
  // would quietly leave a gap in the comparison below.
  EXPECT_EQ(statuses, (std::set<unsigned>{200, 400, 401, 404, 405, 413, 415, 422, 500, 503}));
  namespace http = boost::beast::http;
  for (const auto& reply : replies) {
    // Beast writes versions as two digits: 10 is HTTP/1.0 and 11 is HTTP/1.1.
    for (unsigned version : {10u, 11u}) {
      for (bool keep_alive : {true, false}) {
        SCOPED_TRACE(std::to_string(reply.status) + " HTTP/" + std::to_string(version) + (keep_alive ? " keep" : ""));
        // Beast writes fields in the order they were set, and the comparison is byte for byte, so
        // the order of the calls below is part of what is expected.
        http::response<http::string_body> res{static_cast<http::status>(reply.status), version};
        if (!reply.content_type.empty()) res.set(http::field::content_type, reply.content_type);
        for (const auto& [name, value] : reply.headers) res.set(name, value);
        res.body() = reply.body;
        // The Connection header depends on both values: 1.1 adds "close" when not kept alive, 1.0
        // adds "keep-alive" when kept, and the other two combinations add nothing.
        res.keep_alive(keep_alive);
        // Must come after the body is set, because it takes Content-Length from the body's size.
        res.prepare_payload();
        std::ostringstream beast;
        beast << res;
        EXPECT_EQ(response_head(reply, version, keep_alive) + reply.body, beast.str());
      }
    }
  }
}
