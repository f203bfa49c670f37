#pragma once
// What the tool prints, as pure functions of the session and the clock. None
// of them ever puts a token into its output.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "pelkor_session/record.hpp"

namespace pelkor_cli {

// Claims of an access token's payload the tool shows (not verified: the
// platform does that; these only label the session for people).
struct TokenClaims {
  std::string sub;
  std::optional<std::string> username;
  std::optional<std::string> name;
  bool operator==(const TokenClaims&) const = default;
};

// The payload's claims; none when the token is not a readable JWT.
std::optional<TokenClaims> token_claims(std::string_view access_token);

// The user key the console writes: token subject, ":", organisation id.
std::string console_user_key(std::string_view access_token, std::string_view org_id);

// Local time as the console shows it: "2024/6/12 16:00:00" (zh-CN, 24-hour).
std::string format_local_time(std::int64_t ms);

// "剩余 59 分钟" style; "已过期" once the time has passed.
std::string format_remaining(std::int64_t ms_left);

// `pelkor status` and `pelkor login` output. `logged_out` is whether the
// explicit sign-out marker is present (only used without a session).
nlohmann::ordered_json status_json(const std::optional<pelkor_session::Session>& s, bool logged_out, std::int64_t now);
std::string status_text(const pelkor_session::Session& s, std::int64_t now);
std::string signed_out_text(bool logged_out);

// One line of JSON for --json output.
std::string json_line(const nlohmann::ordered_json& v);

// The platform's answer for people: JSON pretty-printed, anything else as is.
std::string answer_text(std::string_view body, bool compact);

}  // namespace pelkor_cli
