// Socket side of the control server: accept on 127.0.0.1, one coroutine per
// connection on its own strand (or on a single-threaded lane), every read and
// write under a deadline so an idle or slow client only ever costs a socket,
// and only for so long. Peers
// are unauthenticated until their body is read, so what they can hold is
// bounded: the number of connections, the bytes of bodies in flight, the
// time a body may take, and the size of any one framing element.

#include <unistd.h>

#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <limits>
#include <list>
#include <mutex>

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

// What the parser must see in one piece (a head, a chunk line, the trailer
// section) has to fit in the read buffer. Beast keeps header fields with
// 16-bit offsets and throws from inside the read for a longer one, where
// nothing can catch it short of the thread's run loop; a buffer far below
// that size turns such a field into a plain buffer_overflow error.
constexpr std::size_t kReadBufferBytes = 16 * 1024;

// The first bytes of every body are not counted against the budget: the
// connection cap bounds them already, and small requests (all real ones)
// then never meet a full budget.
constexpr std::uint64_t kUncountedBodyBytes = 64 * 1024;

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
         ec == asio::error::broken_pipe || ec == asio::error::bad_descriptor;
}

using Clock = std::chrono::steady_clock;

struct Connection;
using ConnectionList = std::list<std::weak_ptr<Connection>>;

// A single-threaded context connections may live on, and how many do.
struct Lane {
  asio::any_io_executor executor;
  std::atomic<std::size_t> live{0};
};

// One connection: its socket and a watchdog deadline. Re-arming to a later
// time is a plain store, so a request costs no timer operations; the
// watchdog wakes at the deadline (or every timeout while disarmed) and closes
// the socket once it has passed. An earlier deadline wakes it at once. Both
// coroutines run on the connection's strand or lane.
struct Connection {
  explicit Connection(tcp::socket s, Lane* l = nullptr) : socket(std::move(s)), timer(socket.get_executor()), lane(l) {
    if (lane) ++lane->live;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  tcp::socket socket;
  asio::steady_timer timer;
  Lane* lane;  // null: on a strand of the server's executor; counted until the session ends
  Clock::time_point deadline = Clock::time_point::max();
  bool finished = false;
  bool evicted = false;  // closed to make room; strand (or lane) only

  // Read by Limits from the accepting thread.
  std::atomic<bool> busy{false};  // inside a handler or a reply
  std::atomic<Clock::rep> waiting_since{Clock::now().time_since_epoch().count()};
  // Owned by Limits, under its mutex.
  bool listed = false;
  ConnectionList::iterator where;

  Clock::time_point wake = Clock::time_point::max();  // when the watchdog looks next

  void arm(std::chrono::milliseconds timeout) {
    deadline = Clock::now() + timeout;
    if (deadline < wake) timer.cancel();  // a shorter deadline: look again now
  }
  void disarm() { deadline = Clock::time_point::max(); }
  void leave_lane() {
    if (lane) --lane->live;
    lane = nullptr;
  }
  void wait_for_request() {
    busy = false;
    waiting_since = Clock::now().time_since_epoch().count();
  }
  void evict() {
    evicted = true;
    error_code ec;
    if (!busy) socket.close(ec);  // a reply under way finishes first
  }
};

// The connections and the request bodies of one server, shared by every
// strand: at most max_connections listed, at most body_budget bytes of
// bodies held.
class Limits {
 public:
  Limits(std::size_t max_connections, std::uint64_t body_budget)
      : max_connections_(std::max<std::size_t>(1, max_connections)), body_budget_(body_budget) {}

  // Lists c. At the cap the connection that has waited longest for its
  // request is closed to make room; false (c not listed) when every listed
  // connection is inside a handler.
  bool admit(const std::shared_ptr<Connection>& c) {
    std::shared_ptr<Connection> victim;
    {
      std::lock_guard lock(mu_);
      if (live_.size() >= max_connections_) {
        Clock::rep oldest = std::numeric_limits<Clock::rep>::max();
        for (auto it = live_.begin(); it != live_.end();) {
          auto other = it->lock();
          if (!other) {
            it = live_.erase(it);  // its session never ran
            continue;
          }
          if (!other->busy && other->waiting_since.load() < oldest) {
            oldest = other->waiting_since.load();
            victim = std::move(other);
          }
          ++it;
        }
        if (live_.size() >= max_connections_) {
          if (!victim) return false;
          live_.erase(victim->where);
          victim->listed = false;
        } else {
          victim.reset();
        }
      }
      c->where = live_.insert(live_.end(), c);
      c->listed = true;
    }
    if (victim) asio::post(victim->socket.get_executor(), [victim] { victim->evict(); });
    return true;
  }

  void leave(Connection& c) {
    std::lock_guard lock(mu_);
    if (!c.listed) return;
    live_.erase(c.where);
    c.listed = false;
  }

  bool reserve(std::uint64_t n) {
    std::uint64_t held = in_flight_.load();
    do {
      if (held > body_budget_ || n > body_budget_ - held) return false;
    } while (!in_flight_.compare_exchange_weak(held, held + n));
    return true;
  }
  void release(std::uint64_t n) { in_flight_ -= n; }

 private:
  const std::size_t max_connections_;
  const std::uint64_t body_budget_;
  std::mutex mu_;
  ConnectionList live_;
  std::atomic<std::uint64_t> in_flight_{0};
};

// One request's share of the body budget, given back when it ends.
class BodyHold {
 public:
  explicit BodyHold(Limits& limits) : limits_(limits) {}
  ~BodyHold() { limits_.release(held_); }
  BodyHold(const BodyHold&) = delete;
  BodyHold& operator=(const BodyHold&) = delete;
  // Holds a body of n bytes; false when the budget has no room for it.
  bool cover(std::uint64_t n) {
    n = n > kUncountedBodyBytes ? n - kUncountedBodyBytes : 0;
    if (n <= held_) return true;
    if (!limits_.reserve(n - held_)) return false;
    held_ = n;
    return true;
  }

 private:
  Limits& limits_;
  std::uint64_t held_ = 0;
};

struct Timeouts {
  std::chrono::milliseconds io;
  std::chrono::milliseconds body;
};

// What every connection of one server shares besides the state.
struct Shared {
  explicit Shared(const ServeOptions& o)
      : limits(o.max_connections, o.body_budget),
        timeouts{o.io_timeout, o.body_timeout},
        on_fault(o.on_fault),
        lanes(o.connection_executors.size()) {
    for (std::size_t i = 0; i < lanes.size(); ++i) lanes[i].executor = o.connection_executors[i];
  }
  Limits limits;
  Timeouts timeouts;
  std::function<void(std::string_view)> on_fault;
  std::vector<Lane> lanes;  // empty: connections on strands of the server's executor

  // The lane with the fewest connections; ties go to the first, where the
  // listener runs, so one client at a time is served without a thread hop.
  Lane& quietest() {
    Lane* best = &lanes.front();
    for (auto& lane : lanes) {
      if (lane.live.load(std::memory_order_relaxed) < best->live.load(std::memory_order_relaxed)) best = &lane;
    }
    return *best;
  }
};

asio::awaitable<void> watchdog(std::shared_ptr<Connection> c, std::chrono::milliseconds timeout) {
  error_code ec;
  while (!c->finished) {
    const bool armed = c->deadline != Clock::time_point::max();
    c->wake = armed ? c->deadline : Clock::now() + timeout;
    c->timer.expires_at(c->wake);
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

// Feeds what the buffer holds to the parser. False when that made no
// progress (nothing buffered, or only part of a piece): then read.
bool parse_buffered(http::request_parser<http::string_body>& parser, beast::flat_buffer& buffer, error_code& ec) {
  if (buffer.size() == 0) return false;
  const std::size_t used = parser.put(buffer.data(), ec);
  buffer.consume(used);
  if (ec == http::error::need_more) ec = {};
  return ec || used > 0;
}

// Writes a reply. What the socket takes at once goes out here (the usual
// case: a reply is far smaller than the send buffer), so the connection does
// not queue behind the lane's other ready connections to learn that; only
// the rest waits for the socket through the reactor.
asio::awaitable<void> send_reply(tcp::socket& socket, std::array<asio::const_buffer, 2> buffers, error_code& ec) {
  const std::size_t total = asio::buffer_size(buffers);
  std::size_t sent = socket.write_some(buffers, ec);  // the socket is non-blocking
  if (ec == asio::error::would_block || ec == asio::error::try_again) {
    ec = {};
    sent = 0;
  }
  if (ec || sent == total) co_return;
  beast::buffers_suffix<std::array<asio::const_buffer, 2>> rest(buffers);
  rest.consume(sent);
  co_await asio::async_write(socket, rest, asio::redirect_error(asio::use_awaitable, ec));
}

asio::awaitable<void> serve_connection(Connection& c, const DaemonState& state, Limits& limits, Timeouts timeouts) {
  error_code ec;
  c.socket.set_option(tcp::no_delay(true), ec);
  c.socket.non_blocking(true, ec);  // for send_reply's direct write
  if (ec) co_return;
  beast::flat_buffer buffer(kReadBufferBytes);
  auto token = asio::redirect_error(asio::use_awaitable, ec);

  for (;;) {
    c.wait_for_request();
    http::request_parser<http::string_body> parser;
    // The size is checked by hand once the head is in, so that a wrong path,
    // method or content type is reported before an oversized body. (Not
    // boost::none: Beast 1.74 then refuses every declared length.)
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    c.arm(timeouts.io);  // idle wait and the whole head
    co_await http::async_read_header(c.socket, buffer, parser, token);
    if (ec) {
      if (!peer_gone(ec) && c.socket.is_open() &&
          ec.category() == http::make_error_code(http::error::bad_target).category()) {
        http::response<http::string_body> bad{http::status::bad_request, 11};
        bad.keep_alive(false);
        bad.prepare_payload();
        c.arm(timeouts.io);
        co_await http::async_write(c.socket, bad, token);
      }
      co_return;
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
    BodyHold hold(limits);  // until the handler is done with the body
    if (auto early = route_head(sv(head.method_string()), sv(head.target()), content_type, content_length)) {
      reply = std::move(*early);
      close_after = body_pending;
    } else if (body_pending && !hold.cover(content_length.value_or(0))) {
      reply = bodies_over_budget();
      close_after = true;
    } else {
      c.arm(std::min(timeouts.io, timeouts.body));  // the whole body
      if (wants_continue && body_pending) {
        co_await asio::async_write(c.socket, asio::buffer(kContinue.data(), kContinue.size()), token);
        if (ec) co_return;
      }
      parser.body_limit(kMaxBodyBytes);
      parser.eager(true);
      bool over_budget = false;
      while (!parser.is_done()) {
        // Bytes already read are parsed here: through Beast's read they would
        // be queued behind every other ready connection of the lane first.
        if (!parse_buffered(parser, buffer, ec)) co_await http::async_read_some(c.socket, buffer, parser, token);
        if (ec) break;
        // A chunked body holds what its string has grown to.
        if (parser.chunked() && !hold.cover(parser.get().body().capacity())) {
          over_budget = true;
          break;
        }
      }
      if (over_budget) {
        reply = bodies_over_budget();
        close_after = true;
      } else if (ec == http::error::body_limit) {
        reply = body_too_large();
        close_after = true;
      } else if (ec) {
        if (peer_gone(ec) || !c.socket.is_open()) co_return;
        reply = body_read_failed(ec.message());
        close_after = true;
      } else {
        c.busy = true;
        c.disarm();  // the handler's own time is not the client's
        reply = co_await handle_control(state, std::move(parser.get().body()));
      }
    }
    c.busy = true;

    keep_alive = keep_alive && !close_after && !c.evicted;
    const std::string head_bytes = response_head(reply, version, keep_alive);
    c.arm(timeouts.io);
    co_await send_reply(c.socket, std::array<asio::const_buffer, 2>{asio::buffer(head_bytes), asio::buffer(reply.body)},
                        ec);
    if (ec) co_return;
    if (close_after) {
      c.busy = false;  // done: may make room for others while it lingers
      co_await linger_close(c, timeouts.io);
      co_return;
    }
    if (!keep_alive) co_return;  // the close that follows sends the FIN
  }
}

asio::awaitable<void> session(std::shared_ptr<Connection> conn, std::shared_ptr<const DaemonState> state,
                              std::shared_ptr<Shared> shared) {
  // Whatever goes wrong ends this connection, not the server.
  std::string fault;
  try {
    co_await serve_connection(*conn, *state, shared->limits, shared->timeouts);
  } catch (const std::exception& e) {
    fault = e.what();
  } catch (...) {
    fault = "unknown exception";
  }
  if (!fault.empty() && shared->on_fault) shared->on_fault(fault);
  shared->limits.leave(*conn);
  conn->leave_lane();
  error_code ec;
  conn->finished = true;
  conn->timer.cancel();
  conn->socket.close(ec);
}

asio::awaitable<void> accept_loop(tcp::acceptor acceptor, std::shared_ptr<const DaemonState> state,
                                  std::shared_ptr<Shared> shared) {
  auto ex = acceptor.get_executor();
  for (;;) {
    error_code ec;
    // On lanes the socket first lands on the listener's own lane and moves
    // only if another has fewer connections; otherwise it gets a strand.
    tcp::socket socket(ex);
    if (shared->lanes.empty()) {
      socket = co_await acceptor.async_accept(asio::make_strand(ex), asio::redirect_error(asio::use_awaitable, ec));
    } else {
      socket = co_await acceptor.async_accept(asio::redirect_error(asio::use_awaitable, ec));
    }
    if (ec == asio::error::operation_aborted || !acceptor.is_open()) co_return;
    if (ec) {
      // Out of descriptors and the like: back off briefly, keep serving.
      asio::steady_timer pause(ex, std::chrono::milliseconds(50));
      co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
      continue;
    }
    Lane* lane = nullptr;
    if (!shared->lanes.empty()) {
      lane = &shared->quietest();
      if (lane != &shared->lanes.front()) {
        const auto fd = socket.release(ec);
        if (ec) continue;  // the socket object closed it
        socket = tcp::socket(lane->executor);
        socket.assign(tcp::v4(), fd, ec);
        if (ec) {
          ::close(fd);
          continue;
        }
      }
    }
    auto home = socket.get_executor();
    auto conn = std::make_shared<Connection>(std::move(socket), lane);
    if (!shared->limits.admit(conn)) {
      conn->socket.close(ec);  // every slot is inside a handler
      conn->leave_lane();
      continue;
    }
    asio::co_spawn(home, watchdog(conn, std::min(shared->timeouts.io, shared->timeouts.body)), asio::detached);
    asio::co_spawn(home, session(std::move(conn), state, shared), asio::detached);
  }
}

}  // namespace

std::string response_head(const HttpResponse& reply, unsigned version, bool keep_alive) {
  const auto reason = http::obsolete_reason(static_cast<http::status>(reply.status));
  std::string out;
  out.reserve(96 + reply.content_type.size() + reason.size());
  out += version == 10 ? "HTTP/1.0 " : "HTTP/1.1 ";
  out += std::to_string(reply.status);
  out += ' ';
  out += sv(reason);
  out += "\r\n";
  auto field = [&](std::string_view name, std::string_view value) {
    out += name;
    out += ": ";
    out += value;
    out += "\r\n";
  };
  if (!reply.content_type.empty()) field("Content-Type", reply.content_type);
  for (const auto& [name, value] : reply.headers) field(name, value);
  if (version >= 11 && !keep_alive) field("Connection", "close");
  if (version < 11 && keep_alive) field("Connection", "keep-alive");
  field("Content-Length", std::to_string(reply.body.size()));
  out += "\r\n";
  return out;
}

std::expected<std::uint16_t, std::string> serve(std::string name, std::shared_ptr<ControlHandler> handler,
                                                SharedAuthStore auth, ServeOptions options) {
  std::string token = gen_token();
  asio::any_io_executor ex =
      options.executor ? *options.executor : asio::any_io_executor(runtime::Executor::global().async_executor());

  // With lanes, the listener runs on the first one (see Shared::quietest).
  if (!options.connection_executors.empty()) ex = options.connection_executors.front();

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
  auto shared = std::make_shared<Shared>(options);
  asio::co_spawn(ex, accept_loop(std::move(acceptor), std::move(state), std::move(shared)), asio::detached);
  return port;
}

}  // namespace pelkor_cmd::daemon
