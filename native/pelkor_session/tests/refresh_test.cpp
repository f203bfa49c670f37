// Renewal against a real loopback HTTP server and real lock holders.

#include <gtest/gtest.h>

#include "pelkor_session/lock.hpp"
#include "pelkor_session/refresh.hpp"
#include "pelkor_session/store.hpp"
#include "test_support.hpp"

using namespace pelkor_session;
using namespace std::chrono_literals;
using nlohmann::json;
using testsupport::make_session;

namespace {

class RefreshTest : public ::testing::Test {
 protected:
  testsupport::TempDir tmp;
  std::filesystem::path dir = tmp.path() / "runtime";
  std::filesystem::path file = dir / "pelkor-session.json";
  testsupport::ScopedRuntimeDir env{dir};
  testsupport::HttpServer server;

  // Expires 20 seconds ahead, so it is still valid but close enough to its end to be renewed. A
  // session with 600 seconds left is returned as it is.
  Session stale() {
    auto s = make_session("old-access", "old-refresh", now_ms() + 20'000, "org-1", "alice:org-1");
    s.id_token = "old-id";
    s.scopes = {"quorin:code:read"};
    return s;
  }
  // Runs the whole path with the real HTTP renewal. The label doesn't show up in sessions renewed
  // this way, since the renewal itself sets updated_by to cli.
  std::expected<std::string, SessionError> token() {
    return refresh::get_valid_token("label", server.base(), refresh::refresh_via_core);
  }
  void reply(int status, std::string reason, std::string body) {
    server.set_reply({status, std::move(reason), std::move(body), 0ms});
  }
};

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

TEST_F(RefreshTest, FreshTokenNeedsNoLockAndNoNetwork) {
  ASSERT_TRUE(store::write_unlocked(make_session("fresh", "r", now_ms() + 600'000)));
  auto held = lock::SessionLock::try_acquire();  // any lock wait would show as a 5 s delay
  ASSERT_TRUE(held && held->has_value());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(token(), "fresh");
  EXPECT_LT(seconds_since(start), 2.0);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(RefreshTest, RenewalWritesNewTokensAsCli) {
  ASSERT_TRUE(store::write_unlocked(stale()));
  // Besides the normal fields this carries a number among the scopes, which is dropped while its
  // neighbours are kept, and an unknown key, which is ignored.
  reply(200, "OK",
        R"({"access_token":"new-access","refresh_token":"new-refresh","expires_in":600,"id_token":"new-id",)"
        R"("org_id":"org-2","scopes":["a",7,"b"],"other":1})");
  const auto before = now_ms();
  EXPECT_EQ(token(), "new-access");

  auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "POST");
  EXPECT_EQ(reqs[0].target, "/api/v1/auth/refresh");
  // Exact text, so key order counts too. The refresh token travels in the body and no
  // authorization header is sent.
  EXPECT_EQ(reqs[0].body, R"({"organizationId":"org-1","refreshToken":"old-refresh"})");
  EXPECT_TRUE(reqs[0].headers["content-type"].starts_with("application/json"));
  EXPECT_FALSE(reqs[0].headers.contains("authorization"));

  auto s = *store::read();
  EXPECT_EQ(s.access_token, "new-access");
  EXPECT_EQ(s.refresh_token, "new-refresh");
  EXPECT_EQ(s.id_token, "new-id");
  EXPECT_EQ(s.org_id, "org-2");
  EXPECT_EQ(s.user_key, "alice:org-1");  // carried over
  EXPECT_EQ(s.scopes, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(s.updated_by, "cli");
  EXPECT_EQ(s.version, 1u);
  // The server's 600 seconds become 600,000 ms. The clock is read before and after the call, so
  // the expiry is bracketed without a fake clock.
  EXPECT_GE(s.expires_at, before + 600'000);
  EXPECT_LE(s.expires_at, now_ms() + 600'000);
  // Exact equality holds only if both times come from one clock reading.
  EXPECT_EQ(s.expires_at - s.updated_at, 600'000);
}

TEST_F(RefreshTest, MissingOptionalFieldsFallBack) {
  auto stored = stale();
  // Without an org the request leaves organizationId out instead of sending null.
  stored.org_id.reset();
  ASSERT_TRUE(store::write_unlocked(stored));
  // Optional fields of the wrong type are treated as missing: the number 5 keeps the old refresh
  // token, 1.5 gives the default hour of 3,600,000 ms, and a string for scopes keeps the stored
  // list.
  reply(200, "OK", R"({"access_token":"n1","refresh_token":5,"expires_in":1.5,"scopes":"x"})");
  const auto before = now_ms();
  EXPECT_EQ(token(), "n1");
  EXPECT_EQ(server.requests().at(0).body, R"({"refreshToken":"old-refresh"})");
  auto s = *store::read();
  EXPECT_EQ(s.refresh_token, "old-refresh");
  EXPECT_FALSE(s.id_token);  // the stored one is not kept
  EXPECT_FALSE(s.org_id);
  EXPECT_EQ(s.scopes, stored.scopes);
  EXPECT_GE(s.expires_at, before + 3'600'000);
  EXPECT_LE(s.expires_at, now_ms() + 3'600'000);
}

TEST(RefreshFields, ResponseRules) {
  Session stored = make_session("a", "r", 0, "org-1", "u");
  stored.id_token = "id";
  const std::int64_t now = 1'000'000;
  struct Case {
    const char* body;
    std::int64_t expires_at;
  };
  // expires_in is in seconds and now in milliseconds: -10 gives 1,000,000 - 10,000 = 990,000, an
  // expiry already past. The largest signed 64-bit value would overflow when multiplied and is
  // capped; one more doesn't fit the type, so it counts as missing and gives 4,600,000.
  const std::vector<Case> cases = {
      {R"({"access_token":"x"})", now + 3'600'000},
      {R"({"access_token":"x","expires_in":-10})", now - 10'000},
      {R"({"access_token":"x","expires_in":9223372036854775807})", INT64_MAX},  // saturates
      {R"({"access_token":"x","expires_in":9223372036854775808})", now + 3'600'000},
      {R"({"access_token":"x","expires_in":"60"})", now + 3'600'000},
  };
  for (const auto& c : cases) {
    auto s = refresh::detail::renewed_session(json::parse(c.body), stored, now);
    ASSERT_TRUE(s) << c.body;
    EXPECT_EQ(s->expires_at, c.expires_at) << c.body;
    EXPECT_EQ(s->updated_at, now);
    // The org falls back to the stored one, but the ID token doesn't, because the response carried
    // none.
    EXPECT_EQ(s->org_id, "org-1");
    EXPECT_FALSE(s->id_token);
  }
  // Bodies that are valid JSON but not objects end in the same error as a missing or non-string
  // token, not in an exception.
  for (const char* bad : {R"({"access_token":1})", R"({})", R"([])", R"("x")", "null"}) {
    auto s = refresh::detail::renewed_session(json::parse(bad), stored, now);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error(), "refresh 响应无 access_token");
  }
  auto empty_org = stored;
  empty_org.org_id = "";
  // An org that is present but empty is still sent; only an absent one drops the key.
  EXPECT_EQ(refresh::detail::refresh_body(empty_org), R"({"organizationId":"","refreshToken":"r"})");
  // For a known status the standard phrase replaces the server's wording; the server's own text is
  // used only for a code without one.
  EXPECT_EQ(refresh::detail::status_text(401, "Nope"), "401 Unauthorized");
  EXPECT_EQ(refresh::detail::status_text(599, "Custom"), "599 Custom");
}

TEST_F(RefreshTest, FailuresLeaveTheFileUnchanged) {
  ASSERT_TRUE(store::write_unlocked(stale()));
  const auto before = testsupport::read_file(file);
  struct Case {
    int status;
    const char* reason;
    const char* body;
    std::string expected_prefix;
    // False where the message ends in the JSON parser's own text, so only the beginning is
    // compared.
    bool exact;
  };
  const std::vector<Case> cases = {
      {200, "OK", R"({"token":"x"})", "续期失败: refresh 响应无 access_token", true},
      {401, "Unauthorized", R"({"message":"bad token"})", "续期失败: refresh HTTP 401 Unauthorized", true},
      {503, "Service Unavailable", "", "续期失败: refresh HTTP 503 Service Unavailable", true},
      {200, "OK", "not json", "续期失败: refresh 解析失败: ", false},
  };
  // One stored session serves all cases: as a failure leaves it stale, each round tries to renew
  // again. Each round also depends on the previous one having released the lock.
  for (const auto& c : cases) {
    reply(c.status, c.reason, c.body);
    auto r = token();
    ASSERT_FALSE(r) << c.body;
    EXPECT_EQ(r.error().kind(), SessionError::Kind::RefreshFailed);
    if (c.exact) {
      EXPECT_EQ(r.error().display(), c.expected_prefix);
    } else {
      EXPECT_TRUE(r.error().display().starts_with(c.expected_prefix)) << r.error().display();
    }
    EXPECT_EQ(testsupport::read_file(file), before);
  }
}

TEST_F(RefreshTest, UnreachablePlatformAndTimeout) {
  auto stored = stale();
  // Nothing listens on the port a just-closed server had.
  int dead_port;
  {
    testsupport::HttpServer gone;
    dead_port = gone.port();
  }
  // Calls the renewal directly, so neither the store nor the lock is involved.
  auto r = refresh::refresh_via_core("http://127.0.0.1:" + std::to_string(dead_port) + "/api/v1", stored);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("refresh 请求失败: ")) << r.error();

  server.set_reply({200, "OK", R"({"access_token":"late"})", 1500ms});
  // This overload takes the timeout. The reply arrives after 1500 ms, well past the 300 ms limit,
  // and the result has the same prefix as a refused connection.
  r = refresh::detail::refresh_via_core(server.base(), stored, 300ms);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("refresh 请求失败: ")) << r.error();
}

TEST_F(RefreshTest, NoSessionOnceTheLockIsHeld) {
  int calls = 0;
  // Counts its calls to show that renewal isn't attempted without a session. The lock is still
  // taken first, since another process may be storing one.
  auto r = refresh::get_valid_token("cli", server.base(), [&](const std::string&, const Session& s) {
    ++calls;
    return std::expected<Session, std::string>(s);
  });
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), SessionError::Kind::NoSession);
  EXPECT_EQ(calls, 0);
  // The lock was taken (the directory and file exist) and released.
  EXPECT_TRUE(std::filesystem::exists(dir / "pelkor-session.lock"));
  auto again = lock::SessionLock::try_acquire();
  EXPECT_TRUE(again && again->has_value());
}

TEST_F(RefreshTest, WriterLabelOnlyFillsAnEmptyUpdatedBy) {
  ASSERT_TRUE(store::write_unlocked(stale()));
  // The injected renewal returns an empty updated_by, and only then is the caller's label filled
  // in. A renewal that names its writer keeps that name.
  auto r = refresh::get_valid_token("desk", server.base(), [](const std::string& base, const Session& s) {
    EXPECT_TRUE(base.ends_with("/api/v1"));
    Session n = s;
    n.access_token = "custom";
    n.refresh_token = "custom-r";
    n.expires_at = s.expires_at + 1'000'000;
    n.updated_by = "";
    return std::expected<Session, std::string>(n);
  });
  EXPECT_EQ(r, "custom");
  EXPECT_EQ(store::read()->updated_by, "desk");
}

TEST_F(RefreshTest, BusyWhileAnotherProcessHoldsTheLock) {
  ASSERT_TRUE(store::write_unlocked(stale()));
  auto holder = testsupport::helper({"hold-lock", "-1"});
  ASSERT_EQ(holder->read_line(5s), "locked");
  const auto start = std::chrono::steady_clock::now();
  auto r = token();
  const double took = seconds_since(start);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), SessionError::Kind::RefreshBusy);
  EXPECT_EQ(r.error().display(), "凭证续期中,稍后重试");
  // More than the five seconds of a lock wait, so the call must not give up the moment that wait
  // ends. The upper bound catches a second full wait.
  EXPECT_GE(took, 5.5);
  EXPECT_LT(took, 9.0);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(RefreshTest, HolderRenewalDuringTheWaitIsUsed) {
  ASSERT_TRUE(store::write_unlocked(stale()));
  auto fresh = make_session("theirs", "their-r", now_ms() + 600'000, "org-1", "alice:org-1");
  fresh.updated_by = "cli";
  // The helper writes the given session after 1000 ms but never releases the lock. The token can
  // therefore come only from reading the file again, not from winning the lock, and no second
  // renewal is sent.
  auto holder = testsupport::helper({"hold-lock", "-1", "1000", *to_json_text(fresh)});
  ASSERT_EQ(holder->read_line(5s), "locked");
  auto r = token();
  EXPECT_EQ(r, "theirs");
  EXPECT_TRUE(server.requests().empty());
}
