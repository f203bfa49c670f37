// The lock against real second processes: the test helper and util-linux's
// flock(1). Timing bounds are deliberately loose.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>

#include "pelkor_session/lock.hpp"
#include "test_support.hpp"

using namespace pelkor_session;
using namespace std::chrono_literals;
using testsupport::helper;

namespace {

class LockTest : public ::testing::Test {
 protected:
  testsupport::TempDir tmp;
  // Neither nested nor runtime exists at the start, so acquiring has to create both levels.
  std::filesystem::path dir = tmp.path() / "nested" / "runtime";
  testsupport::ScopedRuntimeDir env{dir};
};

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

TEST_F(LockTest, FirstAcquireCreatesDirectoryAndEmptyFile) {
  ASSERT_FALSE(std::filesystem::exists(dir));
  {
    // The outer layer tells whether the attempt worked, the inner one whether the lock was
    // obtained. A busy lock is therefore a value holding nothing, not an error.
    auto got = lock::SessionLock::try_acquire();
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->has_value());
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "pelkor-session.lock"));
  }
  // Release leaves the file in place, still empty.
  EXPECT_TRUE(std::filesystem::exists(dir / "pelkor-session.lock"));
  EXPECT_EQ(std::filesystem::file_size(dir / "pelkor-session.lock"), 0u);
}

// The lock has to belong to the open file, as with flock(2), and not to the process; otherwise the
// second attempt would succeed.
TEST_F(LockTest, TwoHoldersInOneProcessExcludeEachOther) {
  auto first = lock::SessionLock::try_acquire();
  ASSERT_TRUE(first && first->has_value());
  auto second = lock::SessionLock::try_acquire();
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->has_value());
  first->reset();
  auto third = lock::SessionLock::try_acquire();
  ASSERT_TRUE(third);
  EXPECT_TRUE(third->has_value());
}

TEST_F(LockTest, UncreatableDirectoryIsAnIoErrorAndABusyWait) {
  std::filesystem::create_directories(tmp.path());
  // A regular file where a parent directory should be makes creation fail, even for root.
  testsupport::write_file(tmp.path() / "nested", "a file, not a directory");
  auto got = lock::SessionLock::try_acquire();
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().kind(), SessionError::Kind::Io);
  EXPECT_NE(got.error().text().find((tmp.path() / "nested").string()), std::string::npos) << got.error().text();
  int attempts = 0;
  // The timed variant retries I/O errors just as it retries a busy lock, so the caller sees only
  // that no lock was obtained.
  EXPECT_FALSE(lock::detail::acquire_with_timeout(120, [&] { ++attempts; }));
  EXPECT_GE(attempts, 2);
}

TEST_F(LockTest, WaiterGivesUpAfterTimeoutTryingEvery50ms) {
  auto holder = helper({"hold-lock", "-1"});
  // Waiting for this line ensures the helper already owns the lock before anything is counted or
  // timed.
  ASSERT_EQ(holder->read_line(5s), "locked");

  int attempts = 0;
  // A zero timeout still makes one attempt.
  EXPECT_FALSE(lock::detail::acquire_with_timeout(0, [&] { ++attempts; }));
  EXPECT_EQ(attempts, 1);

  attempts = 0;
  const auto start = std::chrono::steady_clock::now();
  auto got = lock::detail::acquire_with_timeout(5000, [&] { ++attempts; });
  const double took = seconds_since(start);
  EXPECT_FALSE(got);
  EXPECT_GE(took, 4.9);
  EXPECT_LT(took, 8.0);
  // 50 ms apart: at most 101 attempts in 5 s; far fewer would mean a
  // coarser interval.
  EXPECT_LE(attempts, 102);
  EXPECT_GE(attempts, 60);
}

TEST_F(LockTest, ReleaseIsNoticedByTheWaiter) {
  auto holder = helper({"hold-lock", "1000"});
  ASSERT_EQ(holder->read_line(5s), "locked");
  const auto start = std::chrono::steady_clock::now();
  auto got = lock::acquire_with_timeout(5000);
  const double took = seconds_since(start);
  ASSERT_TRUE(got);
  // The helper's 1000 ms may start before its line is read here, so the measured wait can be
  // shorter than a second.
  EXPECT_GT(took, 0.7);
  EXPECT_LT(took, 3.0);  // well before the 5 s deadline
  EXPECT_EQ(holder->wait(), 0);
}

TEST_F(LockTest, KillingTheHolderFreesTheLockAtOnce) {
  auto holder = helper({"hold-lock", "-1"});
  ASSERT_EQ(holder->read_line(5s), "locked");
  auto busy = lock::SessionLock::try_acquire();
  ASSERT_TRUE(busy);
  EXPECT_FALSE(busy->has_value());
  holder->kill(SIGKILL);
  // Reaping the process first matters: the kernel drops the lock when the dead holder's
  // descriptors are closed, and the single attempt below doesn't wait.
  holder->wait();
  auto got = lock::SessionLock::try_acquire();
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->has_value());
}

TEST_F(LockTest, InteroperatesWithUtilLinuxFlock) {
  // flock(1) creates a missing lock file but not its directory.
  std::filesystem::create_directories(dir);
  const auto lock_path = (dir / "pelkor-session.lock").string();
  {
    // exec turns the shell into cat, which lives until its stdin closes, so the test decides when
    // the lock is released.
    testsupport::Child shell({"/usr/bin/flock", lock_path, "-c", "echo locked; exec cat"});
    ASSERT_EQ(shell.read_line(5s), "locked");
    auto busy = lock::SessionLock::try_acquire();
    ASSERT_TRUE(busy);
    EXPECT_FALSE(busy->has_value());
    shell.close_stdin();  // cat ends, flock(1) exits and releases
    shell.wait();
    auto got = lock::acquire_with_timeout(2000);
    EXPECT_TRUE(got);
  }
  {
    auto ours = lock::SessionLock::try_acquire();
    ASSERT_TRUE(ours && ours->has_value());
    // With -n, flock(1) doesn't wait and exits with 1 when the lock is taken. After this block
    // ends our holder is destroyed, and the same probe exits with 0.
    testsupport::Child probe({"/usr/bin/flock", "-n", lock_path, "true"});
    int st = probe.wait();
    EXPECT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 1) << "flock(1) must not get the lock while we hold it";
  }
  testsupport::Child probe({"/usr/bin/flock", "-n", lock_path, "true"});
  int st = probe.wait();
  EXPECT_EQ(WEXITSTATUS(st), 0);
}
