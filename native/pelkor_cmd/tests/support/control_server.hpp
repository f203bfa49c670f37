#pragma once
// A control server on a private loop for tests, and a plain-socket client for
// the requests curl will not send.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "pelkor_cmd/daemon.hpp"
#include "support/recording_handler.hpp"
#include "support/temp_dir.hpp"

namespace testsupport {

using namespace std::chrono_literals;
using pelkor_cmd::daemon::ServeOptions;
using pelkor_cmd::daemon::SharedAuthStore;

// Owns an io_context with two threads; stopping it ends the servers on it.
class Loop {
 public:
  Loop() : guard_(boost::asio::make_work_guard(io_)) {
    for (int i = 0; i < 2; ++i) threads_.emplace_back([this] { io_.run(); });
  }
  ~Loop() {
    guard_.reset();
    io_.stop();
    for (auto& t : threads_) t.join();
  }
  boost::asio::any_io_executor executor() { return io_.get_executor(); }

 private:
  boost::asio::io_context io_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard_;
  std::vector<std::thread> threads_;
};

struct Server {
  testsupport::TempDir dir;
  Loop loop;
  std::shared_ptr<testsupport::RecordingHandler> handler = std::make_shared<testsupport::RecordingHandler>();
  SharedAuthStore auth = pelkor_cmd::daemon::new_auth_store();
  std::uint16_t port = 0;
  std::string token;

  explicit Server(std::chrono::milliseconds io_timeout = 15s, std::string name = "quorin")
      : Server(
            [&] {
              ServeOptions o;
              o.io_timeout = io_timeout;
              return o;
            }(),
            name) {}
  // opts.executor and opts.endpoint_dir are filled in here.
  explicit Server(ServeOptions opts, std::string name = "quorin") {
    opts.executor = loop.executor();
    opts.endpoint_dir = dir.path() / "runtime";
    auto p = pelkor_cmd::daemon::serve(name, handler, auth, opts);
    if (!p) throw std::runtime_error(p.error());
    port = *p;
    token = slurp(dir.path() / "runtime" / (name + "-app.token"));
  }
  std::string url(const std::string& path = "/control") const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }
  std::string body(const std::string& kind, const std::string& extra = "") const {
    return R"({"token":")" + token + R"(","kind":")" + kind + "\"" + extra + "}";
  }
};

// Plain socket for the clients curl will not imitate.
class RawClient {
 public:
  explicit RawClient(std::uint16_t port, const char* address = "127.0.0.1") {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &a.sin_addr);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~RawClient() { ::close(fd_); }
  bool connected() const { return connected_; }
  bool send_all(std::string_view data) {
    while (!data.empty()) {
      ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  // Everything until the peer closes or `limit` passes; closed() tells which.
  std::string read_until_closed(std::chrono::milliseconds limit) {
    std::string out;
    auto deadline = std::chrono::steady_clock::now() + limit;
    char buf[65536];
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) {
        closed_ = true;
        break;
      }
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
  // Reads until `count` complete responses (by Content-Length) have arrived.
  std::string read_responses(int count, std::chrono::milliseconds limit) {
    std::string out;
    auto deadline = std::chrono::steady_clock::now() + limit;
    char buf[65536];
    while (std::chrono::steady_clock::now() < deadline && complete_responses(out) < count) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
  bool closed() const { return closed_; }
  // Takes what has arrived without waiting; true once the peer has closed.
  // What arrived is kept in received().
  bool check_closed() {
    char buf[65536];
    while (!closed_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0) break;
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) {
        closed_ = true;
        break;
      }
      received_.append(buf, static_cast<std::size_t>(n));
    }
    return closed_;
  }
  const std::string& received() const { return received_; }
  // No more bytes from this side; the server sees the end of the stream.
  void shutdown_send() { ::shutdown(fd_, SHUT_WR); }

 private:
  static int complete_responses(const std::string& s) {
    int n = 0;
    std::size_t at = 0;
    for (;;) {
      auto head_end = s.find("\r\n\r\n", at);
      if (head_end == std::string::npos) return n;
      auto cl = s.find("Content-Length: ", at);
      std::size_t len = cl != std::string::npos && cl < head_end ? std::stoul(s.substr(cl + 16)) : 0;
      if (s.size() < head_end + 4 + len) return n;
      ++n;
      at = head_end + 4 + len;
    }
  }
  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
  std::string received_;
};

}  // namespace testsupport
