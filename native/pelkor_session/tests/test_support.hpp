#pragma once
// Real-process and real-socket helpers for the session tests.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pelkor_session/session.hpp"

namespace testsupport {

// A fresh directory under the system temp dir, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Points PELKOR_SESSION_RUNTIME_DIR at `dir` for the scope (set before any
// thread of the test starts).
class ScopedRuntimeDir {
 public:
  explicit ScopedRuntimeDir(const std::filesystem::path& dir);
  ~ScopedRuntimeDir();

 private:
  std::optional<std::string> old_;
};

// A child process with its stdout and stdin piped.
class Child {
 public:
  Child(const std::vector<std::string>& argv);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  pid_t pid() const { return pid_; }
  // Next line of stdout (without the newline), or none on time-out/EOF.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout);
  void close_stdin();
  void kill(int sig);
  // Exit status as from waitpid.
  int wait();

 private:
  pid_t pid_ = -1;
  int out_fd_ = -1;
  int in_fd_ = -1;
  std::string buffered_;
  bool reaped_ = false;
  int status_ = 0;
};

// The helper executable with arguments.
std::unique_ptr<Child> helper(const std::vector<std::string>& args);

// A loopback HTTP/1.1 server answering every request with the configured
// reply and recording what it received.
class HttpServer {
 public:
  struct Request {
    std::string method, target, body;
    std::map<std::string, std::string> headers;  // names lower-cased
  };
  struct Reply {
    int status = 200;
    std::string reason = "OK";
    std::string body;
    std::chrono::milliseconds delay{0};
  };
  HttpServer();
  ~HttpServer();
  int port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api/v1"; }
  void set_reply(Reply r);
  std::vector<Request> requests() const;

 private:
  void serve();
  void handle(int fd);
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mu_;
  Reply reply_;
  std::vector<Request> requests_;
  std::thread thread_;
};

pelkor_session::Session make_session(std::string access, std::string refresh, std::int64_t expires_at,
                                     std::optional<std::string> org = std::nullopt,
                                     std::optional<std::string> user_key = std::nullopt);

std::string read_file(const std::filesystem::path& p);
void write_file(const std::filesystem::path& p, const std::string& text);
unsigned mode_of(const std::filesystem::path& p);

// Waits until pred() holds or the time-out passes; returns pred().
bool wait_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout);

}  // namespace testsupport
