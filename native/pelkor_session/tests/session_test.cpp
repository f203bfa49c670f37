/*
 * Pins down the JSON form of a session record, the rules for reading it back, and the small
 * helpers around it: the derived user key, freshness, the clock, the runtime paths and the error
 * texts. The serialising tests start from a record with its optional fields set and strip or spoil
 * copies of it. The parsing test splices fragments into a fixed tail, so that a row departs from a
 * valid record in one chosen respect. The path test changes process-wide environment variables and
 * restores them at its end.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "pelkor_session/session.hpp"
#include "test_support.hpp"

using namespace pelkor_session;

namespace {

// Sets the optional fields too, so the serialiser has to write those keys. The negative expiry
// shows that the sign survives, and updated_at needs more than 32 bits.
Session full_record() {
  Session s;
  s.version = 1;
  s.access_token = "a.b.c";
  s.refresh_token = "r-1";
  s.id_token = "id-1";
  s.expires_at = -5;
  s.org_id = "org-1";
  s.user_key = "alice:org-1";
  s.scopes = {"quorin:code:read", "quorin:code:write"};
  s.updated_at = 1700000000000;
  s.updated_by = "desktop";
  return s;
}

}  // namespace

TEST(SessionJson, WritesTheFileFormExactly) {
  // The whole text is compared, so key order, two-space indentation and the missing final newline
  // are all part of the expected form.
  EXPECT_EQ(*to_json_text(full_record()),
            "{\n"
            "  \"version\": 1,\n"
            "  \"accessToken\": \"a.b.c\",\n"
            "  \"refreshToken\": \"r-1\",\n"
            "  \"idToken\": \"id-1\",\n"
            "  \"expiresAt\": -5,\n"
            "  \"orgId\": \"org-1\",\n"
            "  \"userKey\": \"alice:org-1\",\n"
            "  \"scopes\": [\n"
            "    \"quorin:code:read\",\n"
            "    \"quorin:code:write\"\n"
            "  ],\n"
            "  \"updatedAt\": 1700000000000,\n"
            "  \"updatedBy\": \"desktop\"\n"
            "}");

  // No optionals: the keys are left out, never written as null; scopes stays.
  Session bare = full_record();
  bare.id_token.reset();
  bare.org_id.reset();
  bare.user_key.reset();
  bare.scopes.clear();
  // Characters outside ASCII are expected as plain UTF-8, while the quote and the line break must
  // come out escaped.
  bare.access_token = "令牌\"\n";
  EXPECT_EQ(*to_json_text(bare),
            "{\n"
            "  \"version\": 1,\n"
            "  \"accessToken\": \"令牌\\\"\\n\",\n"
            "  \"refreshToken\": \"r-1\",\n"
            "  \"expiresAt\": -5,\n"
            "  \"scopes\": [],\n"
            "  \"updatedAt\": 1700000000000,\n"
            "  \"updatedBy\": \"desktop\"\n"
            "}");

  // Round trip.
  EXPECT_EQ(*parse_session(*to_json_text(full_record())), full_record());
  // Equality here shows that a left-out key reads back as an empty optional and [] as an empty
  // list.
  EXPECT_EQ(*parse_session(*to_json_text(bare)), bare);
}

TEST(SessionJson, InvalidUtf8CannotBeSerialised) {
  Session s = full_record();
  // The byte 0xFF cannot occur in UTF-8, so the serialiser has to return no value instead of
  // throwing or writing a replacement character.
  s.access_token = "\xff";
  EXPECT_FALSE(to_json_text(s).has_value());
}

TEST(SessionJson, ParsingRules) {
  // The tail has no comma at either end, so heads must end in ", ". rec(min) gives {"version": 1,
  // "accessToken": "a", "refreshToken": "r", "expiresAt": 10, "updatedAt": 20, "updatedBy":
  // "cli"}.
  const std::string base_tail = R"("expiresAt": 10, "updatedAt": 20, "updatedBy": "cli")";
  auto rec = [&](const std::string& head) { return "{" + head + base_tail + "}"; };
  const std::string min = R"("version": 1, "accessToken": "a", "refreshToken": "r", )";

  // When error_has is set, the error must contain that text, usually the offending key. Rows that
  // fail on syntax or on the top-level shape leave it empty, and then the failure alone is
  // checked.
  struct Case {
    const char* name;
    std::string text;
    bool ok;
    std::string error_has = {};
  };
  // Number rows sit on the limits: version 4294967295 fits in 32 unsigned bits and 4294967296 does
  // not, and 9223372036854775808 is one above the largest signed 64-bit value. The truncated row
  // keeps 30 characters, which ends the text just after "accessToken": and before its value.
  const std::vector<Case> cases = {
      {"minimal", rec(min), true},
      {"surrounding whitespace", " \n\t" + rec(min) + "\r\n ", true},
      {"unknown keys ignored, also nested", rec(min + R"("extra": {"a": [1, {"b": null}]}, "x2": 5, )"), true},
      {"optional strings accept null", rec(min + R"("idToken": null, "orgId": null, "userKey": null, )"), true},
      {"version is not checked", rec(R"("version": 4294967295, "accessToken": "a", "refreshToken": "r", )"), true},
      {"missing updatedBy", R"({"version":1,"accessToken":"a","refreshToken":"r","expiresAt":1,"updatedAt":2})", false,
       "updatedBy"},
      {"missing version", "{" + std::string(R"("accessToken": "a", "refreshToken": "r", )") + base_tail + "}", false,
       "version"},
      {"empty object", "{}", false, "missing field"},
      {"duplicate known key", rec(min + R"("accessToken": "b", )"), false, "duplicate"},
      {"duplicate unknown key", rec(min + R"("x": 1, "x": 2, )"), false, "duplicate"},
      {"version negative", rec(R"("version": -1, "accessToken": "a", "refreshToken": "r", )"), false, "version"},
      {"version above u32", rec(R"("version": 4294967296, "accessToken": "a", "refreshToken": "r", )"), false,
       "version"},
      {"version fractional", rec(R"("version": 1.0, "accessToken": "a", "refreshToken": "r", )"), false, "version"},
      {"expiresAt above i64",
       R"({"version":1,"accessToken":"a","refreshToken":"r","expiresAt":9223372036854775808,"updatedAt":2,"updatedBy":"c"})",
       false, "expiresAt"},
      {"expiresAt as string",
       R"({"version":1,"accessToken":"a","refreshToken":"r","expiresAt":"1","updatedAt":2,"updatedBy":"c"})", false,
       "expiresAt"},
      {"accessToken null", rec(R"("version": 1, "accessToken": null, "refreshToken": "r", )"), false, "accessToken"},
      {"accessToken number", rec(R"("version": 1, "accessToken": 5, "refreshToken": "r", )"), false, "accessToken"},
      {"idToken number", rec(min + R"("idToken": 1, )"), false, "idToken"},
      {"scopes null", rec(min + R"("scopes": null, )"), false, "scopes"},
      {"scopes not a list", rec(min + R"("scopes": "a", )"), false, "scopes"},
      {"scopes with a number", rec(min + R"("scopes": ["a", 1], )"), false, "scopes"},
      {"scopes nested list", rec(min + R"("scopes": [["a"]], )"), false, "scopes"},
      {"top level array", "[" + rec(min) + "]", false},
      {"top level string", R"("x")", false},
      {"two objects", rec(min) + rec(min), false},
      {"trailing comma", "{" + min + base_tail + ",}", false},
      {"byte-order mark", "\xEF\xBB\xBF" + rec(min), false},
      {"empty text", "", false},
      {"truncated", rec(min).substr(0, 30), false},
  };
  for (const auto& c : cases) {
    auto r = parse_session(c.text);
    // The message asks for error() only when parsing failed, because a result that holds a value
    // has no error to read.
    EXPECT_EQ(r.has_value(), c.ok) << c.name << (r ? "" : ": " + r.error());
    if (!r && !c.error_has.empty()) {
      EXPECT_NE(r.error().find(c.error_has), std::string::npos) << c.name << ": " << r.error();
    }
  }

  auto s = parse_session(rec(min));
  ASSERT_TRUE(s);
  // A missing scopes key gives an empty list, although an explicit null was refused in the table
  // above.
  EXPECT_TRUE(s->scopes.empty());
  EXPECT_FALSE(s->id_token || s->org_id || s->user_key);
  EXPECT_EQ(s->expires_at, 10);
  EXPECT_EQ(s->updated_by, "cli");

  // An unknown key disappears when the record is written again.
  auto extra = parse_session(rec(min + R"("futureKey": "v", )"));
  ASSERT_TRUE(extra);
  EXPECT_EQ(to_json_text(*extra)->find("futureKey"), std::string::npos);

  // Version 0, empty strings and negative times pass: the parser checks presence, type and range,
  // not whether the values make sense. The expiry is the lowest number that fits in 64 signed
  // bits.
  auto neg = parse_session(
      R"({"version":0,"accessToken":"","refreshToken":"","expiresAt":-9223372036854775808,"updatedAt":-1,"updatedBy":""})");
  ASSERT_TRUE(neg);
  EXPECT_EQ(neg->expires_at, INT64_MIN);
}

TEST(SessionJson, NoDuplicatesReader) {
  // Keys must be unique within one object, so "b" may appear in two sibling objects. The third
  // case shows that nested objects are checked as well, and the last that malformed text also
  // fails.
  EXPECT_TRUE(parse_json_no_duplicates(R"({"a":{"b":1},"c":{"b":2}})"));
  EXPECT_FALSE(parse_json_no_duplicates(R"({"a":1,"a":1})"));
  EXPECT_FALSE(parse_json_no_duplicates(R"({"g":{"updatedAt":1,"updatedAt":2}})"));
  EXPECT_FALSE(parse_json_no_duplicates("{"));
}

// A non-empty user key wins, then ":" followed by a non-empty organisation, then "__legacy__". An
// empty string counts as absent: user key "" with "org-1" gives ":org-1".
TEST(UserKey, DerivedFromUserKeyThenOrgThenLegacy) {
  struct Case {
    std::optional<std::string> user_key, org;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"alice:org-1", "org-2", "alice:org-1"},
      {"alice:org-1", std::nullopt, "alice:org-1"},
      {"", "org-1", ":org-1"},
      {std::nullopt, "org-1", ":org-1"},
      {std::nullopt, "org-7", ":org-7"},
      {std::nullopt, std::nullopt, "__legacy__"},
      {"", "", "__legacy__"},
      {std::nullopt, "", "__legacy__"},
  };
  for (const auto& c : cases) {
    Session s;
    s.user_key = c.user_key;
    s.org_id = c.org;
    EXPECT_EQ(user_key_of(s), c.expected) << c.user_key.value_or("<none>") << " / " << c.org.value_or("<none>");
  }
}

TEST(Freshness, StrictlyMoreThanThirtySeconds) {
  const std::int64_t now = 1'700'000'000'000;
  Session s;
  // The limit is exclusive: 30,000 ms ahead is not fresh, 30,001 ms is. The two extreme values
  // guard the arithmetic, since subtracting now from INT64_MIN would overflow.
  const std::vector<std::pair<std::int64_t, bool>> cases = {
      {now + 30'000, false}, {now + 30'001, true}, {now, false},
      {now - 1, false},      {INT64_MIN, false},   {INT64_MAX, true},
  };
  for (auto [exp, fresh] : cases) {
    s.expires_at = exp;
    EXPECT_EQ(is_fresh_at(s, now), fresh) << exp;
  }
  // is_fresh reads the clock itself, so these values lie well to either side of the 30 second
  // limit and a slow run does not change the outcome.
  s.expires_at = now_ms() + 600'000;
  EXPECT_TRUE(is_fresh(s));
  s.expires_at = now_ms() + 20'000;
  EXPECT_FALSE(is_fresh(s));
}

TEST(Clock, NowIsMillisecondsSinceEpoch) {
  const auto a = now_ms();
  const auto sys =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  // The two clock reads happen one after the other, so they are compared with a second of slack.
  EXPECT_LE(std::llabs(sys - a), 1000);
}

TEST(RuntimeDir, EnvironmentThenHome) {
  // The values are copied into strings before anything is changed, because setenv may invalidate
  // the pointers that getenv returned. An empty optional records that the variable was not set,
  // which differs from set but empty.
  const char* old_env = std::getenv("PELKOR_SESSION_RUNTIME_DIR");
  std::optional<std::string> saved = old_env ? std::optional<std::string>(old_env) : std::nullopt;
  const char* old_home = std::getenv("HOME");
  std::optional<std::string> saved_home = old_home ? std::optional<std::string>(old_home) : std::nullopt;

  ::setenv("PELKOR_SESSION_RUNTIME_DIR", "/some/dir", 1);
  EXPECT_EQ(runtime_dir(), "/some/dir");
  EXPECT_EQ(session_file_path(), "/some/dir/pelkor-session.json");
  EXPECT_EQ(lock_file_path(), "/some/dir/pelkor-session.lock");
  EXPECT_EQ(logout_marker_path(), "/some/dir/pelkor-session.logout");
  EXPECT_EQ(audit_log_path(), "/some/dir/pelkor-session.audit.jsonl");
  ::setenv("PELKOR_SESSION_RUNTIME_DIR", "", 1);
  // A variable that is set but empty still counts as set: the path becomes relative to the working
  // directory and HOME is not consulted.
  EXPECT_EQ(session_file_path(), "pelkor-session.json");
  ::unsetenv("PELKOR_SESSION_RUNTIME_DIR");
  ::setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(session_file_path(), "/home/someone/.pelkor/runtime/pelkor-session.json");

  // This needs no else branch, since the variable has just been unset. HOME was overwritten and
  // has to be removed if it was absent before.
  if (saved) ::setenv("PELKOR_SESSION_RUNTIME_DIR", saved->c_str(), 1);
  if (saved_home)
    ::setenv("HOME", saved_home->c_str(), 1);
  else
    ::unsetenv("HOME");
}

TEST(SessionErrorText, DisplayTextsAreFixed) {
  // io() and refresh_failed() put a fixed prefix before the caller's detail, while the other two
  // take no detail. The texts are compared whole, so any rewording has to be repeated here.
  EXPECT_EQ(SessionError::io("disk gone").display(), "session io: disk gone");
  EXPECT_EQ(SessionError::no_session().display(), "无本地会话凭证(请先在桌面端登录)");
  EXPECT_EQ(SessionError::refresh_busy().display(), "凭证续期中,稍后重试");
  EXPECT_EQ(SessionError::refresh_failed("refresh HTTP 401 Unauthorized").to_string(),
            "续期失败: refresh HTTP 401 Unauthorized");
}
