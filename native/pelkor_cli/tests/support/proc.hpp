#pragma once
// Real processes for the tool's tests: the built `pelkor` run with its own
// home and session directory, and the platform simulator on a free port.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace clitest {

using Env = std::map<std::string, std::string>;

struct Result {
  int exit = -1;  // exit code, or 128 + signal
  std::string out;
  std::string err;
};

struct RunOptions {
  Env env;                            // on top of this process's environment
  std::optional<std::string> stdin_;  // none: /dev/null
  // A new session without a controlling terminal (no /dev/tty).
  bool detach_tty = true;
  // Called with the child's pid while it runs, before stdin is written.
  std::function<void(pid_t)> on_started;
};

Result run(const std::vector<std::string>& argv, const RunOptions& options = {});

// The program under a pseudo-terminal: `script` gets what the program wrote
// so far and returns the next input (or none to wait for more output).
struct PtyResult {
  int exit = -1;
  std::string transcript;  // everything the terminal showed
};
PtyResult run_in_pty(const std::vector<std::string>& argv, const Env& env,
                     const std::function<std::optional<std::string>(const std::string& shown, pid_t pid)>& script);

// A fresh directory, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The platform simulator, started on a free port and stopped with its
// process group at the end of the scope.
class Simulator {
 public:
  explicit Simulator(const Env& extra = {});
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;
  int port() const { return port_; }
  std::string api() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api/v1"; }
  std::string root() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  std::unique_ptr<TempDir> log_;
  pid_t pid_ = -1;
  int port_ = 0;
};

std::string slurp(const std::filesystem::path& p);
unsigned mode_of(const std::filesystem::path& p);

}  // namespace clitest
