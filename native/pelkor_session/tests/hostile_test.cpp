// The session files in a runtime directory shared with hostile neighbours:
// planted links and special files, a directory someone else owns, a full
// disk, no descriptors left, temporary files of writers that were killed.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "pelkor_session/ipc.hpp"
#include "pelkor_session/store.hpp"
#include "test_support.hpp"

using namespace pelkor_session;
using namespace pelkor_session::ipc;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

class HostileTest : public ::testing::Test {
 protected:
  testsupport::TempDir tmp;
  fs::path dir = tmp.path() / "runtime";
  fs::path file = dir / "pelkor-session.json";
  fs::path lock = dir / "pelkor-session.lock";
  fs::path marker = dir / "pelkor-session.logout";
  fs::path audit = dir / "pelkor-session.audit.jsonl";
  testsupport::ScopedRuntimeDir env{dir};

  void SetUp() override { fs::create_directories(dir); }

  static WriteCredentialArgs args(std::string access) {
    WriteCredentialArgs a;
    a.access_token = std::move(access);
    a.refresh_token = "r";
    a.expires_at = now_ms() + 3'600'000;
    a.org_id = "org-1";
    a.user_key = "u:org-1";
    a.scopes = {"quorin:code:read"};
    a.updated_by = "desktop";
    return a;
  }
  static std::string write(const std::string& access) {
    auto r = write_session_credential(args(access), std::nullopt);
    return r ? "ok" : r.error();
  }
  static std::string clear() {
    auto r = clear_session_credential();
    return r ? "ok" : r.error();
  }
  // The credential command in a helper process: a read that would hang or
  // eat memory cannot take the test down with it.
  static std::string in_helper(const std::vector<std::string>& args) {
    auto child = testsupport::helper(args);
    auto line = child->read_line(10s);
    if (!line) return "no answer";
    return *line;
  }
  std::vector<std::string> temp_files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().filename().string().find(".tmp.") != std::string::npos) out.push_back(e.path().filename());
    }
    return out;
  }
};

bool is_regular(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// Every file the session writes, planted as a link to a file of someone
// else's: the target is never written, and the session still works where it
// can (a temporary file or the marker is created anew in the link's place).
TEST_F(HostileTest, LinksPlantedInTheRuntimeDirectoryAreNeverFollowed) {
  const fs::path victim = tmp.path() / "victim";
  const std::string pid = std::to_string(::getpid());
  struct Case {
    const char* name;
    fs::path planted;
    std::function<std::string()> op;
    std::string reply;  // exact, or the start of an error
  };
  const std::vector<Case> cases = {
      {"temporary session file", dir / ("pelkor-session.tmp." + pid), [] { return write("a1"); }, "ok"},
      {"temporary marker", dir / ("pelkor-session.logout.tmp." + pid), [] { return clear(); }, "ok"},
      {"logout marker", marker, [] { return clear(); }, "ok"},
      {"audit log", audit, [] { return clear(); }, "ok"},  // the line is dropped, the sign-out stands
      {"lock file (write)", lock, [] { return write("a1"); }, "session io: open " + lock.string()},
      {"lock file (clear)", lock, [] { return clear(); }, "session io: open " + lock.string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    testsupport::write_file(victim, "the neighbour's own file");
    fs::create_symlink(victim, c.planted);
    const std::string got = c.op();
    EXPECT_TRUE(got.starts_with(c.reply)) << got;
    EXPECT_EQ(testsupport::read_file(victim), "the neighbour's own file");
    if (c.reply == "ok") {
      EXPECT_TRUE(temp_files().empty());
    } else {
      EXPECT_NE(got.find("symbolic link"), std::string::npos) << got;
      EXPECT_FALSE(fs::exists(file));  // nothing written
    }
  }
  // What was created in a link's place is a plain file.
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::create_symlink(victim, marker);
  ASSERT_EQ(clear(), "ok");
  EXPECT_TRUE(is_regular(marker));
}

// The session file itself as something that is not a small regular file:
// reading it fails at once, naming the path, instead of hanging on a FIFO,
// reading /dev/zero for ever, loading 300 MB or answering "signed out".
TEST_F(HostileTest, OnlySmallRegularSessionFilesAreRead) {
  struct Case {
    const char* name;
    std::function<void()> plant;
    const char* why;  // in the error
  };
  const std::vector<Case> cases = {
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "not a regular file"},
      {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); }, "symbolic link"},
      {"link to a valid session elsewhere",
       [&] {
         testsupport::write_file(tmp.path() / "elsewhere.json",
                                 *to_json_text(testsupport::make_session("a", "r", 1, "org-1")));
         fs::create_symlink(tmp.path() / "elsewhere.json", file);
       },
       "symbolic link"},
      {"directory", [&] { fs::create_directories(file); }, "not a regular file"},
      {"300 MB file",
       [&] {
         std::ofstream(file).close();
         fs::resize_file(file, 300u << 20);  // sparse: costs no disk
       },
       "larger than 1048576 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(file);
    c.plant();
    const std::string got = in_helper({"read-credential"});
    EXPECT_TRUE(got.starts_with("err session io: read " + file.string() + ": ")) << got;
    EXPECT_NE(got.find(c.why), std::string::npos) << got;
    // A writer replaces whatever it is with a real session (a directory
    // cannot be renamed over).
    if (std::string(c.name) != "directory") {
      EXPECT_EQ(in_helper({"write-credential", "a2"}), "ok null");
      EXPECT_EQ(store::read()->access_token, "a2");
    }
  }
  // A corrupt but regular file still reads as no session, as before.
  fs::remove_all(file);
  testsupport::write_file(file, "{not json");
  EXPECT_EQ(in_helper({"read-credential"}), "ok null");
}

TEST_F(HostileTest, ARuntimeDirectoryThatIsNotPrivatelyOursIsRefused) {
  ::umask(0);  // what is created is private all the same
  fs::remove_all(dir);
  ASSERT_EQ(write("a1"), "ok");
  EXPECT_EQ(testsupport::mode_of(dir), 0700u);

  // Open to everyone but ours: made private, then used.
  ::chmod(dir.c_str(), 0777);
  ASSERT_EQ(write("a2"), "ok");
  EXPECT_EQ(testsupport::mode_of(dir), 0700u);
  ::umask(022);

  // A plain file where the directory should be.
  fs::remove_all(dir);
  testsupport::write_file(dir, "x");
  EXPECT_TRUE(write("a3").starts_with("session io: create directory " + dir.string())) << write("a3");
  fs::remove(dir);

  if (::geteuid() != 0) GTEST_SKIP() << "giving a directory to another user needs root";
  struct Case {
    const char* name;
    std::function<std::string()> op;
  };
  const std::vector<Case> cases = {
      {"write", [] { return write("a4"); }},
      {"clear", [] { return clear(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    ::chmod(dir.c_str(), 0777);
    ASSERT_EQ(::chown(dir.c_str(), 4242, 4242), 0);
    const std::string got = c.op();
    EXPECT_EQ(got, "session io: runtime directory " + dir.string() + ": owned by uid 4242, not by this user (uid 0)");
    EXPECT_TRUE(fs::is_empty(dir));  // nothing written, not even the lock file
    EXPECT_EQ(testsupport::mode_of(dir), 0777u);
  }
}

namespace {

// A small tmpfs mounted for the test, filled to the last byte.
class FullDisk {
 public:
  explicit FullDisk(const fs::path& at) : at_(at) {
    fs::create_directories(at);
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=256k,mode=0700") == 0;
  }
  ~FullDisk() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  void fill() {
    std::ofstream out(at_ / "filler", std::ios::binary);
    std::string block(4096, 'f');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {}
    // One byte at a time for the last partial page.
    out.clear();
    while (out.put('f') && out.flush()) {}
  }

 private:
  fs::path at_;
  bool mounted_ = false;
};

}  // namespace

// A sign-in or sign-out that fails because nothing more can be written
// leaves the files as they were: no empty logout marker, no temporary file.
TEST_F(HostileTest, AWriteThatFailsOnAFullDiskChangesNothing) {
  struct Case {
    const char* name;
    bool signed_in;  // before: a session, else signed out (marker)
    std::vector<std::string> command;
  };
  const std::vector<Case> cases = {
      {"sign-out while signed in", true, {"clear-credential"}},
      {"sign-in while signed out", false, {"write-credential", "new"}},
      {"sign-in over a session", true, {"write-credential", "new"}},
  };
  auto check = [&](const Case& c, const std::vector<std::string>& argv, const std::string& failure) {
    SCOPED_TRACE(std::string(c.name) + " / " + argv.front());
    const std::string before_session = c.signed_in ? testsupport::read_file(file) : "";
    const std::string before_marker = c.signed_in ? "" : testsupport::read_file(marker);
    const std::string got = in_helper(argv);
    EXPECT_TRUE(got.starts_with("err ")) << got;
    EXPECT_NE(got.find(failure), std::string::npos) << got;
    EXPECT_EQ(fs::exists(file), c.signed_in);
    EXPECT_EQ(fs::exists(marker), !c.signed_in);
    if (c.signed_in) {
      EXPECT_EQ(testsupport::read_file(file), before_session);
    } else {
      EXPECT_EQ(testsupport::read_file(marker), before_marker);
    }
    EXPECT_TRUE(temp_files().empty());
    EXPECT_FALSE(fs::exists(audit));
  };
  auto prepare = [&](const Case& c) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_EQ(write("old"), "ok");
    if (!c.signed_in) {
      ASSERT_EQ(clear(), "ok");
    }
    fs::remove(audit);
  };

  // Every write refused by the system (a file size limit of 0): runs anywhere.
  for (const auto& c : cases) {
    prepare(c);
    std::vector<std::string> argv{"--no-space"};
    argv.insert(argv.end(), c.command.begin(), c.command.end());
    check(c, argv, "File too large");
  }

  // A real full file system, where the machine lets the test mount one.
  const fs::path mnt = tmp.path() / "small";
  FullDisk disk(mnt);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here; the file size limit stood in for a full disk";
  testsupport::ScopedRuntimeDir on_disk(mnt / "runtime");
  dir = mnt / "runtime";
  file = dir / "pelkor-session.json";
  marker = dir / "pelkor-session.logout";
  audit = dir / "pelkor-session.audit.jsonl";
  for (const auto& c : cases) {
    prepare(c);
    disk.fill();
    check(c, c.command, "No space left on device");
    fs::remove(mnt / "filler");
  }
}

// No descriptor left (a flood of connections, say): the commands report the
// real error at once instead of "signed out" or, after 5 s, a busy lock.
TEST_F(HostileTest, NoDescriptorLeftIsAnErrorNotASignedOutView) {
  ASSERT_EQ(write("a1"), "ok");
  const std::string too_many = "Too many open files";
  struct Case {
    std::vector<std::string> command;
    std::string starts;
  };
  const std::vector<Case> cases = {
      {{"read-credential"}, "err session io: read " + file.string() + ": " + too_many},
      {{"write-credential", "a2"}, "err session io: open " + lock.string() + ": " + too_many},
      {{"clear-credential"}, "err session io: open " + lock.string() + ": " + too_many},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command.front());
    std::vector<std::string> argv{"--no-fds"};
    argv.insert(argv.end(), c.command.begin(), c.command.end());
    EXPECT_EQ(in_helper(argv), c.starts);
  }
  EXPECT_EQ(store::read()->access_token, "a1");
  EXPECT_FALSE(fs::exists(marker));
}

// Temporary files carry their writer's pid; the next writer, under the lock,
// removes those whose writer is gone (they may hold tokens) and nothing else.
TEST_F(HostileTest, TemporaryFilesOfGoneWritersAreRemovedByTheNextWriter) {
  auto gone = testsupport::helper({"no-such-command"});
  gone->wait();
  const std::string dead = std::to_string(gone->pid());
  const std::vector<std::string> removed = {"pelkor-session.tmp." + dead, "pelkor-session.logout.tmp." + dead};
  const std::vector<std::string> kept = {
      "pelkor-session.tmp.1",  // init: alive
      "pelkor-session.tmp." + std::to_string(::getppid()),
      "pelkor-session.tmp.x" + dead,
      "pelkor-session.tmp.",
      "pelkor-session.tmp.00",
      "other.tmp." + dead,
      "pelkor-session.json.tmp." + dead,
  };
  for (auto op : {+[] { return write("a1"); }, +[] { return clear(); }}) {
    for (const auto& name : removed) testsupport::write_file(dir / name, R"({"accessToken":"left behind"})");
    for (const auto& name : kept) testsupport::write_file(dir / name, "x");
    ASSERT_EQ(op(), "ok");
    for (const auto& name : removed) EXPECT_FALSE(fs::exists(dir / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
  }
}
