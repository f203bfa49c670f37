/*
 * Exercises the session store against real files: when a write replaces the stored record, which
 * permissions it leaves, how unreadable content and failed steps are reported, and what sign-out
 * leaves behind. The fixture points the runtime directory into a fresh temporary directory, so
 * store calls without a path and calls given the fixture's file reach the same record. One test
 * reads in a tight loop while a second process writes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pelkor_session/store.hpp"
#include "test_support.hpp"

using namespace pelkor_session;
using namespace std::chrono_literals;
using testsupport::make_session;

namespace {

// Member order matters: the paths are built from tmp, and env is built from dir. Destruction runs
// in reverse, so the environment is restored before the directory tree is removed. The runtime
// directory itself is not created here; a test that needs it before the first store write makes
// it.
class StoreTest : public ::testing::Test {
 protected:
  testsupport::TempDir tmp;
  std::filesystem::path dir = tmp.path() / "runtime";
  std::filesystem::path file = dir / "pelkor-session.json";
  testsupport::ScopedRuntimeDir env{dir};
};

}  // namespace

// For the same derived user key, unchanged tokens are replaced at an equal or later expiry (1000
// over 1000, not 999), while a changed token needs a strictly later one (1001 over 1000, not
// 1000). A different derived key replaces the record whatever its expiry.
TEST_F(StoreTest, NoRegressionRule) {
  struct Case {
    const char* name;
    Session stored, incoming;
    bool replaced;
  };
  const auto a = make_session("a1", "r1", 1000, "org-1", "alice:org-1");
  auto with = [](Session s, std::string access, std::string refresh, std::int64_t exp) {
    s.access_token = std::move(access);
    s.refresh_token = std::move(refresh);
    s.expires_at = exp;
    return s;
  };
  // The expiry of 10 is far below the stored 1000, so the replacement can only be due to the
  // different user key.
  auto other_user = make_session("b1", "rb", 10, "org-1", "bob:org-1");
  auto same_key_by_org = make_session("a1", "r1", 900, "org-1", std::nullopt);  // ":org-1"
  // Without a user key the key is derived from the organisation. same_key_by_org therefore
  // replaces a, whose key is "alice:org-1", despite the earlier expiry, but not this record: both
  // give ":org-1", the tokens differ, and 900 is earlier than 5000.
  auto stored_by_org = make_session("x", "y", 5000, "org-1", std::nullopt);
  const std::vector<Case> cases = {
      {"other user, earlier expiry", a, other_user, true},
      {"same tokens, same expiry", a, with(a, "a1", "r1", 1000), true},
      {"same tokens, later expiry", a, with(a, "a1", "r1", 1001), true},
      {"same tokens, earlier expiry", a, with(a, "a1", "r1", 999), false},
      {"new tokens, equal expiry", a, with(a, "a2", "r2", 1000), false},
      {"new access only, equal expiry", a, with(a, "a2", "r1", 1000), false},
      {"new tokens, later expiry", a, with(a, "a2", "r2", 1001), true},
      {"new tokens, earlier expiry", a, with(a, "a2", "r2", 10), false},
      {"derived keys differ", a, same_key_by_org, true},
      {"derived keys equal (:org-1)", stored_by_org, same_key_by_org, false},
  };
  for (const auto& c : cases) {
    // Without this, the record left by the previous row could make the rule skip the write of
    // c.stored. Removing a file that is not there is no error, which covers the first row.
    std::filesystem::remove(file);
    ASSERT_TRUE(store::write_to(file, c.stored)) << c.name;
    auto w = store::write_to(file, c.incoming);
    EXPECT_TRUE(w) << c.name;  // a skipped write still succeeds
    EXPECT_EQ(*store::read_from(file), c.replaced ? c.incoming : c.stored) << c.name;
    // The predicate must agree with what the write did: true exactly where the stored record was
    // kept.
    EXPECT_EQ(store::would_regress(c.stored, c.incoming), !c.replaced) << c.name;
  }
}

// Equal tokens with an equal expiry still rewrite the file; otherwise changes to scopes and the
// bookkeeping fields would be lost.
TEST_F(StoreTest, RewritingSameTokensRefreshesOtherFields) {
  auto s = make_session("a", "r", 5000, "org-1", "u:org-1");
  ASSERT_TRUE(store::write_unlocked(s));
  s.scopes = {"x", "y"};
  s.updated_by = "other";
  s.updated_at += 10;
  ASSERT_TRUE(store::write_unlocked(s));
  EXPECT_EQ(*store::read(), s);
}

TEST_F(StoreTest, PermissionsAndNoLeftovers) {
  ::umask(022);
  ASSERT_TRUE(store::write_unlocked(make_session("a", "r", 5000)));
  // With umask 022, files and directories created with the usual default modes would end up as
  // 0644 and 0755, so these values show that the store asks for tighter ones.
  EXPECT_EQ(testsupport::mode_of(file), 0600u);
  EXPECT_EQ(testsupport::mode_of(dir), 0700u);
  // The process id in the name keeps two writing processes from sharing one temporary file.
  EXPECT_EQ(store::temp_path_for(file), dir / ("pelkor-session.tmp." + std::to_string(::getpid())));
  EXPECT_FALSE(std::filesystem::exists(store::temp_path_for(file)));
  // The file is exactly what the serialiser produces: no trailing newline.
  EXPECT_EQ(testsupport::read_file(file), *to_json_text(*store::read()));

  // A stale temporary file with loose permissions is reused and tightened.
  testsupport::write_file(store::temp_path_for(file), "junk");
  ::chmod(store::temp_path_for(file).c_str(), 0644);
  // The later expiry, 6000 over 5000, is needed here. With new tokens and no later expiry the
  // write would be skipped, and the mode check would look at the old file.
  ASSERT_TRUE(store::write_unlocked(make_session("a2", "r2", 6000)));
  EXPECT_EQ(testsupport::mode_of(file), 0600u);
}

TEST_F(StoreTest, CorruptOrEmptyFilesReadAsNoneAndAreReplaced) {
  std::filesystem::create_directories(dir);
  // The last entry is built with an explicit length, because a plain C string would end at the NUL
  // and leave just "{".
  const std::vector<std::string> contents = {
      "{}", "", "not json", "{\"version\":1", "\xff\xfe", "[1,2]", std::string("{\0}", 3)};
  for (const auto& text : contents) {
    testsupport::write_file(file, text);
    // read() turns a broken file into no session, while read_from() keeps the reason as an Io
    // error.
    EXPECT_FALSE(store::read().has_value());
    auto direct = store::read_from(file);
    ASSERT_FALSE(direct.has_value());
    EXPECT_EQ(direct.error().kind(), SessionError::Kind::Io);
    EXPECT_TRUE(direct.error().display().starts_with("session io: ")) << direct.error().display();
    // Even an expiry of 1 is accepted, as the broken file holds no record to compare with.
    auto s = make_session("a", "r", 1);
    ASSERT_TRUE(store::write_unlocked(s));
    EXPECT_EQ(*store::read(), s);
  }
  EXPECT_NE(store::read_from(dir / "missing.json").error().text().find("missing.json"), std::string::npos);
}

TEST_F(StoreTest, ClearRemovesAndToleratesAbsence) {
  EXPECT_TRUE(store::clear());
  ASSERT_TRUE(store::write_unlocked(make_session("a", "r", 1)));
  EXPECT_TRUE(store::clear());
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(store::clear());
  // A failure other than absence is reported with the path.
  std::filesystem::create_directories(dir / "pelkor-session.json" / "sub");
  // A non-empty directory now has the session file's name. It exists but cannot be removed as a
  // file, so this is not the tolerated case of absence.
  auto c = store::clear();
  ASSERT_FALSE(c);
  EXPECT_NE(c.error().display().find("pelkor-session.json"), std::string::npos) << c.error().display();
}

TEST_F(StoreTest, FailedStepsReportTheirPath) {
  std::filesystem::create_directories(dir);
  // Temporary file cannot be made: a directory sits in its place.
  std::filesystem::create_directories(store::temp_path_for(file));
  // The write has to fail at its remove step even though the directory is empty, so that step must
  // not remove directories.
  auto w = store::write_unlocked(make_session("a", "r", 1));
  ASSERT_FALSE(w);
  EXPECT_TRUE(w.error().display().starts_with("session io: remove ")) << w.error().display();
  EXPECT_NE(w.error().display().find(store::temp_path_for(file).string()), std::string::npos);
  // With the obstacle gone, the next write gets past the temporary file and fails at the rename
  // instead.
  std::filesystem::remove(store::temp_path_for(file));

  // Rename cannot replace a non-empty directory.
  std::filesystem::create_directories(file / "sub");
  w = store::write_unlocked(make_session("a", "r", 1));
  ASSERT_FALSE(w);
  EXPECT_TRUE(w.error().display().starts_with("session io: rename ")) << w.error().display();
  std::filesystem::remove_all(file);

  // Parent cannot be created.
  auto blocked = tmp.path() / "plainfile";
  testsupport::write_file(blocked, "x");
  // The parent path is a regular file, so nothing can be created below it, and the error must name
  // that parent.
  w = store::write_to(blocked / "pelkor-session.json", make_session("a", "r", 1));
  ASSERT_FALSE(w);
  EXPECT_NE(w.error().display().find(blocked.string()), std::string::npos) << w.error().display();
}

TEST_F(StoreTest, ReaderNeverSeesPartialRecordDuringManyWrites) {
  // The seed puts a valid record in place before the writer starts, so any failed read in the loop
  // means that a reader saw a missing or partial file.
  ASSERT_TRUE(store::write_unlocked(make_session("seed", "r", 1, "org-1", "u:org-1")));
  auto writer = testsupport::helper({"write-loop", "400"});
  int reads = 0, bad = 0;
  std::string last_error;
  for (;;) {
    auto r = store::read_from(file);
    ++reads;
    if (!r) {
      ++bad;
      last_error = r.error().display();
    }
    // A zero time-out only checks whether the writer has reported yet, so file reads go on back to
    // back until "done" arrives.
    if (auto line = writer->read_line(0ms)) {
      EXPECT_EQ(*line, "done");
      break;
    }
  }
  EXPECT_EQ(writer->wait(), 0);
  EXPECT_EQ(bad, 0) << "of " << reads << " reads; last: " << last_error;
  // Guards against a run that passes because the reader hardly overlapped with the writer.
  EXPECT_GT(reads, 10);
  EXPECT_EQ(store::read()->expires_at, 1'000'000 + 399);
}

TEST_F(StoreTest, SignOutRecords) {
  std::filesystem::create_directories(dir);
  EXPECT_FALSE(store::logout_marker_exists());
  ASSERT_TRUE(store::write_logout_marker(1234567));
  EXPECT_TRUE(store::logout_marker_exists());
  EXPECT_EQ(testsupport::read_file(dir / "pelkor-session.logout"), "1234567");
  store::remove_logout_marker();
  EXPECT_FALSE(store::logout_marker_exists());
  store::remove_logout_marker();  // absent: still fine

  store::append_audit_logout(42);
  store::append_audit_logout(43);
  const auto log = testsupport::read_file(dir / "pelkor-session.audit.jsonl");
  const std::string name = store::process_name();
  // The expected name is that of the test executable, so renaming the test target means changing
  // this line.
  EXPECT_EQ(name, "pelkor_session_tests");
  const std::string pid = std::to_string(::getpid());
  // Both entries are present in call order, which shows that the log is appended to, with one JSON
  // object and a newline per sign-out.
  EXPECT_EQ(log, "{\"at\":42,\"event\":\"explicit_logout\",\"pid\":" + pid + ",\"process\":\"" + name + "\"}\n" +
                     "{\"at\":43,\"event\":\"explicit_logout\",\"pid\":" + pid + ",\"process\":\"" + name + "\"}\n");
  EXPECT_EQ(testsupport::mode_of(dir / "pelkor-session.audit.jsonl"), 0600u);
}
