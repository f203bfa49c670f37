// Endpoint files, paths and the daemon auth store.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "pelkor_cmd/daemon.hpp"
#include "pelkor_cmd/paths.hpp"
#include "support/temp_dir.hpp"

using namespace pelkor_cmd;
using namespace pelkor_cmd::daemon;
namespace fs = std::filesystem;

namespace {
using testsupport::mode_of;
using testsupport::slurp;
}  // namespace

TEST(Paths, FollowHome) {
  // Every expected path is built from this temporary directory, so the real home of whoever runs
  // the test cannot affect the outcome.
  testsupport::TempDir home;
  testsupport::ScopedEnv env("HOME", home.path().string());
  EXPECT_EQ(paths::home_dir(), home.path());
  EXPECT_EQ(paths::pelkor_dir(), home.path() / ".pelkor");
  EXPECT_EQ(paths::runtime_dir(), home.path() / ".pelkor" / "runtime");
  // The session directory override does not move the control endpoint.
  testsupport::ScopedEnv moved("PELKOR_SESSION_RUNTIME_DIR", (home.path() / "elsewhere").string());
  EXPECT_EQ(paths::runtime_dir(), home.path() / ".pelkor" / "runtime");
}

TEST(Endpoint, WritesExactBytesAndTruncates) {
  testsupport::TempDir d;
  const fs::path dir = d.path() / "a" / "b";
  ASSERT_TRUE(write_endpoint_to(dir, "quorin", 65535, std::string(64, 'f')));
  // The second write is shorter than the first in both files. Without truncation the old tail
  // would survive: port "65535" overwritten by "7" would read "75535", and "abc" would be followed
  // by 61 leftover f's.
  ASSERT_TRUE(write_endpoint_to(dir, "quorin", 7, "abc"));
  EXPECT_EQ(slurp(dir / "quorin-app.port"), "7");
  EXPECT_EQ(slurp(dir / "quorin-app.token"), "abc");
  // Both missing levels have to be created private, not just the innermost one.
  EXPECT_EQ(mode_of(d.path() / "a"), 0700u);
  EXPECT_EQ(mode_of(dir), 0700u);
  EXPECT_EQ(mode_of(dir / "quorin-app.token"), 0600u);
}

TEST(Endpoint, FailuresNameThePath) {
  testsupport::TempDir d;
  std::ofstream(d.path() / "plain") << "x";
  // "plain" is a regular file, so no directory can be created beneath it and the call fails before
  // it has a place for either file.
  auto r = write_endpoint_to(d.path() / "plain" / "runtime", "quorin", 1, "t");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find((d.path() / "plain").string()), std::string::npos) << r.error();
  // A directory where the token file should be: the port file is written, the token fails.
  fs::create_directories(d.path() / "rt" / "quorin-app.token");
  auto t = write_endpoint_to(d.path() / "rt", "quorin", 9, "t");
  ASSERT_FALSE(t);
  EXPECT_NE(t.error().find("quorin-app.token"), std::string::npos) << t.error();
  // The two files are not written as a unit: a failed token leaves the new port in place.
  EXPECT_EQ(slurp(d.path() / "rt" / "quorin-app.port"), "9");
}

TEST(Endpoint, NeverWritesThroughALinkOrIntoAFifo) {
  testsupport::TempDir d;
  const fs::path victim = d.path() / "victim";
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> plant;
    const char* why;
  };
  // The texts are those Linux gives for ELOOP, ENXIO and EISDIR. ELOOP is what an open with
  // O_NOFOLLOW returns for a symlink. ENXIO is what a non-blocking write-only open returns for a
  // FIFO without a reader; a blocking open would hang here instead.
  const std::vector<Case> cases = {
      {"link", [&](const fs::path& p) { fs::create_symlink(victim, p); }, "Too many levels of symbolic links"},
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "No such device or address"},
      {"directory", [](const fs::path& p) { fs::create_directories(p); }, "Is a directory"},
  };
  for (const auto& c : cases) {
    for (const char* file : {"quorin-app.port", "quorin-app.token"}) {
      SCOPED_TRACE(std::string(c.name) + " as " + file);
      const fs::path dir = d.path() / "runtime";
      fs::remove_all(dir);
      fs::create_directories(dir);
      // Rewritten in each round, so damage done in one case cannot hide or cause a failure in the
      // next.
      std::ofstream(victim) << "the neighbour's own file";
      c.plant(dir / file);
      auto r = write_endpoint_to(dir, "quorin", 4242, std::string(64, 'a'));
      ASSERT_FALSE(r);
      // The prefix must name the planted file itself. When only the token is planted, an error
      // naming the port file would fail here.
      EXPECT_TRUE(r.error().starts_with((dir / file).string() + ": ")) << r.error();
      EXPECT_NE(r.error().find(c.why), std::string::npos) << r.error();
      EXPECT_EQ(slurp(victim), "the neighbour's own file");
    }
  }
}

TEST(Token, FreshHexEachTime) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    auto t = gen_token();
    ASSERT_EQ(t.size(), 64u);
    ASSERT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos) << t;
    seen.insert(t);
  }
  // The set drops duplicates, so 64 entries after 64 calls means no token came up twice.
  EXPECT_EQ(seen.size(), 64u);
}

TEST(AuthStore, ReplaceReadAndPoison) {
  auto store = new_auth_store();
  EXPECT_FALSE(store->read());
  ASSERT_TRUE(store->replace(UserAuth{"t", "b", std::string("o")}));
  EXPECT_EQ(store->read(), (UserAuth{"t", "b", std::string("o")}));
  ASSERT_TRUE(store->replace(UserAuth{"t2", "b2", std::nullopt}));
  EXPECT_EQ(store->read(), (UserAuth{"t2", "b2", std::nullopt}));

  // An exception from the callback reaches the caller of write, and it also leaves the store
  // poisoned for good as far as the later calls here show.
  EXPECT_THROW((void)store->write([](std::optional<UserAuth>& v) {
    v.reset();
    throw std::runtime_error("holder failed");
  }),
               std::runtime_error);
  EXPECT_TRUE(store->poisoned());
  EXPECT_FALSE(store->read());  // readers see no user
  // A poisoned store refuses new values through the returned error; replace neither throws nor
  // repairs it.
  auto w = store->replace(UserAuth{"t3", "b3", std::nullopt});
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error(), "poisoned lock: another task failed inside");
}

TEST(AuthStore, ConcurrentReadersAndWriters) {
  auto store = new_auth_store();
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) {
      std::string n = std::to_string(i);
      (void)store->replace(UserAuth{"tok" + n, "base" + n, std::nullopt});
    }
    // Set only after the last replace, so the reader keeps reading for as long as values change.
    stop = true;
  });
  std::thread reader([&] {
    while (!stop) {
      // Both fields carry the same number after their prefixes: "tok17" and "base17" both reduce
      // to "17". A token from one write paired with a base from another would differ and be
      // counted. Reads before the first write find no user and are skipped.
      if (auto u = store->read(); u && u->token.substr(3) != u->api_base.substr(4)) ++torn;
    }
  });
  // The writer goes first because it sets the flag that ends the reader's loop.
  writer.join();
  reader.join();
  EXPECT_EQ(torn.load(), 0);
}
