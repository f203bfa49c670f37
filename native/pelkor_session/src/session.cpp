#include "pelkor_session/session.hpp"

#include <pwd.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <limits>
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

std::string user_key_of(const Session& s) {
  if (s.user_key && !s.user_key->empty()) return *s.user_key;
  if (s.org_id && !s.org_id->empty()) return ":" + *s.org_id;
  return std::string(kLegacyUserKey);
}

namespace {

std::filesystem::path home_dir() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd pw{};
  passwd* out = nullptr;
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
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

bool is_fresh_at(const Session& s, std::int64_t now) {
  std::int64_t left = 0;
  // An overflow can only mean an expiry far in the past (now is never
  // negative), which is not fresh.
  if (__builtin_sub_overflow(s.expires_at, now, &left)) return false;
  return left > kFreshMarginMs;
}

bool is_fresh(const Session& s) { return is_fresh_at(s, now_ms()); }

std::expected<std::string, std::string> to_json_text(const Session& s) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["version"] = s.version;
  j["accessToken"] = s.access_token;
  j["refreshToken"] = s.refresh_token;
  if (s.id_token) j["idToken"] = *s.id_token;
  j["expiresAt"] = s.expires_at;
  if (s.org_id) j["orgId"] = *s.org_id;
  if (s.user_key) j["userKey"] = *s.user_key;
  j["scopes"] = nlohmann::ordered_json::array();
  for (const auto& sc : s.scopes) j["scopes"].push_back(sc);
  j["updatedAt"] = s.updated_at;
  j["updatedBy"] = s.updated_by;
  try {
    return j.dump(2);
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

namespace {

using Json = nlohmann::json;

// Builds a Session straight from the reader's events, so no document is
// materialised for unknown keys and nesting depth costs nothing but a
// counter.
class SessionSax : public nlohmann::json_sax<Json> {
 public:
  std::string error;
  Session out;

  bool finish() {
    static constexpr std::array<std::string_view, 6> required = {"version", "accessToken", "refreshToken",
                                                                 "expiresAt", "updatedAt", "updatedBy"};
    for (auto k : required) {
      if (!seen_.contains(std::string(k))) return fail("missing field `" + std::string(k) + "`");
    }
    return true;
  }

  bool null() override {
    if (skipping()) return true;
    if (depth_ == 0) return fail("invalid type: null, expected a session object");
    if (in_scopes()) return fail("invalid type: null, expected a string in `scopes`");
    if (key_ == "idToken" || key_ == "orgId" || key_ == "userKey") return true;  // none
    if (key_ == "scopes") return fail("invalid type: null, expected a sequence for `scopes`");
    if (known()) return fail(type_msg("null"));
    return true;
  }
  bool boolean(bool) override { return scalar("boolean"); }
  bool number_integer(std::int64_t v) override {
    if (skipping()) return true;
    return integer(v < 0, static_cast<std::uint64_t>(v), v);
  }
  bool number_unsigned(std::uint64_t v) override {
    if (skipping()) return true;
    return integer(false, v, v <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                                 ? static_cast<std::int64_t>(v)
                                 : 0);
  }
  bool number_float(double, const std::string&) override { return scalar("floating point"); }
  bool binary(Json::binary_t&) override { return scalar("binary"); }
  bool string(std::string& v) override {
    if (skipping()) return true;
    if (depth_ == 0) return fail("invalid type: string, expected a session object");
    if (in_scopes()) {
      out.scopes.push_back(std::move(v));
      return true;
    }
    if (key_ == "accessToken") out.access_token = std::move(v);
    else if (key_ == "refreshToken") out.refresh_token = std::move(v);
    else if (key_ == "idToken") out.id_token = std::move(v);
    else if (key_ == "orgId") out.org_id = std::move(v);
    else if (key_ == "userKey") out.user_key = std::move(v);
    else if (key_ == "updatedBy") out.updated_by = std::move(v);
    else if (known()) return fail(type_msg("string"));
    return true;
  }
  bool start_object(std::size_t) override {
    if (depth_ == 0) {
      depth_ = 1;
      return true;
    }
    if (skipping() || !known()) return enter_skip();
    if (in_scopes()) return fail("invalid type: map, expected a string in `scopes`");
    return fail(type_msg("map"));
  }
  bool end_object() override {
    if (skip_depth_ > 0) {
      --skip_depth_;
      return true;
    }
    depth_ = 0;
    return true;
  }
  bool start_array(std::size_t) override {
    if (depth_ == 0) return fail("invalid type: sequence, expected a session object");
    if (skipping() || !known()) return enter_skip();
    if (in_scopes()) return fail("invalid type: sequence, expected a string in `scopes`");
    if (key_ == "scopes") {
      scopes_open_ = true;
      return true;
    }
    return fail(type_msg("sequence"));
  }
  bool end_array() override {
    if (skip_depth_ > 0) {
      --skip_depth_;
      return true;
    }
    scopes_open_ = false;
    return true;
  }
  bool key(std::string& k) override {
    if (skipping()) return true;
    if (!seen_.insert(k).second) return fail("duplicate field `" + k + "`");
    key_ = std::move(k);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    if (error.empty()) error = ex.what();
    return false;
  }

 private:
  bool skipping() const { return skip_depth_ > 0; }
  bool in_scopes() const { return scopes_open_; }
  bool known() const {
    return key_ == "version" || key_ == "accessToken" || key_ == "refreshToken" || key_ == "idToken" ||
           key_ == "expiresAt" || key_ == "orgId" || key_ == "userKey" || key_ == "scopes" ||
           key_ == "updatedAt" || key_ == "updatedBy";
  }
  bool enter_skip() {
    ++skip_depth_;
    return true;
  }
  bool fail(std::string msg) {
    if (error.empty()) error = std::move(msg);
    return false;
  }
  std::string type_msg(std::string_view got) const {
    return "invalid type: " + std::string(got) + " for field `" + key_ + "`";
  }
  bool scalar(std::string_view what) {
    if (skipping()) return true;
    if (depth_ == 0) return fail("invalid type: " + std::string(what) + ", expected a session object");
    if (in_scopes()) return fail("invalid type: " + std::string(what) + ", expected a string in `scopes`");
    if (known()) return fail(type_msg(what));
    return true;
  }
  // negative: the value is below zero; mag: the value when not negative;
  // s: the value as a signed integer when it fits.
  bool integer(bool negative, std::uint64_t mag, std::int64_t s) {
    if (depth_ == 0) return fail("invalid type: integer, expected a session object");
    if (in_scopes()) return fail("invalid type: integer, expected a string in `scopes`");
    bool fits_i64 = negative || mag <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (key_ == "version") {
      if (negative || mag > std::numeric_limits<std::uint32_t>::max()) {
        return fail("invalid value for field `version`: expected u32");
      }
      out.version = static_cast<std::uint32_t>(mag);
    } else if (key_ == "expiresAt" || key_ == "updatedAt") {
      if (!fits_i64) return fail("invalid value for field `" + key_ + "`: expected i64");
      (key_ == "expiresAt" ? out.expires_at : out.updated_at) = s;
    } else if (known()) {
      return fail(type_msg("integer"));
    }
    return true;
  }

  int depth_ = 0;           // 1 while inside the top-level object
  int skip_depth_ = 0;      // nesting inside an ignored value
  bool scopes_open_ = false;
  std::string key_;
  std::set<std::string> seen_;
};

}  // namespace

std::expected<Session, std::string> parse_session(std::string_view text) {
  // The reader would quietly skip a byte-order mark; JSON does not allow one.
  if (text.starts_with("\xEF\xBB\xBF")) {
    return std::unexpected(std::string("expected a JSON object, found a byte-order mark at the start"));
  }
  SessionSax sax;
  bool ok = false;
  try {
    ok = Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::detail::input_format_t::json, true);
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
  if (!ok) return std::unexpected(sax.error.empty() ? std::string("invalid session JSON") : sax.error);
  if (!sax.finish()) return std::unexpected(sax.error);
  return std::move(sax.out);
}

namespace {

struct DuplicateKey {
  std::string key;
};

}  // namespace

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
