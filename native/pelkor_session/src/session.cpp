/*
 * Supplies what the lock, store and refresh code share: error texts, file locations, the clock,
 * the freshness test and JSON conversion. The file locations all derive from runtime_dir, which
 * consults the environment again on each call. The session JSON functions wrap the codec's bool
 * and out-parameters in std::expected.
 */
#include "pelkor_session/session.hpp"

#include "session_codec.hpp"

#include <pwd.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <vector>

namespace pelkor_session {

std::string SessionError::display() const {
  switch (kind_) {
    case Kind::Io:
      return "session io: " + text_;
    case Kind::NoSession:
      return "无本地会话凭证(请先在桌面端登录)";
    case Kind::RefreshBusy:
      return "凭证续期中,稍后重试";
    case Kind::RefreshFailed:
      return "续期失败: " + text_;
  }
  return "session io: " + text_;
}

// An empty user_key counts as absent. With no user_key and org_id "acme" the result is ":acme".
// The store compares these keys to decide whether two sessions belong together.
std::string user_key_of(const Session& s) {
  if (s.user_key && !s.user_key->empty()) return *s.user_key;
  if (s.org_id && !s.org_id->empty()) return ":" + *s.org_id;
  return std::string(kLegacyUserKey);
}

namespace {

std::filesystem::path home_dir() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when the system states no size, hence the fallback.
  std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd pw{};
  passwd* out = nullptr;
  // A user without an entry yields 0 with a null `out`, so both are checked. pw_dir points into
  // buf, and the return copies it into a path while buf still exists.
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &out) == 0 && out && out->pw_dir && *out->pw_dir) {
    return out->pw_dir;
  }
  return ".";
}

}  // namespace

std::filesystem::path runtime_dir() {
  if (const char* v = std::getenv(std::string(kRuntimeDirEnv).c_str())) return std::filesystem::path(v);
  return home_dir() / ".pelkor" / "runtime";
}

std::filesystem::path session_file_path() { return runtime_dir() / kSessionFileName; }
std::filesystem::path lock_file_path() { return runtime_dir() / kLockFileName; }
std::filesystem::path logout_marker_path() { return runtime_dir() / kLogoutMarkerName; }
std::filesystem::path audit_log_path() { return runtime_dir() / kAuditLogName; }

std::int64_t now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  if (ts.tv_sec < 0) return 0;
  // 1700000000 s and 250500000 ns give 1700000000250; the rest of the nanoseconds is cut off.
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

bool is_fresh_at(const Session& s, std::int64_t now) {
  std::int64_t left = 0;
  // An overflow can only mean an expiry far in the past (now is never
  // negative), which is not fresh.
  if (__builtin_sub_overflow(s.expires_at, now, &left)) return false;
  // The comparison is strict: a token with exactly kFreshMarginMs left is no longer fresh.
  return left > kFreshMarginMs;
}

bool is_fresh(const Session& s) { return is_fresh_at(s, now_ms()); }

std::expected<std::string, std::string> to_json_text(const Session& s) {
  std::string out, err;
  if (!codec::encode_session(s, out, err)) return std::unexpected(std::move(err));
  return out;
}

std::expected<Session, std::string> parse_session(std::string_view text) {
  Session out;
  std::string err;
  if (!codec::decode_session(text, out, err)) return std::unexpected(std::move(err));
  return out;
}

namespace {

using Json = nlohmann::json;

struct DuplicateKey {
  std::string key;
};

}  // namespace

// Keeps one key set per open object, innermost last. In {"a":{"a":1},"a":2} the inner "a" goes
// into its own set, which is dropped at the closing brace, and the second outer "a" is refused.
std::expected<nlohmann::json, std::string> parse_json_no_duplicates(std::string_view text) {
  std::vector<std::set<std::string>> open;
  try {
    auto cb = [&](int, Json::parse_event_t ev, Json& parsed) {
      switch (ev) {
        case Json::parse_event_t::object_start:
          open.emplace_back();
          break;
        case Json::parse_event_t::object_end:
          if (!open.empty()) open.pop_back();
          break;
        case Json::parse_event_t::key:
          if (!open.empty() && !open.back().insert(parsed.get<std::string>()).second) {
            // Throwing ends the parse at once; returning false from the callback would merely
            // discard the value and go on.
            throw DuplicateKey{parsed.get<std::string>()};
          }
          break;
        default:
          break;
      }
      return true;
    };
    return Json::parse(text.begin(), text.end(), cb, true, false);
  } catch (const DuplicateKey& d) {
    return std::unexpected("duplicate key `" + d.key + "`");
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

}  // namespace pelkor_session
