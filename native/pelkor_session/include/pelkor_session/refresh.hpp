#pragma once
// A valid access token for callers without one of their own (the control
// server): the stored token while it is fresh, otherwise a renewal under the
// session lock, written back for everyone. A process that finds the lock
// taken waits for the holder's renewal instead of spending the refresh token
// a second time.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "pelkor_session/session.hpp"

namespace pelkor_session::refresh {

// Renews `stored` against the platform at `api_base`; the error is a text.
using RenewFn = std::function<std::expected<Session, std::string>(const std::string& api_base, const Session& stored)>;

inline constexpr int kBusyRereads = 3;
inline constexpr std::chrono::milliseconds kBusyRereadInterval{200};
inline constexpr std::chrono::milliseconds kRefreshTimeout{30'000};

// Blocking (lock wait, file I/O, the renewal): run it on a worker thread.
// `writer_label` becomes updatedBy only when the renewed record has none.
std::expected<std::string, SessionError> get_valid_token(const std::string& writer_label, const std::string& api_base,
                                                         const RenewFn& renew);

// POST <api_base>/auth/refresh with {"organizationId"?, "refreshToken"} as
// JSON, 30 s overall, and builds the renewed record (updatedBy "cli").
// Failure texts start with "refresh 请求失败: ", "refresh HTTP ",
// "refresh 解析失败: " or are "refresh 响应无 access_token".
std::expected<Session, std::string> refresh_via_core(const std::string& api_base, const Session& stored);

namespace detail {
std::expected<Session, std::string> refresh_via_core(const std::string& api_base, const Session& stored,
                                                     std::chrono::milliseconds timeout);
// The compact request body, keys in alphabetical order.
std::string refresh_body(const Session& stored);
// Applies the response's fields to the stored record; `now` is taken after
// the response arrived.
std::expected<Session, std::string> renewed_session(const nlohmann::json& body, const Session& stored,
                                                    std::int64_t now);
// "401 Unauthorized"; unknown codes fall back to the server's own phrase.
std::string status_text(long code, const std::string& server_reason);
}  // namespace detail

}  // namespace pelkor_session::refresh
