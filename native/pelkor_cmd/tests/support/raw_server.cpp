/*
 * Accepts loopback connections on a background thread, reads one request from each, records it,
 * and sends back whatever bytes the respond callback returns. The constructor binds and listens
 * before starting the thread, so a client can connect as soon as it has the port. The recorded
 * requests are shared between that thread and the tests under mu_. The destructor raises the stop
 * flag and joins the thread before closing the listening socket.
 */
#include "support/raw_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace testsupport {

namespace {
std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

// Stored names are already lower-cased by loop(), so lowering the argument makes the lookup
// case-insensitive.
bool Received::has_header(const std::string& name) const {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return h.first == lower(name); });
}

std::string Received::header(const std::string& name) const {
  for (const auto& [k, v] : headers) {
    if (k == lower(name)) return v;
  }
  return {};
}

RawServer::RawServer(std::function<std::string(const Received&)> respond) : respond_(std::move(respond)) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which getsockname reads back below.
  addr.sin_port = 0;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 16) != 0) {
    throw std::runtime_error("raw server: bind/listen failed");
  }
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { loop(); });
}

RawServer::~RawServer() {
  // Set before the join: loop() rechecks the flag at least every 100 ms while idle. The descriptor
  // is closed after the join, so the thread cannot poll a reused number.
  stop_ = true;
  ::shutdown(listen_fd_, SHUT_RDWR);
  thread_.join();
  ::close(listen_fd_);
}

std::vector<Received> RawServer::received() const {
  std::lock_guard lock(mu_);
  return received_;
}

std::string RawServer::reply(int status, const std::string& reason, const std::string& content_type,
                             const std::string& body) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
  if (!content_type.empty()) out += "Content-Type: " + content_type + "\r\n";
  out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  return out;
}

void RawServer::loop() {
  while (!stop_) {
    pollfd p{listen_fd_, POLLIN, 0};
    // The timeout bounds how long an idle server takes to notice stop_.
    if (::poll(&p, 1, 100) <= 0) continue;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::string data;
    char buf[8192];
    std::size_t head_end = std::string::npos;
    std::size_t need = 0;
    bool complete = false;
    while (!complete) {
      pollfd c{fd, POLLIN, 0};
      // A client silent for five seconds is dropped: complete stays false, so nothing is recorded
      // or answered.
      if (::poll(&c, 1, 5000) <= 0) break;
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      data.append(buf, static_cast<std::size_t>(n));
      if (head_end == std::string::npos) {
        head_end = data.find("\r\n\r\n");
        if (head_end == std::string::npos) continue;
        auto pos = lower(data.substr(0, head_end)).find("content-length:");
        // Skips the 15 characters of "content-length:"; std::stoul then skips leading blanks, so "
        // 5" gives 5. Without the header the body counts as empty.
        need = pos == std::string::npos ? 0 : std::stoul(data.substr(pos + 15, head_end - pos - 15));
      }
      // With head_end 40 and need 5, the request is complete at 40 + 4 + 5 = 49 bytes.
      complete = data.size() >= head_end + 4 + need;
    }
    if (complete) {
      Received r;
      std::string head = data.substr(0, head_end);
      std::size_t line_end = head.find("\r\n");
      std::string first = head.substr(0, line_end);
      auto sp1 = first.find(' ');
      auto sp2 = first.find(' ', sp1 + 1);
      r.method = first.substr(0, sp1);
      r.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
      std::size_t at = line_end == std::string::npos ? head.size() : line_end + 2;
      while (at < head.size()) {
        std::size_t e = head.find("\r\n", at);
        if (e == std::string::npos) e = head.size();
        std::string line = head.substr(at, e - at);
        auto colon = line.find(':');
        if (colon != std::string::npos) {
          std::string v = line.substr(colon + 1);
          while (!v.empty() && v.front() == ' ') v.erase(0, 1);
          r.headers.emplace_back(lower(line.substr(0, colon)), v);
        }
        at = e + 2;
      }
      r.body = data.substr(head_end + 4, need);
      {
        // Recorded before the reply is sent, so a client holding its answer will find the request
        // in received(). The lock ends before respond_ runs, so the callback may call received()
        // itself.
        std::lock_guard lock(mu_);
        received_.push_back(r);
      }
      std::string out = respond_(r);
      std::size_t sent = 0;
      while (sent < out.size()) {
        ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
    }
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
  }
}

}  // namespace testsupport
