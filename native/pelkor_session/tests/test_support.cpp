/*
 * Provides the processes, sockets, directories and files that the session tests work with. A child
 * is forked with pipes on its stdin and stdout, its output is cut into lines on request, and it is
 * killed and reaped on destruction unless it was already waited for. The HTTP server accepts
 * connections on its own thread, one at a time, and shares the configured reply and the recorded
 * requests with the test under one mutex.
 */
#include "test_support.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "pelkor-session-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs a writable buffer, and tmpl holds the
  // real name afterwards.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ScopedRuntimeDir::ScopedRuntimeDir(const std::filesystem::path& dir) {
  const char* old = std::getenv("PELKOR_SESSION_RUNTIME_DIR");
  // Copied because setenv may invalidate the pointer. An empty old_ tells the destructor to unset
  // the variable instead of leaving it empty.
  if (old) old_ = old;
  ::setenv("PELKOR_SESSION_RUNTIME_DIR", dir.c_str(), 1);
}

ScopedRuntimeDir::~ScopedRuntimeDir() {
  if (old_)
    ::setenv("PELKOR_SESSION_RUNTIME_DIR", old_->c_str(), 1);
  else
    ::unsetenv("PELKOR_SESSION_RUNTIME_DIR");
}

Child::Child(const std::vector<std::string>& argv) {
  int out[2], in[2];
  // Close-on-exec keeps these pipe ends out of children started later; a stray copy of a stdin
  // pipe's write end would stop close_stdin() from giving end of file. The dup2 copies on 0 and 1
  // lack the flag and survive execv.
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // The argument array is built before the fork, so the child need not allocate memory, which may
  // deadlock if another thread held the allocator's lock.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::dup2(out[1], 1);
    ::dup2(in[0], 0);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(in[0]);
  // The parent has closed its copies of the child's ends. Keeping out[1] open would prevent
  // read_line() from ever seeing end of output.
  out_fd_ = out[0];
  in_fd_ = in[1];
}

Child::~Child() {
  if (!reaped_) {
    // Without the kill, wait() could block for as long as the child chose to run.
    kill(SIGKILL);
    wait();
  }
  if (out_fd_ >= 0) ::close(out_fd_);
  close_stdin();
}

std::optional<std::string> Child::read_line(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Buffered text is searched before the clock matters, so a zero time-out still returns a line
    // that was already read. If one read brings "ok\ndone\n", this call returns "ok" and the next
    // one "done". Text without a final newline is not returned at end of file.
    if (auto nl = buffered_.find('\n'); nl != std::string::npos) {
      std::string line = buffered_.substr(0, nl);
      buffered_.erase(0, nl + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // A negative time-out would make poll wait without limit.
    if (left.count() < 0) left = std::chrono::milliseconds(0);
    pollfd p{out_fd_, POLLIN, 0};
    int rc = ::poll(&p, 1, static_cast<int>(left.count()));
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) return std::nullopt;
    char buf[4096];
    ssize_t n = ::read(out_fd_, buf, sizeof buf);
    if (n <= 0) return std::nullopt;
    buffered_.append(buf, static_cast<std::size_t>(n));
  }
}

void Child::close_stdin() {
  if (in_fd_ >= 0) ::close(in_fd_);
  in_fd_ = -1;
}

void Child::kill(int sig) {
  // After reaping, the process id may belong to another process, and kill with -1 would signal
  // many processes at once.
  if (!reaped_ && pid_ > 0) ::kill(pid_, sig);
}

int Child::wait() {
  // A child can be reaped only once, so the status is kept for later calls. It is the raw waitpid
  // value: exit code 0 gives 0, but exit code 127 gives 32512.
  if (reaped_) return status_;
  while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {}
  reaped_ = true;
  return status_;
}

std::unique_ptr<Child> helper(const std::vector<std::string>& args) {
  std::vector<std::string> argv{PELKOR_SESSION_TEST_HELPER};
  argv.insert(argv.end(), args.begin(), args.end());
  return std::make_unique<Child>(argv);
}

HttpServer::HttpServer() {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port; getsockname below finds out which one.
  addr.sin_port = 0;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 16) != 0) {
    throw std::runtime_error("bind/listen failed");
  }
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, because the thread uses listen_fd_ at once.
  thread_ = std::thread([this] { serve(); });
}

HttpServer::~HttpServer() {
  // The descriptor is closed only after the join, so the thread cannot poll a closed or reused
  // one. The join also waits for a request in progress, including its reply delay.
  stop_ = true;
  ::shutdown(listen_fd_, SHUT_RDWR);
  thread_.join();
  ::close(listen_fd_);
}

void HttpServer::set_reply(Reply r) {
  std::lock_guard g(mu_);
  reply_ = std::move(r);
}

std::vector<HttpServer::Request> HttpServer::requests() const {
  std::lock_guard g(mu_);
  return requests_;
}

void HttpServer::serve() {
  while (!stop_) {
    pollfd p{listen_fd_, POLLIN, 0};
    // The 100 ms limit bounds how long an idle server takes to notice stop_.
    if (::poll(&p, 1, 100) <= 0) continue;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    handle(fd);
    ::close(fd);
  }
}

void HttpServer::handle(int fd) {
  std::string data;
  char buf[4096];
  std::size_t header_end = std::string::npos;
  std::size_t content_length = 0;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // A client that sends nothing for two seconds is dropped without a reply, so it cannot hold
    // the thread for good.
    if (::poll(&p, 1, 2000) <= 0) return;
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return;
    data.append(buf, static_cast<std::size_t>(n));
    if (header_end == std::string::npos) {
      header_end = data.find("\r\n\r\n");
      if (header_end == std::string::npos) continue;
      Request req;
      std::istringstream head(data.substr(0, header_end));
      std::string line;
      std::getline(head, line);
      std::istringstream rl(line);
      rl >> req.method >> req.target;
      while (std::getline(head, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        req.headers[name] = value;
      }
      if (auto it = req.headers.find("content-length"); it != req.headers.end())
        content_length = std::stoul(it->second);
      std::lock_guard g(mu_);
      // The request is recorded once its headers are complete, so one whose body never arrives in
      // full stays in the list with an empty body.
      requests_.push_back(std::move(req));
    }
    // The 4 is the blank line "\r\n\r\n": headers ending at offset 100 with a 20-byte body need
    // 124 bytes.
    if (data.size() >= header_end + 4 + content_length) break;
  }
  Reply r;
  {
    std::lock_guard g(mu_);
    // back() is still this request, since connections are handled one after another.
    requests_.back().body = data.substr(header_end + 4, content_length);
    // The reply is copied so that the lock is not held during the delay and the send.
    r = reply_;
  }
  if (r.delay.count() > 0) std::this_thread::sleep_for(r.delay);
  std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + r.reason + "\r\nContent-Type: application/json\r\n" +
                    "Content-Length: " + std::to_string(r.body.size()) + "\r\nConnection: close\r\n\r\n" + r.body;
  std::string_view rest(out);
  while (!rest.empty()) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed connection
    // into an error instead of a signal that would end the test process.
    ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

pelkor_session::Session make_session(std::string access, std::string refresh, std::int64_t expires_at,
                                     std::optional<std::string> org, std::optional<std::string> user_key) {
  pelkor_session::Session s;
  s.access_token = std::move(access);
  s.refresh_token = std::move(refresh);
  s.expires_at = expires_at;
  s.org_id = std::move(org);
  s.user_key = std::move(user_key);
  s.scopes = {"quorin:code:read"};
  // Taken from the real clock, so two sessions made with the same arguments can still compare
  // unequal.
  s.updated_at = pelkor_session::now_ms();
  s.updated_by = "test";
  return s;
}

std::string read_file(const std::filesystem::path& p) {
  // A file that cannot be opened reads as an empty string, just like an empty file.
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

unsigned mode_of(const std::filesystem::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return 0;
  // The mask drops the file type, so 0100600 becomes 0600. A failed stat gives 0.
  return st.st_mode & 07777;
}

bool wait_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // One last look catches a condition that came true during the final sleep, and makes a zero
  // time-out check once.
  return pred();
}

}  // namespace testsupport
