/*
 * Drives the session credential calls (read, write, clear) against real files in a temporary
 * runtime directory, then checks the JSON decoding that produces their arguments. The calls take
 * no path, so the fixture redirects the runtime directory, and the direct store and lock calls
 * made by the tests land on the same files. Those lower layers serve two ends: building a starting
 * state, such as a stored session, a logout marker or a held lock, and checking what a call left
 * on disk. The decoding tests need no fixture because they work on JSON values alone.
 */
#include <gtest/gtest.h>

#include <thread>

#include "pelkor_session/ipc.hpp"
#include "pelkor_session/lock.hpp"
#include "pelkor_session/store.hpp"
#include "test_support.hpp"

using namespace pelkor_session;
using namespace pelkor_session::ipc;
using namespace std::chrono_literals;
using nlohmann::json;

namespace {

class IpcTest : public ::testing::Test {
 protected:
  // Declaration order matters: dir is built from tmp and env from dir. Destruction runs in
  // reverse, so env is gone before the temporary directory is.
  testsupport::TempDir tmp;
  std::filesystem::path dir = tmp.path() / "runtime";
  std::filesystem::path file = dir / "pelkor-session.json";
  std::filesystem::path marker = dir / "pelkor-session.logout";
  std::filesystem::path audit = dir / "pelkor-session.audit.jsonl";
  testsupport::ScopedRuntimeDir env{dir};

  // Leaves id_token unset, which is why views of these sessions show idToken as null. Passing
  // std::nullopt as user_key stores no key and makes the reader derive one.
  static WriteCredentialArgs args(std::string access, std::string refresh, std::int64_t exp,
                                  std::optional<std::string> org = "org-1",
                                  std::optional<std::string> user_key = "alice:org-1") {
    WriteCredentialArgs a;
    a.access_token = std::move(access);
    a.refresh_token = std::move(refresh);
    a.expires_at = exp;
    a.org_id = std::move(org);
    a.user_key = std::move(user_key);
    a.scopes = {"quorin:code:read"};
    a.updated_by = "desktop";
    return a;
  }
  // Counts newline characters, so an audit record counts only once its line is terminated.
  static std::size_t lines(const std::filesystem::path& p) {
    auto t = testsupport::read_file(p);
    return static_cast<std::size_t>(std::count(t.begin(), t.end(), '\n'));
  }
};

}  // namespace

TEST_F(IpcTest, ReadWriteClearLifecycle) {
  EXPECT_EQ(*read_session_credential(), json(nullptr));  // never signed in

  // Taken before the write so that updatedAt can be bounded from below without a fake clock.
  const auto before = now_ms();
  // std::nullopt as the second argument means no guard: the write doesn't depend on what is
  // stored. JSON null is the success value.
  ASSERT_EQ(*write_session_credential(args("a1", "r1", 5000), std::nullopt), json(nullptr));
  auto view = *read_session_credential();
  EXPECT_EQ(view["loggedOut"], false);
  EXPECT_EQ(view["accessToken"], "a1");
  EXPECT_EQ(view["idToken"], json(nullptr));
  EXPECT_EQ(view["orgId"], "org-1");
  EXPECT_EQ(view["userKey"], "alice:org-1");
  EXPECT_EQ(view["updatedBy"], "desktop");
  EXPECT_GE(view["updatedAt"].get<std::int64_t>(), before);
  EXPECT_EQ(store::read()->version, 1u);

  // Clearing swaps the session file for the marker and adds one audit line. The marker is what
  // lets a later read tell signed out from never signed in, which reads as plain null.
  ASSERT_EQ(*clear_session_credential(), json(nullptr));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(std::filesystem::exists(marker));
  EXPECT_EQ(lines(audit), 1u);
  // The result has two nested layers and both must hold a value before the view can be reached,
  // hence the double check here and the double dereference below.
  const auto read = read_session_view();
  ASSERT_TRUE(read && *read);
  const auto& out = *read;
  EXPECT_EQ(*out, SessionReadView::signed_out());
  // Comparing the dumped text pins the key order as well as the values, and shows that a
  // signed-out view still carries every key, with null, empty or zero values.
  EXPECT_EQ(out->to_ordered_json().dump(),
            R"({"loggedOut":true,"accessToken":"","refreshToken":"","idToken":null,"expiresAt":0,"orgId":null,)"
            R"("userKey":"","scopes":[],"updatedBy":"logout","updatedAt":0})");

  // Clearing again succeeds and logs again.
  ASSERT_EQ(*clear_session_credential(), json(nullptr));
  EXPECT_EQ(lines(audit), 2u);

  // An unguarded sign-in after sign-out removes the marker.
  ASSERT_EQ(*write_session_credential(args("a2", "r2", 6000), std::nullopt), json(nullptr));
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_EQ((*read_session_credential())["loggedOut"], false);
}

TEST_F(IpcTest, ViewDerivesUserKey) {
  // With no stored user key the view joins an empty user part and the org with a colon, so org-9
  // gives ":org-9".
  ASSERT_TRUE(write_session_credential(args("a", "r", 1, "org-9", std::nullopt), std::nullopt));
  EXPECT_EQ((*read_session_credential())["userKey"], ":org-9");
  // A corrupt file reads as none: null without marker.
  testsupport::write_file(file, "{}");
  EXPECT_EQ(*read_session_credential(), json(nullptr));
}

TEST_F(IpcTest, GuardDecidesWhetherTheWriteHappens) {
  // The guard is compared with the derived key, not with the raw optional. The stored user_key is
  // none, yet a guard must carry ":org-9" to match; raw_key below copies the none and is refused.
  const auto stored = testsupport::make_session("a1", "r1", 5000, "org-9", std::nullopt);  // key ":org-9"
  // Returns a fresh matching guard each time, so each variant below differs from a match in one
  // field only.
  auto exact = [&] {
    SessionWriteGuard g;
    g.access_token = stored.access_token;
    g.refresh_token = stored.refresh_token;
    g.user_key = ":org-9";
    g.updated_at = stored.updated_at;
    return g;
  };
  struct Case {
    const char* name;
    bool stored_present, marker;
    SessionWriteGuard guard;
    bool passes;
  };
  // Being off by one is enough for a refusal.
  auto older = exact();
  *older.updated_at -= 1;
  auto raw_key = exact();
  raw_key.user_key.reset();
  auto wrong_token = exact();
  wrong_token.refresh_token = "r0";
  auto missing_access = exact();
  missing_access.access_token.reset();
  // A guard with all fields none states that the caller saw no session. It passes only when
  // nothing is stored and no logout marker exists. One with any field set, like partial, can't
  // match an empty store.
  SessionWriteGuard none;
  SessionWriteGuard partial;
  partial.user_key = ":org-9";
  const std::vector<Case> cases = {
      {"exact match", true, false, exact(), true},
      {"older updatedAt", true, false, older, false},
      {"user key missing", true, false, raw_key, false},
      {"other refresh token", true, false, wrong_token, false},
      {"access token none", true, false, missing_access, false},
      {"all none but a session is stored", true, false, none, false},
      {"all none, nothing stored", false, false, none, true},
      {"all none, signed out elsewhere", false, true, none, false},
      {"partial guard, nothing stored", false, false, partial, false},
  };
  // Rebuilding the directory keeps the file or marker of one case from deciding the next.
  for (const auto& c : cases) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    if (c.stored_present) {
      ASSERT_TRUE(store::write_unlocked(stored));
    }
    if (c.marker) {
      ASSERT_TRUE(store::write_logout_marker(1));
    }
    // Checks the predicate by itself first; the guarded write below must then reach the same
    // decision.
    EXPECT_EQ(guard_matches(c.guard, store::read(), store::logout_marker_exists()), c.passes) << c.name;
    const auto before = testsupport::read_file(file);
    // The new expiry, 9000, is later than the stored 5000, so the rule that skips writes with an
    // earlier expiry can't be mistaken for the guard's decision.
    auto r = write_session_credential(args("n1", "n2", 9000, "org-9", std::nullopt), c.guard);
    if (c.passes) {
      EXPECT_EQ(r, json(nullptr)) << c.name;
      EXPECT_EQ(store::read()->access_token, "n1") << c.name;
    } else {
      ASSERT_FALSE(r) << c.name;
      EXPECT_EQ(r.error(), "session changed") << c.name;
      // A refused write must leave both the file bytes and the marker as they were.
      EXPECT_EQ(testsupport::read_file(file), before) << c.name;
      EXPECT_EQ(store::logout_marker_exists(), c.marker) << c.name;
    }
  }
}

// The guard matches, but 4000 is earlier than the stored 5000, so the older credential is dropped.
// The call still reports success, so a caller can't conclude from it that its own tokens are the
// stored ones.
TEST_F(IpcTest, GuardedWriteWithEarlierExpiryIsASilentNoOp) {
  ASSERT_TRUE(write_session_credential(args("a1", "r1", 5000), std::nullopt));
  const auto stored = *store::read();
  SessionWriteGuard g{stored.access_token, stored.refresh_token, user_key_of(stored), stored.updated_at};
  const auto before = testsupport::read_file(file);
  EXPECT_EQ(write_session_credential(args("a2", "r2", 4000), g), json(nullptr));
  EXPECT_EQ(testsupport::read_file(file), before);
}

TEST_F(IpcTest, FailureTable) {
  // Marker cannot be written: the bare system message, nothing else changes.
  ASSERT_TRUE(write_session_credential(args("a1", "r1", 5000), std::nullopt));
  // A directory in the marker's place blocks the write even for root, which permission bits would
  // not. The session file and the missing audit log then show that the marker comes first and a
  // failure there stops the rest.
  std::filesystem::create_directories(marker / "sub");
  auto c = clear_session_credential();
  ASSERT_FALSE(c);
  EXPECT_FALSE(c.error().starts_with("session io")) << c.error();
  EXPECT_NE(c.error().find("pelkor-session.logout"), std::string::npos) << c.error();
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(audit));
  std::filesystem::remove_all(marker);

  // Session file cannot be removed: session io, marker stays.
  std::filesystem::remove(file);
  // The sub entry matters: a plain remove may delete an empty directory, but not one with content.
  std::filesystem::create_directories(file / "sub");
  c = clear_session_credential();
  ASSERT_FALSE(c);
  EXPECT_TRUE(c.error().starts_with("session io: ")) << c.error();
  // The marker was written before the removal failed and isn't rolled back.
  EXPECT_TRUE(std::filesystem::exists(marker));

  // Session file cannot be written.
  auto w = write_session_credential(args("a1", "r1", 5000), std::nullopt);
  ASSERT_FALSE(w);
  // The message names rename because new content is moved over the session path as the last step,
  // and a file can't replace a directory.
  EXPECT_TRUE(w.error().starts_with("session io: rename ")) << w.error();
}

TEST_F(IpcTest, BusyLockAfterFiveSeconds) {
  // Holding the lock from the same process works because two holders in one process exclude each
  // other too.
  auto held = lock::SessionLock::try_acquire();
  ASSERT_TRUE(held && held->has_value());
  const auto start = std::chrono::steady_clock::now();
  auto w = write_session_credential(args("a", "r", 1), std::nullopt);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error(), "session lock busy");
  // Slightly under five seconds to allow for timer slack. The missing file afterwards shows that
  // nothing is written without the lock.
  EXPECT_GE(took, 4.9);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(IpcTest, ReadAfterWriterSeesWhatTheLockHolderStores) {
  ASSERT_TRUE(write_session_credential(args("a1", "r1", 5000), std::nullopt));
  auto held = lock::SessionLock::try_acquire();
  ASSERT_TRUE(held && held->has_value());

  // A renewal elsewhere holds the lock and stores its tokens a little later.
  std::thread writer([&] {
    std::this_thread::sleep_for(300ms);
    Session next;
    next.version = 1;
    next.access_token = "a2";
    next.refresh_token = "r2";
    next.expires_at = 6000;
    next.org_id = "org-1";
    next.user_key = "alice:org-1";
    next.updated_by = "cli";
    // Uses the unlocked write because this test already owns the lock. The release must follow the
    // write, or the waiting read could still see r1.
    ASSERT_TRUE(store::write_unlocked(next));
    held->reset();
  });
  EXPECT_EQ((*read_session_credential())["refreshToken"], "r1");  // a plain read never waits
  // Passing true makes the read wait for the lock, so it returns only after the writer has stored
  // r2 and let go.
  const auto after = read_session_credential(true);
  // Join before any fatal assertion: ASSERT returns from the test, and destroying a joinable
  // thread ends the process.
  writer.join();
  ASSERT_TRUE(after) << after.error();
  EXPECT_EQ((*after)["refreshToken"], "r2");
  EXPECT_EQ((*after)["accessToken"], "a2");
}

TEST(IpcArgs, WriteGuardDecoding) {
  EXPECT_EQ(*parse_write_guard(json(nullptr)), std::nullopt);
  // An empty object is not the same as null: null means no guard at all, while {} is a guard whose
  // fields are all none. Null members count as absent, and the unknown key x is ignored.
  auto all_none = parse_write_guard(json::object());
  ASSERT_TRUE(all_none && *all_none);
  EXPECT_TRUE((*all_none)->all_none());
  auto nulls = parse_write_guard(
      json::parse(R"({"accessToken":null,"refreshToken":null,"userKey":null,"updatedAt":null,"x":1})"));
  ASSERT_TRUE(nulls && *nulls);
  EXPECT_TRUE((*nulls)->all_none());
  auto full = parse_write_guard(json::parse(R"({"accessToken":"a","refreshToken":"r","userKey":"u","updatedAt":-7})"));
  ASSERT_TRUE(full && *full);
  EXPECT_EQ(**full, (SessionWriteGuard{"a", "r", "u", -7}));

  // Pairs a bad input with a fragment its error must contain. 9223372036854775808 is one more than
  // a signed 64-bit integer can hold and must be refused, not wrapped to a negative time.
  const std::vector<std::pair<const char*, const char*>> bad = {
      {R"("x")", "object"},
      {R"([])", "object"},
      {R"({"accessToken":1})", "accessToken"},
      {R"({"refreshToken":{}})", "refreshToken"},
      {R"({"userKey":true})", "userKey"},
      {R"({"updatedAt":1.5})", "updatedAt"},
      {R"({"updatedAt":"1"})", "updatedAt"},
      {R"({"updatedAt":9223372036854775808})", "updatedAt"},
  };
  for (const auto& [text, names] : bad) {
    auto r = parse_write_guard(json::parse(text));
    ASSERT_FALSE(r) << text;
    EXPECT_NE(r.error().find(names), std::string::npos) << r.error();
  }
}

TEST(IpcArgs, WriteCallDecodingNamesTheFirstBadKey) {
  // Holds just the required keys; each case below breaks a copy of it.
  const auto good = json::parse(R"({"accessToken":"a","refreshToken":"r","expiresAt":5,"scopes":[],"updatedBy":"d"})");
  auto ok = decode_write_call(good);
  ASSERT_TRUE(ok);
  EXPECT_FALSE(ok->expected_session);
  EXPECT_FALSE(ok->args.id_token);

  struct Case {
    std::string patch;  // merged into `good`
    std::string key;    // the key the error must name
  };
  const std::vector<Case> cases = {
      {R"({"scopes":null})", "scopes"},
      {R"({"expiresAt":1.5})", "expiresAt"},
      {R"({"expiresAt":18446744073709551615})", "expiresAt"},
      {R"({"accessToken":7})", "accessToken"},
      {R"({"idToken":7})", "idToken"},
      {R"({"scopes":["a",1]})", "scopes"},
      {R"({"updatedBy":null})", "updatedBy"},
      {R"({"expectedSession":5})", "expectedSession"},
      {R"({"refreshToken":null,"expiresAt":1.5})", "refreshToken"},  // first in order wins
  };
  for (const auto& c : cases) {
    auto args = good;
    // The last case removes refreshToken and also spoils expiresAt. The error must name
    // refreshToken, so decoding has to stop at the first bad key in its own order, not in the
    // order of the input.
    args.merge_patch(json::parse(c.patch));
    // (merge_patch drops null members: those cases test "missing".)
    auto r = decode_write_call(args);
    ASSERT_FALSE(r) << c.patch;
    EXPECT_NE(r.error().find(c.key), std::string::npos) << c.patch << " -> " << r.error();
    EXPECT_NE(r.error().find("write_session_credential"), std::string::npos) << r.error();
  }
  auto without_scopes = good;
  without_scopes.erase("scopes");
  EXPECT_FALSE(decode_write_call(without_scopes));
  auto with_guard = good;
  // A guard with one key is valid; the call decoder passes the nested object through as
  // expected_session.
  with_guard["expectedSession"] = json::parse(R"({"userKey":"u"})");
  auto g = decode_write_call(with_guard);
  ASSERT_TRUE(g && g->expected_session);
  EXPECT_EQ(g->expected_session->user_key, "u");
}
