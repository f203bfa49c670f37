// The tool installer in throw-away home directories.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "pelkor_cmd/cli_install.hpp"
#include "support/temp_dir.hpp"

using namespace pelkor_cmd::cli_install;
namespace fs = std::filesystem;
using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// Creates missing parents first, so tests can write straight into a nested path.
void write_file(const fs::path& p, const std::string& content) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

using testsupport::mode_of;
using testsupport::slurp;

// Lists files still carrying the installer's temporary prefix. A missing directory yields an empty
// list, so callers need not check that the install got far enough to create it.
std::vector<std::string> temp_leftovers(const fs::path& dir) {
  std::vector<std::string> out;
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename().string().starts_with(".pelkor-cli-install-")) out.push_back(e.path().filename());
  }
  return out;
}

// A throw-away home with HOME pointing at it. dir must stay the first member: the others are
// initialised from it, and since members are destroyed in reverse order, HOME is restored before
// the directory is removed.
struct Home {
  TempDir dir;
  ScopedEnv env{"HOME", dir.path().string()};
  fs::path project = dir.path() / "project";
  fs::path resources = dir.path() / "resources";
  fs::path target = dir.path() / ".local" / "bin" / "pelkor";
  fs::path project_tool() const { return project / "binaries" / platform_tool_name(); }
};

}  // namespace

TEST(CliInstall, NamesAndCandidates) {
  const std::string name = platform_tool_name();
  EXPECT_TRUE(name.starts_with("pelkor-")) << name;
#if defined(__linux__) && defined(__x86_64__)
  EXPECT_EQ(name, "pelkor-x86_64-unknown-linux-gnu");
#endif
  EXPECT_EQ(target_path("/h"), fs::path("/h/.local/bin/pelkor"));
  // Order is priority: the resource copy, under its plain name, comes before the project copy,
  // which carries the platform name. Without a resource directory the project copy is the sole
  // candidate.
  EXPECT_EQ(candidates(fs::path("/r"), "/p"), (std::vector<fs::path>{"/r/pelkor", fs::path("/p/binaries") / name}));
  EXPECT_EQ(candidates(std::nullopt, "/p"), (std::vector<fs::path>{fs::path("/p/binaries") / name}));
  EXPECT_EQ(temp_name(7), ".pelkor-cli-install-" + std::to_string(::getpid()) + "-7.tmp");
}

TEST(CliInstall, FreshInstallCreatesDirectories) {
  Home h;
  write_file(h.project_tool(), "tool-v1");
  auto r = install_pelkor_cli(std::nullopt, h.project);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, h.target);
  EXPECT_EQ(slurp(h.target), "tool-v1");
  EXPECT_EQ(mode_of(h.target), 0755u);
  EXPECT_TRUE(temp_leftovers(h.target.parent_path()).empty());
}

TEST(CliInstall, IdenticalTargetIsLeftUntouched) {
  Home h;
  write_file(h.resources / "pelkor", "same");
  write_file(h.target, "same");
  // Differs from the 0755 that a real install sets, so an unwanted chmod would show.
  fs::permissions(h.target, fs::perms(0700));
  // A day-old timestamp makes any rewrite visible, since writing would move it to the present.
  const fs::file_time_type old_time = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(h.target, old_time);
  struct stat before {};
  ::stat(h.target.c_str(), &before);

  auto r = install_pelkor_cli(h.resources, h.project);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, h.target);
  struct stat after {};
  ::stat(h.target.c_str(), &after);
  EXPECT_EQ(fs::last_write_time(h.target), old_time);
  EXPECT_EQ(after.st_ino, before.st_ino);  // not replaced
  EXPECT_EQ(mode_of(h.target), 0700u);
}

TEST(CliInstall, DifferentTargetIsReplaced) {
  Home h;
  write_file(h.resources / "pelkor", "new");
  // A lower-priority candidate with different bytes, to show which source was used.
  write_file(h.project_tool(), "other");
  write_file(h.target, "old");
  fs::permissions(h.target, fs::perms(0600));
  ASSERT_TRUE(install_pelkor_cli(h.resources, h.project));
  EXPECT_EQ(slurp(h.target), "new");  // first candidate wins
  EXPECT_EQ(mode_of(h.target), 0755u);
  EXPECT_TRUE(temp_leftovers(h.target.parent_path()).empty());
}

// The content is compared piece by piece: a difference anywhere, and only a
// difference, replaces the installed copy (tools larger than one piece).
TEST(CliInstall, ComparesTheWholeContent) {
  // 3 * 262144 + 123 = 786555 bytes, so the content ends in an uneven tail instead of on a 256 KiB
  // boundary.
  const std::string big(3 * (1 << 18) + 123, 'x');
  std::string last_differs = big;
  last_differs.back() = 'y';
  std::string middle_differs = big;
  // Offset 262151, seven bytes past the first 256 KiB, with both ends of the file left equal.
  middle_differs[(1 << 18) + 7] = 'y';
  struct Case {
    const char* name;
    std::string installed;
    bool replaced;
  } cases[] = {
      {"identical", big, false},
      {"last byte differs", last_differs, true},
      {"a byte in the second piece differs", middle_differs, true},
      {"installed copy is a prefix", big.substr(0, big.size() - 1), true},
      {"installed copy is longer", big + "z", true},
      {"installed copy is empty", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh home for each row, so one row's installed copy cannot affect the next.
    Home h;
    write_file(h.resources / "pelkor", big);
    write_file(h.target, c.installed);
    struct stat before {};
    ::stat(h.target.c_str(), &before);
    ASSERT_TRUE(install_pelkor_cli(h.resources, h.project));
    struct stat after {};
    ::stat(h.target.c_str(), &after);
    EXPECT_EQ(slurp(h.target), big);
    // A replacement is a new file renamed over the old one. Both exist at the same moment, so
    // their inode numbers differ; an unchanged inode means the file was kept.
    EXPECT_EQ(after.st_ino != before.st_ino, c.replaced);
  }
}

TEST(CliInstall, FallsBackToTheProjectCopy) {
  Home h;
  write_file(h.project_tool(), "from-project");
  fs::create_directories(h.resources / "pelkor");  // a directory is not a readable candidate
  ASSERT_TRUE(install_pelkor_cli(h.resources, h.project));
  EXPECT_EQ(slurp(h.target), "from-project");
}

TEST(CliInstall, NothingToInstall) {
  Home h;
  EXPECT_FALSE(install_pelkor_cli(std::nullopt, h.dir.path() / "no-such-project"));
  EXPECT_FALSE(fs::exists(h.target));
  // Even the parent directories must be absent: a failed search for a source leaves no trace in
  // the home.
  EXPECT_FALSE(fs::exists(h.dir.path() / ".local"));
}

TEST(CliInstall, LeftoverTemporaryNameIsSkipped) {
  Home h;
  write_file(h.project_tool(), "tool");
  const fs::path bin = h.target.parent_path();
  // Predicts the temporary name the next install will try, so that a file planted there forces a
  // collision.
  const std::uint64_t next = peek_next_counter();
  write_file(bin / temp_name(next), "someone else's");
  ASSERT_TRUE(install_pelkor_cli(std::nullopt, h.project));
  EXPECT_EQ(slurp(h.target), "tool");
  EXPECT_EQ(slurp(bin / temp_name(next)), "someone else's");
  EXPECT_EQ(temp_leftovers(bin).size(), 1u);
  // One number is spent on the taken name and at least one more on the name that worked: from 5,
  // the install skips 5, uses 6 and leaves the counter at 7 or higher.
  EXPECT_GE(peek_next_counter(), next + 2);
}

TEST(CliInstall, FailedRenameCleansUp) {
  // The target is a non-empty directory: the rename fails after the
  // temporary file was written; it must not be left behind.
  Home h;
  write_file(h.project_tool(), "tool");
  write_file(h.target / "inside", "x");
  EXPECT_FALSE(install_pelkor_cli(std::nullopt, h.project));
  EXPECT_TRUE(fs::is_directory(h.target));
  EXPECT_TRUE(temp_leftovers(h.target.parent_path()).empty());
}

TEST(CliInstall, ParentThatCannotBeCreated) {
  Home h;
  write_file(h.project_tool(), "tool");
  // With .local a regular file, .local/bin cannot be created.
  write_file(h.dir.path() / ".local", "a file where a directory should be");
  EXPECT_FALSE(install_pelkor_cli(std::nullopt, h.project));
}

TEST(CliInstall, ReadOnlyTargetDirectoryStopsAtTheFirstCandidate) {
  Home h;
  write_file(h.resources / "pelkor", "first");
  write_file(h.project_tool(), "second");
  fs::create_directories(h.target.parent_path());
  // Mode 0555 allows lookups but no new entries, so creating the temporary file fails although the
  // source is readable.
  fs::permissions(h.target.parent_path(), fs::perms(0555));
  // Permission bits do not bind root: run the install as an unprivileged user.
  auto run = [&] { return install_pelkor_cli(h.resources, h.project).has_value(); };
  bool installed;
  if (::geteuid() == 0) {
    // mkdtemp creates the home with mode 0700, which would stop the unprivileged user on the way
    // in. Opening these directories leaves the 0555 one as the obstacle under test.
    for (const fs::path& p : {h.dir.path(), h.resources, h.project, h.project / "binaries", h.dir.path() / ".local"}) {
      fs::permissions(p, fs::perms(0755));
    }
    // Privileges are dropped in a child, so the test process stays root for later tests and for
    // cleanup.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The group goes first, because after setuid the process may no longer change it. _exit
      // skips destructors, so the child does not delete the home the parent still uses. Exit
      // codes: 3 for failed setup, 1 for installed, 0 for refused.
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
      ::_exit(run() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 3) << "could not drop privileges";
    installed = WEXITSTATUS(status) == 1;
  } else {
    installed = run();
  }
  EXPECT_FALSE(installed);
  EXPECT_FALSE(fs::exists(h.target));
  EXPECT_TRUE(temp_leftovers(h.target.parent_path()).empty());
}

TEST(CliInstall, AtomicReplaceInTheCurrentDirectory) {
  TempDir d;
  const fs::path old_cwd = fs::current_path();
  // A bare file name has an empty parent path, so the replacement has to work relative to the
  // current directory.
  fs::current_path(d.path());
  auto r = atomic_replace("bytes", "plain-name");
  // Restored before the assertions, since a failing ASSERT returns early and would leave the
  // process inside a directory about to be removed.
  fs::current_path(old_cwd);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(slurp(d.path() / "plain-name"), "bytes");
  EXPECT_EQ(mode_of(d.path() / "plain-name"), 0755u);
}

// The threads share one process id, so the counter in the temporary names has to keep their files
// apart. Each install must succeed, whether it replaces the target or finds it already identical.
TEST(CliInstall, ConcurrentInstallsLeaveOneCompleteCopy) {
  Home h;
  const std::string big(1 << 20, 'x');
  write_file(h.project_tool(), big);
  std::vector<std::thread> threads;
  std::atomic<int> ok{0};
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      if (copy_first_existing(candidates(std::nullopt, h.project), h.target)) ++ok;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok.load(), 4);
  EXPECT_EQ(slurp(h.target), big);
  EXPECT_TRUE(temp_leftovers(h.target.parent_path()).empty());
}
