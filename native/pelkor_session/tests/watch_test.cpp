// The watcher against changes made by another process.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <mutex>

#include "pelkor_session/store.hpp"
#include "pelkor_session/watch.hpp"
#include "test_support.hpp"

using namespace pelkor_session;
using namespace pelkor_session::watch;
using namespace std::chrono_literals;
using nlohmann::json;
using testsupport::make_session;

namespace {

// Collects emitted events under a mutex, since the watcher may emit while the test thread reads.
// The emitter keeps a pointer to this object, so the recorder must outlive the watcher; in these
// tests it is a fixture member and the watcher a local of the test body.
struct Recorder {
  std::mutex mu;
  std::vector<std::pair<std::string, json>> events;
  Emitter emitter() {
    return [this](const std::string& name, const json& payload) {
      std::lock_guard g(mu);
      events.emplace_back(name, payload);
    };
  }
  std::vector<std::pair<std::string, json>> take() {
    std::lock_guard g(mu);
    auto out = std::move(events);
    // A moved-from vector has an unspecified content, so it is cleared explicitly. The next take()
    // then sees only later events.
    events.clear();
    return out;
  }
  std::size_t size() {
    std::lock_guard g(mu);
    return events.size();
  }
};

using Events = std::vector<std::pair<std::string, json>>;
// This event is expected with a null payload and before the identity event, which carries the new
// derived key, or null after a sign-out.
const std::string kChanged = "pelkor-session-changed";
const std::string kIdentity = "pelkor-identity-changed";

// As the members depend on each other, their order must stay: dir needs tmp, and env needs dir.
// The runtime directory does not exist until a test or a store write makes it.
class WatchTest : public ::testing::Test {
 protected:
  testsupport::TempDir tmp;
  std::filesystem::path dir = tmp.path() / "runtime";
  testsupport::ScopedRuntimeDir env{dir};
  Recorder rec;

  // Runs `step` in another process (the helper), waits for `expected` events,
  // then a little longer to be sure nothing else follows.
  Events after(const std::vector<std::string>& step, std::size_t expected) {
    auto child = testsupport::helper(step);
    EXPECT_EQ(child->read_line(10s), "ok");
    EXPECT_EQ(child->wait(), 0);
    // The result is not checked here: if events are missing, the caller's comparison of the
    // returned list fails and shows them.
    testsupport::wait_until([&] { return rec.size() >= expected; }, 5s);
    // The quiet period is longer when no event is expected, because then no event has shown that
    // the watcher already noticed the write.
    std::this_thread::sleep_for(expected ? 250ms : 700ms);
    return rec.take();
  }
  static std::string record(const Session& s) { return *to_json_text(s); }
};

}  // namespace

// The flag in the expected change is true when the derived user key differs, including to or from
// no session, and false when other content differs. A difference in updated_at, updated_by or
// version alone gives no change at all.
TEST(SessionChange, Table) {
  const auto a = make_session("a", "r", 100, "org-1", "alice:org-1");
  // Works on a copy, so a itself stays the common starting point of the rows.
  auto tweak = [&](auto f) {
    Session s = a;
    f(s);
    return std::optional<Session>(s);
  };
  struct Case {
    const char* name;
    std::optional<Session> older, newer;
    std::optional<SessionChange> expected;
  };
  const std::vector<Case> cases = {
      {"both none", std::nullopt, std::nullopt, std::nullopt},
      {"sign-in", std::nullopt, a, SessionChange{"alice:org-1", true}},
      {"sign-out", a, std::nullopt, SessionChange{std::nullopt, true}},
      {"identical", a, a, std::nullopt},
      {"bookkeeping only", a, tweak([](Session& s) {
         s.updated_at += 5;
         s.updated_by = "x";
         s.version = 2;
       }),
       std::nullopt},
      {"raw userKey differs, same derived key", tweak([](Session& s) {
         // An empty user key and an absent one both fall back to ":o", so moving between them is
         // no change.
         s.user_key = "";
         s.org_id = "o";
       }),
       tweak([](Session& s) {
         s.user_key.reset();
         s.org_id = "o";
       }),
       std::nullopt},
      {"renewal", a, tweak([](Session& s) {
         s.access_token = "a2";
         s.expires_at = 200;
       }),
       SessionChange{"alice:org-1", false}},
      {"refresh token only", a, tweak([](Session& s) { s.refresh_token = "r2"; }), SessionChange{"alice:org-1", false}},
      {"id token appears", a, tweak([](Session& s) { s.id_token = "i"; }), SessionChange{"alice:org-1", false}},
      {"org id changes, key fixed", a, tweak([](Session& s) { s.org_id = "org-2"; }),
       SessionChange{"alice:org-1", false}},
      {"scopes reordered", tweak([](Session& s) {
         // Scopes are compared in order: the same two entries swapped count as a change, though
         // not one of identity.
         s.scopes = {"x", "y"};
       }),
       tweak([](Session& s) {
         s.scopes = {"y", "x"};
       }),
       SessionChange{"alice:org-1", false}},
      {"organisation switch", a, tweak([](Session& s) {
         s.user_key = "alice:org-2";
         s.org_id = "org-2";
       }),
       SessionChange{"alice:org-2", true}},
  };
  for (const auto& c : cases) EXPECT_EQ(session_change(c.older, c.newer), c.expected) << c.name;
}

TEST_F(WatchTest, ChangesByAnotherProcessGiveExactlyTheListedEvents) {
  // A long poll interval: what arrives quickly came through inotify.
  SessionWatcher watcher(60s, rec.emitter());

  // The watcher started with no session on disk, so the first record is a sign-in and gives both
  // events.
  auto alice = make_session("a1", "r1", now_ms() + 600'000, "org-1", "alice:org-1");
  EXPECT_EQ(after({"write", record(alice)}, 2), (Events{{kChanged, nullptr}, {kIdentity, "alice:org-1"}})) << "sign-in";

  auto renewed = alice;
  renewed.access_token = "a2";
  renewed.refresh_token = "r2";
  // The expiry moves along with the tokens, because a store write with new tokens and an equal
  // expiry is skipped and would give no event.
  renewed.expires_at += 60'000;
  renewed.updated_by = "cli";
  EXPECT_EQ(after({"write", record(renewed)}, 1), (Events{{kChanged, nullptr}})) << "renewal";

  // Each step starts from the record before it, so the events can only come from the fields
  // changed here.
  auto bookkeeping = renewed;
  bookkeeping.updated_at += 1000;
  bookkeeping.updated_by = "other";
  EXPECT_EQ(after({"write", record(bookkeeping)}, 0), Events{}) << "updatedAt-only rewrite";

  // Tokens and expiry stay equal, which the store accepts as a rewrite. The new scope is a change
  // of content, but the user stays the same.
  auto scoped = bookkeeping;
  scoped.scopes.push_back("quorin:code:write");
  EXPECT_EQ(after({"write", record(scoped)}, 1), (Events{{kChanged, nullptr}})) << "scope-only change";

  // The tokens are still the same; the new derived key alone accounts for the identity event.
  auto switched = scoped;
  switched.user_key = "alice:org-2";
  switched.org_id = "org-2";
  EXPECT_EQ(after({"write", record(switched)}, 2), (Events{{kChanged, nullptr}, {kIdentity, "alice:org-2"}}))
      << "organisation switch";

  EXPECT_EQ(after({"clear"}, 2), (Events{{kChanged, nullptr}, {kIdentity, nullptr}})) << "sign-out";
}

TEST_F(WatchTest, CorruptFileReadsAsSignOutAndRecovers) {
  auto s = make_session("a1", "r1", now_ms() + 600'000, "org-1", "alice:org-1");
  // Written before the watcher exists, so this record is its starting state and no sign-in event
  // is expected for it.
  ASSERT_TRUE(store::write_unlocked(s));
  SessionWatcher watcher(60s, rec.emitter());
  {
    // A non-atomic writer: truncate-and-write in place.
    std::ofstream out(dir / "pelkor-session.json", std::ios::trunc);
    // The watcher may look after the truncation or after the write. Neither an empty file nor this
    // text is a session, so a single pair of events is expected either way.
    out << "{ not json";
  }
  ASSERT_TRUE(testsupport::wait_until([&] { return rec.size() >= 2; }, 5s));
  EXPECT_EQ(rec.take(), (Events{{kChanged, nullptr}, {kIdentity, nullptr}}));
  // The record is the same as at the start, yet it counts as a sign-in, because the last state
  // reported was no session.
  ASSERT_TRUE(store::write_unlocked(s));
  ASSERT_TRUE(testsupport::wait_until([&] { return rec.size() >= 2; }, 5s));
  EXPECT_EQ(rec.take(), (Events{{kChanged, nullptr}, {kIdentity, "alice:org-1"}}));
}

TEST_F(WatchTest, AFileThatCannotBeReadIsNoChange) {
  auto s = make_session("a1", "r1", now_ms() + 600'000, "org-1", "alice:org-1");
  ASSERT_TRUE(store::write_unlocked(s));
  SessionWatcher watcher(60s, rec.emitter());
  // A FIFO in the session file's place: no "signed out" for the page.
  ASSERT_EQ(::mkfifo((dir / "planted").c_str(), 0600), 0);
  // The rename swaps the FIFO in as one step. Deleting the file first would leave a moment without
  // it, which is a real sign-out. Opening a FIFO for reading normally blocks until a writer
  // appears, so a watcher stuck on it would fail the last check of this test.
  std::filesystem::rename(dir / "planted", dir / "pelkor-session.json");
  // Ends early if an unwanted event arrives; otherwise the full 700 ms pass without one.
  testsupport::wait_until([&] { return rec.size() >= 1; }, 700ms);
  EXPECT_EQ(rec.take(), Events{});
  auto renewed = s;
  renewed.access_token = "a2";
  renewed.expires_at += 60'000;
  // A single event without an identity change shows that the new record was compared with the last
  // one that could be read, not with no session.
  EXPECT_EQ(after({"write", record(renewed)}, 1), (Events{{kChanged, nullptr}}));
}

TEST_F(WatchTest, DirectoryCreatedLaterIsPickedUp) {
  ASSERT_FALSE(std::filesystem::exists(dir));
  SessionWatcher watcher(60s, rec.emitter());
  auto s = make_session("a1", "r1", now_ms() + 600'000, "org-1", "alice:org-1");
  // Nothing else in the test makes the directory, so the helper's write has to create it along
  // with the file.
  EXPECT_EQ(after({"write", record(s)}, 2), (Events{{kChanged, nullptr}, {kIdentity, "alice:org-1"}}));
  // The directory removed and made again: the watch follows it.
  std::filesystem::remove_all(dir);
  // Losing the whole directory counts as a sign-out, just like losing the file.
  ASSERT_TRUE(testsupport::wait_until([&] { return rec.size() >= 2; }, 5s));
  EXPECT_EQ(rec.take(), (Events{{kChanged, nullptr}, {kIdentity, nullptr}}));
  // An inotify watch belongs to the directory it was set on, not to the path, so the new directory
  // needs a new watch. The 60 second poll would come too late for the 5 second wait.
  EXPECT_EQ(after({"write", record(s)}, 2), (Events{{kChanged, nullptr}, {kIdentity, "alice:org-1"}}));
}

TEST_F(WatchTest, PollingAloneStillReports) {
  // With inotify off, events can only come from the 100 ms poll, which fits many times into the
  // wait in after().
  SessionWatcher watcher(100ms, rec.emitter(), WatchOptions{.use_inotify = false});
  // With neither an organisation nor a user key, the identity falls back to "__legacy__".
  auto s = make_session("a1", "r1", now_ms() + 600'000, std::nullopt, std::nullopt);
  EXPECT_EQ(after({"write", record(s)}, 2), (Events{{kChanged, nullptr}, {kIdentity, "__legacy__"}}));
  EXPECT_EQ(after({"clear"}, 2), (Events{{kChanged, nullptr}, {kIdentity, nullptr}}));
}

TEST_F(WatchTest, DetachedWatcherInItsOwnProcess) {
  auto watcher = testsupport::helper({"watch", "2000"});
  // The write below waits for this line, so that it comes as a change and not as part of the
  // watcher's starting state.
  ASSERT_EQ(watcher->read_line(5s), "ready");
  // The thread carries its name (cut to the 15 bytes Linux keeps).
  bool named = false;
  // Linux lists the threads of a process here, one directory per thread, with the thread name in
  // its comm file.
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(watcher->pid()) + "/task")) {
    auto comm = testsupport::read_file(task.path() / "comm");
    // The kernel ends the name with a newline, so the comparison includes it.
    if (comm == "pelkor-session-\n") named = true;
  }
  EXPECT_TRUE(named);
  auto s = make_session("a1", "r1", now_ms() + 600'000, "org-3", std::nullopt);
  auto writer = testsupport::helper({"write", record(s)});
  ASSERT_EQ(writer->read_line(5s), "ok");
  // The helper prints the event name and then the payload as JSON, which is why the key on the
  // next line is in quotes. With no user key set, it comes from the organisation: ":org-3".
  EXPECT_EQ(watcher->read_line(5s), "pelkor-session-changed null");
  EXPECT_EQ(watcher->read_line(5s), "pelkor-identity-changed \":org-3\"");
  // The helper is expected to end when its stdin closes. Status 0 then means a normal exit, as a
  // process ended by a signal would give another value.
  watcher->close_stdin();
  EXPECT_EQ(watcher->wait(), 0);
}
