// Socket side of the control server: accept on 127.0.0.1, one coroutine per
// connection on its own strand, every read and write under a deadline so an
// idle or slow client only ever costs a socket, and only for so long.

#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>

#include "pelkor_cmd/daemon.hpp"
#include "pelkor_cmd/paths.hpp"
#include "runtime/executor.hpp"

namespace pelkor_cmd::daemon {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view sv(beast::string_view s) { return {s.data(), s.size()}; }

// A peer that went away or timed out has nobody left to answer.
bool peer_gone(const error_code& ec) {
  return ec == http::error::end_of_stream || ec == http::error::partial_message || ec == beast::error::timeout ||
         ec == asio::error::eof || ec == asio::error::connection_reset || ec == asio::error::operation_aborted ||
         ec == asio::error::broken_pipe;
}

using Clock = std::chrono::steady_clock;

// One connection: its socket and a watchdog deadline. Re-arming is a plain
// store, so a request costs no timer operations; the watchdog wakes at the
// deadline (or every timeout while disarmed) and closes the socket once it
// has passed. Both coroutines run on the connection's strand.
struct Connection {
  explicit Connection(tcp::socket s) : socket(std::move(s)), timer(socket.get_executor()) {}
  tcp::socket socket;
  asio::steady_timer timer;
  Clock::time_point deadline = Clock::time_point::max();
  bool finished = false;

  void arm(std::chrono::milliseconds timeout) { deadline = Clock::now() + timeout; }
  void disarm() { deadline = Clock::time_point::max(); }
};

asio::awaitable<void> watchdog(std::shared_ptr<Connection> c, std::chrono::milliseconds timeout) {
  error_code ec;
  while (!c->finished) {
    const bool armed = c->deadline != Clock::time_point::max();
    c->timer.expires_at(armed ? c->deadline : Clock::now() + timeout);
    co_await c->timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    if (c->finished) break;
    if (c->deadline != Clock::time_point::max() && Clock::now() >= c->deadline) {
      c->socket.close(ec);  // pending reads and writes complete with an error
      break;
    }
  }
}

// After replying early to a request whose body is still coming, stop sending
// and read what is left for a moment: closing with unread data would reset
// the connection and could destroy the reply before the client read it.
asio::awaitable<void> linger_close(Connection& c, std::chrono::milliseconds timeout) {
  error_code ec;
  c.socket.shutdown(tcp::socket::shutdown_send, ec);
  c.arm(std::min<std::chrono::milliseconds>(timeout, std::chrono::seconds(2)));
  std::array<char, 16384> scratch;
  std::size_t drained = 0;
  while (!ec && drained < 4 * kMaxBodyBytes) {
    drained += co_await c.socket.async_read_some(asio::buffer(scratch), asio::redirect_error(asio::use_awaitable, ec));
  }
}

asio::awaitable<void> session(std::shared_ptr<Connection> conn, std::shared_ptr<const DaemonState> state,
                              std::chrono::milliseconds timeout) {
  error_code ec;
  Connection& c = *conn;
  c.socket.set_option(tcp::no_delay(true), ec);
  beast::flat_buffer buffer;
  auto token = asio::redirect_error(asio::use_awaitable, ec);

  for (;;) {
    http::request_parser<http::string_body> parser;
    // The size is checked by hand once the head is in, so that a wrong path,
    // method or content type is reported before an oversized body. (Not
    // boost::none: Beast 1.74 then refuses every declared length.)
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    c.arm(timeout);  // idle wait and the whole head
    co_await http::async_read_header(c.socket, buffer, parser, token);
    if (ec) {
      if (!peer_gone(ec) && c.socket.is_open() &&
          ec.category() == http::make_error_code(http::error::bad_target).category()) {
        http::response<http::string_body> bad{http::status::bad_request, 11};
        bad.keep_alive(false);
        bad.prepare_payload();
        c.arm(timeout);
        co_await http::async_write(c.socket, bad, token);
      }
      break;
    }

    auto& head = parser.get();
    std::optional<std::string_view> content_type;
    if (auto it = head.find(http::field::content_type); it != head.end()) content_type = sv(it->value());
    std::optional<std::uint64_t> content_length;
    if (auto len = parser.content_length()) content_length = *len;
    const bool body_pending = parser.chunked() || (content_length && *content_length > 0);
    const bool wants_continue = iequals(sv(head[http::field::expect]), "100-continue");
    const unsigned version = head.version();
    bool keep_alive = head.keep_alive();

    HttpResponse reply;
    bool close_after = false;
    if (auto early = route_head(sv(head.method_string()), sv(head.target()), content_type, content_length)) {
      reply = std::move(*early);
      close_after = body_pending;
    } else {
      c.arm(timeout);  // the whole body
      if (wants_continue && body_pending) {
        co_await asio::async_write(c.socket, asio::buffer(kContinue.data(), kContinue.size()), token);
        if (ec) break;
      }
      parser.body_limit(kMaxBodyBytes);
      co_await http::async_read(c.socket, buffer, parser, token);
      if (ec == http::error::body_limit) {
        reply = body_too_large();
        close_after = true;
      } else if (ec) {
        if (peer_gone(ec) || !c.socket.is_open()) break;
        reply = body_read_failed(ec.message());
        close_after = true;
      } else {
        c.disarm();  // the handler's own time is not the client's
        reply = co_await handle_control(*state, std::move(parser.get().body()));
      }
    }

    http::response<http::string_body> res{static_cast<http::status>(reply.status), version};
    if (!reply.content_type.empty()) res.set(http::field::content_type, reply.content_type);
    for (const auto& [name, value] : reply.headers) res.set(name, value);
    res.body() = std::move(reply.body);
    keep_alive = keep_alive && !close_after;
    res.keep_alive(keep_alive);
    res.prepare_payload();
    c.arm(timeout);
    co_await http::async_write(c.socket, res, token);
    if (ec) break;
    if (close_after) {
      co_await linger_close(c, timeout);
      break;
    }
    if (!keep_alive) {
      c.socket.shutdown(tcp::socket::shutdown_send, ec);
      break;
    }
  }
  c.finished = true;
  c.timer.cancel();
  c.socket.close(ec);
}

asio::awaitable<void> accept_loop(tcp::acceptor acceptor, std::shared_ptr<const DaemonState> state,
                                  std::chrono::milliseconds timeout, std::vector<asio::any_io_executor> spread) {
  auto ex = acceptor.get_executor();
  if (spread.empty()) spread.push_back(ex);
  std::size_t next = 0;
  for (;;) {
    error_code ec;
    auto home = spread[next++ % spread.size()];
    tcp::socket socket =
        co_await acceptor.async_accept(asio::make_strand(home), asio::redirect_error(asio::use_awaitable, ec));
    if (ec == asio::error::operation_aborted || !acceptor.is_open()) co_return;
    if (ec) {
      // Out of descriptors and the like: back off briefly, keep serving.
      asio::steady_timer pause(ex, std::chrono::milliseconds(50));
      co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
      continue;
    }
    auto strand = socket.get_executor();
    auto conn = std::make_shared<Connection>(std::move(socket));
    asio::co_spawn(strand, watchdog(conn, timeout), asio::detached);
    asio::co_spawn(strand, session(std::move(conn), state, timeout), asio::detached);
  }
}

}  // namespace

std::expected<std::uint16_t, std::string> serve(std::string name, std::shared_ptr<ControlHandler> handler,
                                                SharedAuthStore auth, ServeOptions options) {
  std::string token = gen_token();
  asio::any_io_executor ex =
      options.executor ? *options.executor : asio::any_io_executor(runtime::Executor::global().async_executor());

  // Loopback only, always: the control token is the sole guard.
  tcp::acceptor acceptor(ex);
  const tcp::endpoint where(asio::ip::address_v4::loopback(), 0);
  error_code ec;
  acceptor.open(where.protocol(), ec);
  if (!ec) acceptor.bind(where, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return std::unexpected("绑定 control server 失败: " + ec.message());

  tcp::endpoint local = acceptor.local_endpoint(ec);
  if (ec) return std::unexpected(ec.message());
  const std::uint16_t port = local.port();

  std::filesystem::path dir;
  if (options.endpoint_dir) {
    dir = *options.endpoint_dir;
  } else {
    auto resolved = paths::runtime_dir();
    if (!resolved) {
      acceptor.close(ec);
      return std::unexpected(resolved.error());
    }
    dir = *resolved;
  }
  if (auto written = write_endpoint_to(dir, name, port, token); !written) {
    acceptor.close(ec);
    return std::unexpected("写 endpoint 失败: " + written.error());
  }

  auto state = std::make_shared<const DaemonState>(
      DaemonState{std::move(token), std::move(name), std::move(handler), std::move(auth)});
  asio::co_spawn(
      ex,
      accept_loop(std::move(acceptor), std::move(state), options.io_timeout, std::move(options.connection_executors)),
      asio::detached);
  return port;
}

}  // namespace pelkor_cmd::daemon
