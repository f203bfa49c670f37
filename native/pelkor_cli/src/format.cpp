/*
 * Builds the tool's output strings from a session, a clock value in milliseconds or a response
 * body. The status functions read display names by decoding the middle part of the access token,
 * and fall back step by step when the token or a claim is unreadable. Times go through
 * format_local_time and format_remaining, and JSON is written with invalid UTF-8 replaced, so odd
 * data does not make printing throw.
 */
#include "pelkor_cli/format.hpp"

#include <ctime>

#include "pelkor_session/session.hpp"

namespace pelkor_cli {

namespace {

// Accepts the URL-safe and the standard alphabet, with or without padding; a character outside
// both makes the result none.
std::optional<std::string> base64url_decode(std::string_view in) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-' || c == '+') return 62;
    if (c == '_' || c == '/') return 63;
    return -1;
  };
  while (!in.empty() && in.back() == '=') in.remove_suffix(1);
  std::string out;
  // Bits collect at the low end and at most 12 are pending at once; older ones shift out of the
  // unsigned value harmlessly. "QQ" gives 16 and 16, so the buffer is 1040 with 12 bits; 1040 >> 4
  // is 65, "A", and the 4 bits left over are dropped.
  unsigned buffer = 0;
  int bits = 0;
  for (char c : in) {
    int v = value(c);
    if (v < 0) return std::nullopt;
    buffer = (buffer << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xff));
    }
  }
  return out;
}

std::optional<std::string> string_claim(const nlohmann::json& claims, const char* key) {
  auto it = claims.find(key);
  // A claim of another type, such as a numeric one, is treated like a missing one.
  if (it == claims.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

std::optional<TokenClaims> token_claims(std::string_view access_token) {
  auto first = access_token.find('.');
  if (first == access_token.npos) return std::nullopt;
  // Two dots are required, but what follows the second is not looked at.
  auto second = access_token.find('.', first + 1);
  if (second == access_token.npos) return std::nullopt;
  auto payload = base64url_decode(access_token.substr(first + 1, second - first - 1));
  if (!payload) return std::nullopt;
  auto claims = nlohmann::json::parse(*payload, nullptr, false);
  if (claims.is_discarded() || !claims.is_object()) return std::nullopt;
  TokenClaims out;
  // A missing subject becomes "" and the claims are still returned, so callers test for an empty
  // sub.
  out.sub = string_claim(claims, "sub").value_or("");
  out.username = string_claim(claims, "username");
  out.name = string_claim(claims, "name");
  return out;
}

std::string console_user_key(std::string_view access_token, std::string_view org_id) {
  auto claims = token_claims(access_token);
  // With an unreadable token the subject part is empty: organisation "o1" gives ":o1".
  return (claims ? claims->sub : std::string()) + ":" + std::string(org_id);
}

std::string format_local_time(std::int64_t ms) {
  // Division truncates toward zero, so times before 1970 need one second less: -1 ms becomes
  // second -1, not 0.
  std::time_t secs = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
  std::tm tm{};
  // If the time cannot be converted, the raw milliseconds are shown.
  if (localtime_r(&secs, &tm) == nullptr) return std::to_string(ms);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d/%d/%d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                tm.tm_min, tm.tm_sec);
  return buf;
}

std::string format_remaining(std::int64_t ms_left) {
  if (ms_left <= 0) return "已过期";
  // Each unit rounds down: 3599999 ms is 3599 seconds and shows as 59 minutes, and 500 ms shows as
  // 0 seconds rather than expired.
  std::int64_t secs = ms_left / 1000;
  if (secs < 60) return "剩余 " + std::to_string(secs) + " 秒";
  std::int64_t mins = secs / 60;
  if (mins < 60) return "剩余 " + std::to_string(mins) + " 分钟";
  std::int64_t hours = mins / 60;
  // Hours run up to 47; from 48 on whole days are shown, so 71 hours reads as 2 days.
  if (hours < 48) return "剩余 " + std::to_string(hours) + " 小时 " + std::to_string(mins % 60) + " 分钟";
  return "剩余 " + std::to_string(hours / 24) + " 天";
}

nlohmann::ordered_json status_json(const std::optional<pelkor_session::Session>& s, bool logged_out, std::int64_t now) {
  // The ordered type keeps keys in the order they are added, so the output layout follows the code
  // below.
  nlohmann::ordered_json out;
  if (!s) {
    out["signedIn"] = false;
    out["loggedOut"] = logged_out;
    return out;
  }
  auto claims = token_claims(s->access_token);
  out["signedIn"] = true;
  out["userKey"] = pelkor_session::user_key_of(*s);
  out["user"] = claims ? nlohmann::ordered_json(claims->sub) : nlohmann::ordered_json(nullptr);
  out["username"] = claims && claims->username ? nlohmann::ordered_json(*claims->username) : nullptr;
  out["name"] = claims && claims->name ? nlohmann::ordered_json(*claims->name) : nullptr;
  out["orgId"] = s->org_id ? nlohmann::ordered_json(*s->org_id) : nullptr;
  out["expiresAt"] = s->expires_at;
  // Expiry at exactly now counts as expired, which agrees with format_remaining treating 0 as
  // past.
  out["expired"] = s->expires_at <= now;
  out["scopes"] = s->scopes;
  out["updatedAt"] = s->updated_at;
  out["updatedBy"] = s->updated_by;
  return out;
}

std::string status_text(const pelkor_session::Session& s, std::int64_t now) {
  auto claims = token_claims(s.access_token);
  std::string who;
  // Username first, then subject, then the session's user key. Username "dev", name "Dev One" and
  // subject "u1" give "dev · Dev One (u1)"; a name equal to the username is not repeated.
  if (claims && claims->username) {
    who = *claims->username;
    if (claims->name && *claims->name != *claims->username) who += " · " + *claims->name;
    if (!claims->sub.empty()) who += " (" + claims->sub + ")";
  } else if (claims && !claims->sub.empty()) {
    who = claims->sub;
  } else {
    who = pelkor_session::user_key_of(s);
  }
  std::string scopes;
  for (const auto& sc : s.scopes) scopes += (scopes.empty() ? "" : ", ") + sc;
  if (scopes.empty()) scopes = "(无)";

  std::string out = "已登录\n";
  out += "  用户:   " + who + "\n";
  out += "  组织:   " + (s.org_id && !s.org_id->empty() ? *s.org_id : std::string("(无)")) + "\n";
  out += "  到期:   " + format_local_time(s.expires_at) + " (" + format_remaining(s.expires_at - now) + ")\n";
  out += "  权限:   " + scopes + "\n";
  out += "  写入者: " + s.updated_by + " · " + format_local_time(s.updated_at) + "\n";
  return out;
}

std::string signed_out_text(bool logged_out) {
  return std::string(logged_out ? "未登录(已退出登录)" : "未登录") + ",运行 pelkor login 登录\n";
}

std::string json_line(const nlohmann::ordered_json& v) {
  // Indent -1 keeps the value on one line, and line breaks inside strings are escaped. The replace
  // handler matters because the default one throws on invalid UTF-8.
  return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string answer_text(std::string_view body, bool compact) {
  // An empty body prints nothing, not even a newline.
  if (body.empty()) return {};
  // Parsing into the ordered type keeps the keys in the order the body had them.
  auto v = nlohmann::ordered_json::parse(body, nullptr, false);
  if (v.is_discarded()) {
    std::string out(body);
    if (!out.ends_with('\n')) out += '\n';
    return out;
  }
  return v.dump(compact ? -1 : 2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace pelkor_cli
