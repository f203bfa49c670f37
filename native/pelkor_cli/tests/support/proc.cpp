/*
 * Starts child processes for the tests, over pipes or on a pseudo-terminal, and collects what they
 * print and how they end. Both ways lay the caller's variables over the test's own environment and
 * turn the wait status into one exit number. The simulator is a long-lived child instead: its
 * constructor waits until the log names the port, and its destructor ends the whole process group.
 * Temporary directories live as long as their object, and the simulator keeps its log in one.
 */
#include "proc.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace clitest {

namespace {

// The caller's value wins over an inherited one. Splitting at the first '=' keeps values that
// contain '=' whole.
std::vector<std::string> merged_env(const Env& extra) {
  std::map<std::string, std::string> all;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string kv = *e;
    auto eq = kv.find('=');
    if (eq != std::string::npos) all[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const auto& [k, v] : extra) all[k] = v;
  std::vector<std::string> out;
  for (const auto& [k, v] : all) out.push_back(k + "=" + v);
  return out;
}

// The pointers lead into v, so v must outlive the result and stay unchanged; the closing nullptr
// is what exec requires.
std::vector<char*> c_strings(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (auto& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// A child killed by a signal gives 128 plus its number, as in a shell: SIGKILL (9) becomes 137.
int decode_status(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

Result run(const std::vector<std::string>& argv, const RunOptions& options) {
  int in[2], out[2], err[2];
  // Close-on-exec keeps these ends out of other children, including those started by parallel
  // threads. A stray copy of a write end would hold back end-of-file. The copies made by dup2 lose
  // the flag and stay open.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A new session has no controlling terminal, so the child cannot ask on the one the tests run
  // in.
  if (options.detach_tty) posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);

  std::vector<std::string> args = argv;
  auto env = merged_env(options.env);
  auto cargs = c_strings(args);
  auto cenv = c_strings(env);
  pid_t pid = -1;
  // Does not search PATH, so argv[0] must be a path.
  int rc = posix_spawn(&pid, cargs[0], &fa, &attr, cargs.data(), cenv.data());
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  if (rc != 0) throw std::runtime_error(std::string("spawn ") + argv[0] + ": " + std::strerror(rc));

  if (options.on_started) options.on_started(pid);
  if (options.stdin_) {
    const std::string& text = *options.stdin_;
    std::size_t off = 0;
    while (off < text.size()) {
      ssize_t n = ::write(in[1], text.data() + off, text.size() - off);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      // A pipe may take only part of the text, so writing continues from where it stopped.
      off += static_cast<std::size_t>(n);
    }
  }
  ::close(in[1]);

  Result r;
  // Both streams are watched together: reading one to its end first could hang once the child
  // fills the other.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open_fds = 2;
  while (open_fds > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[8192];
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? r.out : r.err).append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        // poll skips negative descriptors, so the stream that is still open can go on alone.
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  r.exit = decode_status(status);
  return r;
}

PtyResult run_in_pty(const std::vector<std::string>& argv, const Env& env,
                     const std::function<std::optional<std::string>(const std::string&, pid_t)>& script) {
  std::vector<std::string> args = argv;
  auto envs = merged_env(env);
  // Built before the fork, because the child of a threaded process should not allocate memory
  // before it calls exec.
  auto cargs = c_strings(args);
  auto cenv = c_strings(envs);
  int master = -1;
  pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) throw std::runtime_error("forkpty");
  if (pid == 0) {
    ::execve(cargs[0], cargs.data(), cenv.data());
    ::_exit(127);
  }
  PtyResult r;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    // The 30 seconds apply to each wait for output, not to the whole run.
    int ready = ::poll(&p, 1, 30'000);
    if (ready <= 0) break;  // the script waits for output that never comes
    char buf[4096];
    ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;  // EIO once the child closed the terminal
    r.transcript.append(buf, static_cast<std::size_t>(n));
    // Asks again after each answer, so the script must return nullopt once it has nothing more to
    // type.
    while (auto input = script(r.transcript, pid)) {
      if (::write(master, input->data(), input->size()) < 0) break;
    }
  }
  ::close(master);
  int status = 0;
  // Closing the master hangs up the terminal, which by default ends a child still waiting for
  // input, so this wait finishes after a timeout too.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  r.exit = decode_status(status);
  return r;
}

Simulator::Simulator(const Env& extra) {
  const std::string dir = std::string(QUORIN_SOURCE_DIR) + "/platform-sim";
  // Its start-up lines go to a file: a pipe nobody reads any more would make
  // a later write fail and end the simulator.
  log_ = std::make_unique<TempDir>();
  const std::string log = (log_->path() / "sim.log").string();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  // Needed because src/main.ts is a relative path.
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Its own process group lets the destructor reach the processes that tsx starts as well.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  Env env = extra;
  // Port 0 lets the system choose a free port, so several simulators can run side by side. Set
  // after copying extra, so a caller cannot override it.
  env["SIM_PORT"] = "0";
  env["SIM_HOST"] = "127.0.0.1";
  std::vector<std::string> args = {dir + "/node_modules/.bin/tsx", "src/main.ts"};
  auto envs = merged_env(env);
  auto cargs = c_strings(args);
  auto cenv = c_strings(envs);
  int rc = posix_spawn(&pid_, cargs[0], &fa, &attr, cargs.data(), cenv.data());
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) throw std::runtime_error(std::string("spawn simulator: ") + std::strerror(rc));

  // "[platform-sim] listening on http://127.0.0.1:PORT (API base ...)"
  std::regex listening(R"(listening on http://127\.0\.0\.1:(\d+))");
  std::smatch m;
  std::string seen;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    seen = slurp(log);
    // The match points into seen, so seen must not change before the port is read below.
    if (std::regex_search(seen, m, listening)) break;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // The process has already been reaped, so its number must not be used again.
      pid_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Reached without a match after a timeout or an early exit; the log text goes into the message.
  if (m.empty()) throw std::runtime_error("simulator did not start: " + seen);
  port_ = std::stoi(m[1].str());
}

Simulator::~Simulator() {
  if (pid_ > 0) {
    ::kill(-pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "pelkor-cli-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so path_ is taken only afterwards.
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form does not throw for file system errors, which a destructor must not let
  // out.
  std::filesystem::remove_all(path_, ec);
}

// A missing file gives empty text, not an error; the simulator's wait relies on this until its log
// appears.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

unsigned mode_of(const std::filesystem::path& p) {
  struct stat st {};
  // A missing file gives 0, which fails a comparison with 0600 or 0700.
  if (::stat(p.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

}  // namespace clitest
