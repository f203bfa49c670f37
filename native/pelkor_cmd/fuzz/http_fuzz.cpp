// libFuzzer entry for the control server's HTTP layer: every input goes as
// raw bytes to the real server over loopback. Whatever the bytes, each reply
// starts with a status line, the server ends the connection once the peer has
// stopped sending, and the process lives on (a parser or handler fault that
// escapes would end it, which is what libFuzzer reports).
// "@TOKEN@" in an input is replaced by the server's control token, so seeds
// reach the handler as well as the framing.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "pelkor_cmd/daemon.hpp"

namespace {

using namespace std::chrono_literals;
namespace pd = pelkor_cmd::daemon;

class EchoHandler : public pd::ControlHandler {
 public:
  boost::asio::awaitable<pd::HandleResult> handle(std::string kind, std::string target, pd::Json args) override {
    if (kind == "fail") co_return std::unexpected("refused " + target);
    co_return pd::Json{{"kind", kind}, {"target", target}, {"args", args}};
  }
};

struct World {
  boost::asio::io_context io;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard{io.get_executor()};
  std::vector<std::thread> threads;
  std::uint16_t port = 0;
  std::string token;
};

World* world = nullptr;

void replace_all(std::string& s, std::string_view from, std::string_view to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  world = new World;  // lives for the process, like the desktop's server
  char tmpl[] = "/tmp/pelkor-http-fuzz-XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) std::abort();
  const std::filesystem::path dir(tmpl);
  pd::ServeOptions options;
  options.executor = world->io.get_executor();
  options.endpoint_dir = dir;
  // Short waits keep stalled inputs cheap; small limits reach their edges.
  options.io_timeout = 1s;
  options.body_timeout = 300ms;
  options.max_connections = 16;
  options.body_budget = 4 * pd::kMaxBodyBytes;
  options.on_fault = [](std::string_view what) {
    std::fprintf(stderr, "a connection ended by an exception: %.*s\n", static_cast<int>(what.size()), what.data());
    __builtin_trap();
  };
  auto port = pd::serve("fuzz", std::make_shared<EchoHandler>(), pd::new_auth_store(), options);
  if (!port) {
    std::fprintf(stderr, "serve failed: %s\n", port.error().c_str());
    std::abort();
  }
  world->port = *port;
  std::ifstream in(dir / "fuzz-app.token");
  world->token.assign(std::istreambuf_iterator<char>(in), {});
  std::filesystem::remove_all(dir);
  world->threads.emplace_back([] { world->io.run(); });  // one thread: fewer hand-offs per input
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  replace_all(bytes, "@TOKEN@", world->token);

  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(world->port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    // The server is in this process and listening: failing to reach it means
    // the accept loop has died.
    std::fprintf(stderr, "cannot reach the control server\n");
    __builtin_trap();
  }
  timeval send_limit{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send_limit, sizeof send_limit);
  std::string_view left = bytes;
  while (!left.empty()) {
    ssize_t n = ::send(fd, left.data(), left.size(), MSG_NOSIGNAL);
    if (n <= 0) break;  // the server may close early, and that is fine
    left.remove_prefix(static_cast<std::size_t>(n));
  }
  ::shutdown(fd, SHUT_WR);

  // The peer has stopped sending: the server must answer what it has and
  // close, at the latest when its own deadlines pass.
  std::string reply;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  bool closed = false;
  char buf[65536];
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      closed = true;
      break;
    }
    if (reply.size() < 4096) reply.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!closed) {
    std::fprintf(stderr, "the server kept a half-closed connection open\n");
    __builtin_trap();
  }
  if (!reply.empty() && !reply.starts_with("HTTP/1.1 ") && !reply.starts_with("HTTP/1.0 ")) {
    std::fprintf(stderr, "reply without a status line: %.80s\n", reply.c_str());
    __builtin_trap();
  }
  return 0;
}
