#pragma once
// A tiny loopback HTTP server on plain sockets for engine tests: answers each
// request with canned bytes and records what it received. One thread, one
// connection at a time.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct Received {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // names lower-cased
  std::string body;
  bool has_header(const std::string& name) const;
  std::string header(const std::string& name) const;
};

class RawServer {
 public:
  // respond(request) returns the exact bytes to send back (status line and all).
  explicit RawServer(std::function<std::string(const Received&)> respond);
  ~RawServer();
  std::uint16_t port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<Received> received() const;

  static std::string reply(int status, const std::string& reason, const std::string& content_type,
                           const std::string& body);

 private:
  void loop();
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::function<std::string(const Received&)> respond_;
  mutable std::mutex mu_;
  std::vector<Received> received_;
  std::thread thread_;
};

}  // namespace testsupport
