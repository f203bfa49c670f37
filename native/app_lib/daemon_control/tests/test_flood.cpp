// A flood of idle connections against the desktop's control server, in a
// process under the usual open-file limit: the server keeps serving, and the
// session commands keep their descriptors.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/http_client.hpp"
#include "support/temp_dir.hpp"

// Starts a helper process that runs the control server, floods it with idle loopback connections
// and checks that HTTP requests and session commands are still answered. Helper owns the child and
// its two pipes: send writes one command line, line returns one answer line or nothing once the
// time limit or the end of the output is reached. The test reads the port from the helper's first
// line and the token from a file, stores a credential, opens the flood, then posts to the server
// and uses the session commands while the flood sockets are still open.
extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The helper with piped standard input and output, killed when dropped.
class Helper {
 public:
  Helper(std::vector<std::string> argv, std::vector<std::string> env) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) std::abort();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    // File actions run in the order they were added, so the pipe ends are closed in the child
    // after both were copied to descriptors 0 and 1.
    for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&fa, fd);
    for (char** e = environ; *e; ++e) env.emplace_back(*e);  // later entries lose to the test's
    std::vector<char*> args, envp;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    // The pointers are taken after env has its last entry; growing the vector later could move the
    // strings and leave envp dangling.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // A failed spawn leaves pid_ at -1, and the destructor tests for that because kill with pid -1
    // would signal every process it is allowed to.
    if (posix_spawn(&pid_, args[0], &fa, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    // With the child's ends closed on this side, read returns 0 once the helper's output is gone,
    // so line stops early instead of waiting for its limit.
    in_ = in[1];
    out_ = out[0];
  }
  ~Helper() {
    ::close(in_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(out_);
  }
  void send(const std::string& line) { (void)!::write(in_, (line + "\n").data(), line.size() + 1); }
  std::optional<std::string> line(std::chrono::milliseconds limit = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      // Text left over from an earlier read is served first, so two answers that arrive together
      // come back one call at a time.
      if (auto nl = buf_.find('\n'); nl != std::string::npos) {
        std::string l = buf_.substr(0, nl);
        buf_.erase(0, nl + 1);
        return l;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{out_, POLLIN, 0};
      // A timeout or an interrupted poll goes back to the top, where the fixed deadline decides;
      // the limit covers the whole call, not one wait.
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char b[4096];
      ssize_t n = ::read(out_, b, sizeof b);
      if (n <= 0) return std::nullopt;
      buf_.append(b, static_cast<std::size_t>(n));
    }
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string buf_;
};

int connect_to(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

TEST(ControlServerFlood, SessionCommandsOutliveAFloodUnderTheUsualOpenFileLimit) {
  constexpr int kLimit = 1024;  // the helper's, soft and hard
  // 1100 connections are more than the 1024 descriptors the helper may have, so it cannot hold one
  // for each of them.
  constexpr int kFlood = 1100;
  rlimit own{};
  ::getrlimit(RLIMIT_NOFILE, &own);
  // 1100 + 300 = 1400 descriptors are needed here: the flood's own sockets plus room for what the
  // test process has open.
  if (own.rlim_max < kFlood + 300) GTEST_SKIP() << "this process cannot open the flood's sockets";
  own.rlim_cur = own.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &own);

  testsupport::TempDir home;
  // Declared after home, so it is destroyed first and the helper is dead before its home directory
  // object goes away.
  Helper helper({CONTROL_FLOOD_HELPER, std::to_string(kLimit)},
                {"HOME=" + home.path().string(), "PELKOR_SESSION_RUNTIME_DIR=" + (home.path() / "session").string()});
  const std::string started = helper.line().value_or("");
  const std::string prefix = "[daemon] quorin control server on 127.0.0.1:";
  ASSERT_TRUE(started.starts_with(prefix)) << started;
  const auto port = static_cast<std::uint16_t>(std::stoi(started.substr(prefix.size())));
  const std::string token = testsupport::slurp(home.path() / ".pelkor" / "runtime" / "quorin-app.token");
  helper.send("write a1");
  ASSERT_EQ(helper.line(), "ok null");

  std::vector<int> flood;
  for (int i = 0; i < kFlood; ++i) {
    int fd = connect_to(port);
    if (fd >= 0) flood.push_back(fd);
  }
  EXPECT_EQ(flood.size(), static_cast<std::size_t>(kFlood));

  // A real client after the flood is served (it is accepted after all of it)...
  auto r = testsupport::post_json("http://127.0.0.1:" + std::to_string(port) + "/control",
                                  R"({"token":")" + token + R"(","kind":"emit","target":"x"})");
  EXPECT_EQ(r.status, 200) << r.error;
  // ...and the session commands still open their files.
  helper.send("read");
  // A missing answer becomes an empty string, which fails the checks below instead of reading an
  // empty optional.
  const std::string read = helper.line().value_or("");
  EXPECT_TRUE(read.starts_with("ok {")) << read;
  EXPECT_NE(read.find(R"("accessToken":"a1")"), std::string::npos) << read;
  helper.send("write a2");
  EXPECT_EQ(helper.line(), "ok null");

  for (int fd : flood) ::close(fd);
}
