#pragma once
// One platform API call on a user's behalf, reply as JSON.

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "pelkor_cmd/asio.hpp"
#include "pelkor_cmd/registry.hpp"

namespace pelkor_cmd::engine::api_http {

using Json = nlohmann::json;

inline constexpr const char* kDefaultBase = "http://127.0.0.1:4100";

// Threads for platform calls and their token acquisition. A pool of their
// own: a call may take its whole time-out, and the runtime's blocking pool,
// where the page's session commands run, must never wait behind them. Calls
// beyond it queue (the control server's connection cap bounds the queue).
inline constexpr unsigned kPlatformThreads = 4;
boost::asio::thread_pool& platform_pool();

// Strips trailing "/" and appends "/api/v1" unless already there.
std::string normalize_base(std::string_view base);

// Token characters only; case kept ("get" stays an extension method).
bool is_valid_method(std::string_view method);

// Reply bytes to text: byte-order mark first, else the charset parameter of
// the content type, else UTF-8; malformed input becomes U+FFFD.
std::string decode_body_text(std::string_view bytes, std::string_view content_type);

// "404 Not Found" style status text.
std::string status_text(long status);

// Base, token (context or token source on the platform pool), URL, method,
// send (on the platform pool), decode, parse; non-2xx is an error carrying
// the reply value.
boost::asio::awaitable<std::expected<Json, std::string>> http(registry::CommandCtx ctx, std::string method,
                                                              std::string path, Json body);

}  // namespace pelkor_cmd::engine::api_http
