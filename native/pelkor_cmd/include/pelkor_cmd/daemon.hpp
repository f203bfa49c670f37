#pragma once
// The loopback control server: local tools post JSON control requests to
// 127.0.0.1:<port>/control with the token from ~/.pelkor/runtime.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "pelkor_cmd/asio.hpp"
#include "pelkor_cmd/daemon/control_req.hpp"

namespace pelkor_cmd::daemon {

using Json = nlohmann::json;

// ---- the signed-in user, shared with the page's set_daemon_user_token ----

struct UserAuth {
  std::string token;  // never empty inside the store
  std::string api_base;
  std::optional<std::string> org_id;
  bool operator==(const UserAuth&) const = default;
};

inline constexpr const char* kPoisonedLock = "poisoned lock: another task failed inside";

// Reader-writer-locked optional UserAuth. A writer that throws while holding
// the write lock leaves it poisoned: later writers are refused with
// kPoisonedLock and readers see no user, as long as the process lives.
class AuthStore {
 public:
  // A copy of the stored user; nullopt when there is none or when poisoned.
  std::optional<UserAuth> read() const;

  // Runs f(std::optional<UserAuth>&) under the write lock. Poisoned: f is not
  // run and the result is kPoisonedLock. If f throws, the store becomes
  // poisoned and the exception propagates.
  template <class F>
  std::expected<void, std::string> write(F&& f) {
    std::unique_lock lock(mu_);
    if (poisoned_) return std::unexpected(std::string(kPoisonedLock));
    try {
      f(value_);
    } catch (...) {
      poisoned_ = true;
      throw;
    }
    return {};
  }

  // Replaces the stored value whole (no merging of fields).
  std::expected<void, std::string> replace(std::optional<UserAuth> value);

  bool poisoned() const;

 private:
  mutable std::shared_mutex mu_;
  std::optional<UserAuth> value_;
  bool poisoned_ = false;
};

using SharedAuthStore = std::shared_ptr<AuthStore>;

// Empty and unpoisoned.
SharedAuthStore new_auth_store();

// ---- handler interface ----

using HandleResult = std::expected<Json, std::string>;

// What a control request of any kind but "api" is handed to. Called
// concurrently from several connections; the work runs when awaited.
class ControlHandler {
 public:
  virtual ~ControlHandler() = default;
  virtual boost::asio::awaitable<HandleResult> handle(std::string kind, std::string target, Json args) = 0;
};

struct DaemonState {
  std::string token;
  std::string name;
  std::shared_ptr<ControlHandler> handler;
  SharedAuthStore auth;
};

// 32 bytes from the kernel's random source as 64 lowercase hex digits.
std::string gen_token();

// ---- the router, as plain values (tested without sockets) ----

struct HttpRequest {
  std::string method;
  std::string target;  // path and optional query
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

struct HttpResponse {
  unsigned status = 200;
  std::string content_type;  // empty: no Content-Type
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // extra headers
};

// The state is taken by reference: every connection holds its own reference
// for its whole life, and sharing one reference count between all requests
// would make every core write the same cache line. It must outlive the call.

// Decides from the request head alone: 404 (path), 405 (method),
// 415 (content type), 413 (declared length over kMaxBodyBytes). nullopt: read
// the body and hand it to handle_control.
std::optional<HttpResponse> route_head(std::string_view method, std::string_view target,
                                       std::optional<std::string_view> content_type,
                                       std::optional<std::uint64_t> content_length);

// Replies for a body that could not be read: over the limit (413) or another
// failure (400), both with the buffering prefix.
HttpResponse body_too_large();
HttpResponse body_read_failed(std::string_view reason);
// 503 with the buffering prefix: the bodies in flight over all connections
// already use the server's budget.
HttpResponse bodies_over_budget();

// The status line and header section of a reply, as Beast would write them
// for `version` (10 or 11): Content-Type, the extra headers, Connection when
// it differs from the version's default, Content-Length. One buffer, so head
// and body go out in one send.
std::string response_head(const HttpResponse& reply, unsigned version, bool keep_alive);

// Decodes, checks the token, then dispatches by kind.
boost::asio::awaitable<HttpResponse> handle_control(const DaemonState& state, std::string body);

// The whole route: route_head, the body limit, handle_control.
boost::asio::awaitable<HttpResponse> route(const DaemonState& state, HttpRequest request);

// ---- endpoint files ----

// Creates dir (0700 for what it creates), then writes "<name>-app.port" and
// "<name>-app.token" in place (created 0600 if missing, truncated).
std::expected<void, std::string> write_endpoint_to(const std::filesystem::path& dir, const std::string& name,
                                                   std::uint16_t port, const std::string& token);
// write_endpoint_to(~/.pelkor/runtime, ...).
std::expected<void, std::string> write_endpoint(const std::string& name, std::uint16_t port, const std::string& token);

// ---- the server ----

struct ServeOptions {
  // Where the server runs when it has no lanes (below); default: the
  // runtime's global executor.
  std::optional<boost::asio::any_io_executor> executor;
  // Single-threaded executors ("lanes") the connections are spread over, each
  // new one to the lane with the fewest; the listener runs on the first.
  // Each must run its work on one thread (connections on a lane get no
  // strand). Default: strands of the server's executor. Several
  // single-threaded contexts scale better than one context shared by several
  // threads (one reactor each, no shared queue), and a client that opens one
  // connection at a time is served on the listener's thread, without a hop.
  std::vector<boost::asio::any_io_executor> connection_executors;
  // Where the endpoint files go; default: ~/.pelkor/runtime.
  std::optional<std::filesystem::path> endpoint_dir;
  // Longest wait for a whole request (head and body) and for sending a reply;
  // also how long an idle keep-alive connection is kept.
  std::chrono::milliseconds io_timeout{std::chrono::seconds(15)};
  // Longest wait for a body once its head is in. Local clients send theirs at
  // once; a body that trickles is a peer holding memory without a token.
  std::chrono::milliseconds body_timeout{std::chrono::seconds(5)};
  // Connections served at once, well below the usual open-file limit so a
  // flood never takes the descriptors the session files need. A connection
  // beyond it closes the one that has waited longest for its request (one
  // not inside a handler); when every one is inside a handler it is refused.
  std::size_t max_connections = 128;
  // Bytes of request bodies in flight over all connections (as declared, or
  // as buffered for chunked ones), not counting the first 64 KiB of each.
  // A body that does not fit gets 503.
  std::uint64_t body_budget = 8 * kMaxBodyBytes;
  // Called (on the connection's thread) when a connection ends by an
  // exception: a fault of the server's, never of the peer's. Only that
  // connection ends; the desktop logs it, the fuzzer stops on it.
  std::function<void(std::string_view what)> on_fault;
};

// Binds 127.0.0.1:0, announces port and token, and serves POST /control in
// the background. Returns once listening and announced.
std::expected<std::uint16_t, std::string> serve(std::string name, std::shared_ptr<ControlHandler> handler,
                                                SharedAuthStore auth, ServeOptions options = {});

}  // namespace pelkor_cmd::daemon
