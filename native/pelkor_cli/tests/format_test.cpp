// What the tool prints for a session, in both output formats; none of it
// may carry a token.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "pelkor_cli/format.hpp"
#include "pelkor_session/session.hpp"

namespace pelkor_cli {
namespace {

// Encodes without padding, six bits at a time from the top. "[1]" is 24 bits and gives exactly
// four characters, "WzFd". Old bits shift off the top of buf, which does no harm because only the
// lowest pending bits are read.
std::string b64url(std::string_view in) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  unsigned buf = 0;
  int bits = 0;
  for (unsigned char c : in) {
    buf = (buf << 8) | c;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out.push_back(abc[(buf >> bits) & 63]);
    }
  }
  // Two or four bits can be left over; zeros fill them up on the right to make one last character.
  if (bits > 0) out.push_back(abc[(buf << (6 - bits)) & 63]);
  return out;
}

// Header and signature are fixed text and the signature matches nothing, so these tests hold only
// while token_claims reads the payload without verifying it.
std::string jwt(const nlohmann::json& claims) { return "eyJhbGciOiJIUzI1NiJ9." + b64url(claims.dump()) + ".sig"; }

// Pins the process-wide time zone to UTC, so the expected clock times hold on a machine in any
// zone. Tests that print local times must use this fixture. tzset has to follow each change for
// the C library to notice it.
class LocalTimeUtc : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) old_ = tz;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  void TearDown() override {
    // An unset TZ is not the same as an empty one, so the optional remembers which it was and the
    // variable is removed again if it was not there.
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  std::optional<std::string> old_;
};

// The session most tests start from. Its three tokens are distinct, searchable strings, and the
// display name exists only inside the access token's claims, so output that shows it must have
// decoded the token.
pelkor_session::Session admin_session(std::int64_t expires_at) {
  pelkor_session::Session s;
  s.access_token = jwt({{"sub", "usr_admin01"}, {"username", "admin"}, {"name", "林晓"}});
  s.refresh_token = "rt_secret_refresh";
  s.id_token = "id.secret.token";
  s.expires_at = expires_at;
  s.org_id = "org_demo01";
  s.user_key = "usr_admin01:org_demo01";
  s.scopes = {"launcher:quorin:read", "quorin:code:read"};
  s.updated_at = 1'718'179'200'000;  // 2024-06-12 08:00:00 UTC
  s.updated_by = "cli";
  return s;
}

TEST(TokenClaims, ReadsThePayloadOfAJwtAndNothingElse) {
  auto c = token_claims(jwt({{"sub", "u1"}, {"username", "alice"}}));
  ASSERT_TRUE(c.has_value());
  // The third field is the name, which is nullopt when the claim is absent rather than an empty
  // string.
  EXPECT_EQ(*c, (TokenClaims{"u1", "alice", std::nullopt}));
  // Padding and the standard alphabet's characters are tolerated.
  EXPECT_EQ(token_claims("h." + b64url(R"({"sub":"x"})") + "==.s")->sub, "x");
  for (const char* bad : {"", "opaque-token", "a.b", "a.!!!.c", "a.bm90IGpzb24.c"}) {
    EXPECT_FALSE(token_claims(bad).has_value()) << bad;
  }
  EXPECT_EQ(token_claims("a." + b64url("[1]") + ".c"), std::nullopt);  // not an object
}

TEST(TokenClaims, UserKeyIsWhatTheConsoleWrites) {
  EXPECT_EQ(console_user_key(jwt({{"sub", "usr_1"}}), "org_9"), "usr_1:org_9");
  // An unreadable token leaves the part before the colon empty but keeps the colon, just as a
  // missing organisation does on the other side.
  EXPECT_EQ(console_user_key("opaque", "org_9"), ":org_9");
  EXPECT_EQ(console_user_key(jwt({{"sub", "usr_1"}}), ""), "usr_1:");
}

TEST_F(LocalTimeUtc, TimesAreLocalZhCnWithA24HourClock) {
  EXPECT_EQ(format_local_time(1'718'179'200'000), "2024/6/12 08:00:00");
  // This is 10 h 59 min 59.999 s after the line above: the milliseconds are cut off, not rounded
  // up to 19:00:00.
  EXPECT_EQ(format_local_time(1'718'218'799'999), "2024/6/12 18:59:59");
  EXPECT_EQ(format_local_time(0), "1970/1/1 00:00:00");
  // One millisecond before the epoch must round down to the previous second. Plain integer
  // division would give -1 / 1000 = 0 and print 1970.
  EXPECT_EQ(format_local_time(-1), "1969/12/31 23:59:59");
}

TEST(Remaining, RoundsDownToTheLargestUsefulUnit) {
  struct Case {
    std::int64_t ms;
    const char* want;
  };
  // The values sit on both sides of each change of unit: 59'999 ms is still 59 seconds and 60'000
  // is one minute. Hours run up to 47 h 59 min, and days begin at 48 hours. Zero already counts as
  // expired.
  for (const auto& c : std::vector<Case>{{-5, "已过期"},
                                         {0, "已过期"},
                                         {999, "剩余 0 秒"},
                                         {59'999, "剩余 59 秒"},
                                         {60'000, "剩余 1 分钟"},
                                         {3'599'999, "剩余 59 分钟"},
                                         {3'600'000, "剩余 1 小时 0 分钟"},
                                         {(47 * 60 + 59) * 60'000LL, "剩余 47 小时 59 分钟"},
                                         {48 * 3'600'000LL, "剩余 2 天"}}) {
    EXPECT_EQ(format_remaining(c.ms), c.want) << c.ms;
  }
}

TEST_F(LocalTimeUtc, StatusJsonNamesTheUserAndCarriesNoToken) {
  const std::int64_t now = 1'718'179'200'000;
  auto s = admin_session(now + 3'600'000);
  auto j = status_json(s, false, now);
  // Compared as text, not as parsed JSON, so the order of the keys and the closing newline are
  // part of what is checked.
  const std::string want = R"({"signedIn":true,"userKey":"usr_admin01:org_demo01","user":"usr_admin01",)"
                           R"("username":"admin","name":"林晓","orgId":"org_demo01","expiresAt":1718182800000,)"
                           R"("expired":false,"scopes":["launcher:quorin:read","quorin:code:read"],)"
                           R"("updatedAt":1718179200000,"updatedBy":"cli"})"
                           "\n";
  EXPECT_EQ(json_line(j), want);
  // A session that expires exactly now is already expired.
  EXPECT_TRUE(status_json(admin_session(now), false, now)["expired"].get<bool>());

  // An opaque token still gives a status, with the identity from the record.
  s.access_token = "opaque";
  s.org_id.reset();
  auto opaque = status_json(s, false, now);
  EXPECT_TRUE(opaque["user"].is_null());
  EXPECT_TRUE(opaque["orgId"].is_null());
  EXPECT_EQ(opaque["userKey"], "usr_admin01:org_demo01");
}

TEST(StatusJson, SignedOutSaysWhetherTheUserSignedOutExplicitly) {
  EXPECT_EQ(json_line(status_json(std::nullopt, true, 0)), "{\"signedIn\":false,\"loggedOut\":true}\n");
  EXPECT_EQ(json_line(status_json(std::nullopt, false, 0)), "{\"signedIn\":false,\"loggedOut\":false}\n");
  EXPECT_EQ(signed_out_text(true), "未登录(已退出登录),运行 pelkor login 登录\n");
  EXPECT_EQ(signed_out_text(false), "未登录,运行 pelkor login 登录\n");
}

TEST_F(LocalTimeUtc, StatusTextIsOneLabelledLinePerFact) {
  const std::int64_t now = 1'718'179'200'000;
  // 59 minutes and 10 ms ahead: both the clock time (08:59:00) and the remaining time drop the odd
  // milliseconds.
  auto s = admin_session(now + 59 * 60'000 + 10);
  EXPECT_EQ(status_text(s, now),
            "已登录\n"
            "  用户:   admin · 林晓 (usr_admin01)\n"
            "  组织:   org_demo01\n"
            "  到期:   2024/6/12 08:59:00 (剩余 59 分钟)\n"
            "  权限:   launcher:quorin:read, quorin:code:read\n"
            "  写入者: cli · 2024/6/12 08:00:00\n");

  s.access_token = "opaque";
  s.org_id.reset();
  s.scopes.clear();
  std::string t = status_text(s, now);
  // Without readable claims there is no name to show, so the line falls back to the stored
  // user_key.
  EXPECT_NE(t.find("  用户:   usr_admin01:org_demo01\n"), std::string::npos) << t;
  EXPECT_NE(t.find("  组织:   (无)\n"), std::string::npos) << t;
  EXPECT_NE(t.find("  权限:   (无)\n"), std::string::npos) << t;
}

TEST(StatusOutput, NeverContainsAToken) {
  auto s = admin_session(pelkor_session::now_ms() + 1000);
  std::string all = status_text(s, 0) + json_line(status_json(s, false, 0));
  // Tokens are searched for whole, since single claims such as the user name are meant to appear.
  for (const auto& secret : {s.access_token, s.refresh_token, *s.id_token}) {
    EXPECT_EQ(all.find(secret), std::string::npos) << secret;
  }
}

TEST(AnswerText, JsonIsReformattedAndAnythingElsePassesThrough) {
  struct Case {
    std::string body;
    bool compact;
    std::string want;
  };
  // Covers key order kept as received (b before a), Chinese text left unescaped, and the final
  // newline, which is added when missing, not doubled when present, and not added to an empty
  // answer.
  for (const auto& c : std::vector<Case>{
           {R"({"b":1,"a":[true]})", false, "{\n  \"b\": 1,\n  \"a\": [\n    true\n  ]\n}\n"},
           {R"({ "b": 1, "a": [true] })", true, "{\"b\":1,\"a\":[true]}\n"},
           {"\"中文\"", true, "\"中文\"\n"},
           {"<html>oops</html>", false, "<html>oops</html>\n"},
           {"line\n", true, "line\n"},
           {"", false, ""},
       }) {
    EXPECT_EQ(answer_text(c.body, c.compact), c.want) << c.body;
  }
}

}  // namespace
}  // namespace pelkor_cli
