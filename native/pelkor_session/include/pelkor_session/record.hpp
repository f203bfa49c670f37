#pragma once
// The shared session record as a plain value. Kept apart from session.hpp so
// that tools built with older compilers (the fuzz target under clang) can use
// the codec without std::expected.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelkor_session {

// File names inside the runtime directory.
inline constexpr std::string_view kSessionFileName = "pelkor-session.json";
inline constexpr std::string_view kLockFileName = "pelkor-session.lock";
inline constexpr std::string_view kLogoutMarkerName = "pelkor-session.logout";
inline constexpr std::string_view kAuditLogName = "pelkor-session.audit.jsonl";
inline constexpr std::string_view kRuntimeDirEnv = "PELKOR_SESSION_RUNTIME_DIR";
inline constexpr std::string_view kLegacyUserKey = "__legacy__";
// A session is fresh while it has strictly more than this left.
inline constexpr std::int64_t kFreshMarginMs = 30'000;

// One signed-in platform session. Members follow the file's key order.
struct Session {
  std::uint32_t version = 1;
  std::string access_token;
  std::string refresh_token;
  std::optional<std::string> id_token;
  std::int64_t expires_at = 0;
  std::optional<std::string> org_id;
  std::optional<std::string> user_key;
  std::vector<std::string> scopes;
  std::int64_t updated_at = 0;
  std::string updated_by;

  bool operator==(const Session&) const = default;
};

}  // namespace pelkor_session
