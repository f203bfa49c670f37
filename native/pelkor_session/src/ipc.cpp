/*
 * Carries out the read, write and clear commands on the shared session and converts between JSON
 * and the stored record. For a write, decode_write_call turns the arguments into typed values, and
 * write_session_credential then takes the lock, compares the optional guard with the stored
 * session, replaces the file and drops the logout marker. Clearing takes the same lock and leaves
 * the marker behind, which is how a later read tells an explicit sign-out from there being no
 * session at all. Failures travel back as plain texts.
 */
#include "pelkor_session/ipc.hpp"

#include <limits>

#include "pelkor_session/lock.hpp"
#include "pelkor_session/store.hpp"

namespace pelkor_session::ipc {

namespace {

using J = nlohmann::ordered_json;

// The ordered JSON type keeps insertion order, so the order of these assignments is the order of
// the keys in the output. Absent optionals are written as null, not left out.
J view_json(const SessionReadView& v) {
  J j = J::object();
  j["loggedOut"] = v.logged_out;
  j["accessToken"] = v.access_token;
  j["refreshToken"] = v.refresh_token;
  j["idToken"] = v.id_token ? J(*v.id_token) : J(nullptr);
  j["expiresAt"] = v.expires_at;
  j["orgId"] = v.org_id ? J(*v.org_id) : J(nullptr);
  j["userKey"] = v.user_key;
  // Created before the loop so that a session without scopes yields [] and not null.
  j["scopes"] = J::array();
  for (const auto& s : v.scopes) j["scopes"].push_back(s);
  j["updatedBy"] = v.updated_by;
  j["updatedAt"] = v.updated_at;
  return j;
}

constexpr std::string_view kWriteCmd = "write_session_credential";

std::string arg_error(std::string_view key, std::string_view why) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(kWriteCmd) + "`: " + std::string(why);
}

// The library calls every number "number"; the split into integer and floating point makes an
// error such as "floating point, expected i64" understandable.
std::string type_name(const nlohmann::json& v) {
  if (v.is_number_float()) return "floating point";
  if (v.is_number_unsigned() || v.is_number_integer()) return "integer";
  return v.type_name();
}

// A JSON integer that fits i64; fractional numbers and larger integers are
// refused (the reader stores integers above u64 as floating point).
std::optional<std::int64_t> as_i64(const nlohmann::json& v) {
  // is_number_integer is also true for unsigned values, so those are excluded here and get the
  // range check below.
  if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    // 9223372036854775807 is the largest value accepted; one more gives none instead of wrapping
    // to a negative number.
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return static_cast<std::int64_t>(u);
  }
  return std::nullopt;
}

}  // namespace

SessionReadView SessionReadView::of(const Session& s) {
  SessionReadView v;
  v.logged_out = false;
  v.access_token = s.access_token;
  v.refresh_token = s.refresh_token;
  v.id_token = s.id_token;
  v.expires_at = s.expires_at;
  v.org_id = s.org_id;
  // Stores the derived key, not the raw field: a record without userKey but with orgId "o1" shows
  // ":o1". guard_matches derives its key the same way, so a caller can send the viewed value back
  // in a guard.
  v.user_key = user_key_of(s);
  v.scopes = s.scopes;
  v.updated_by = s.updated_by;
  v.updated_at = s.updated_at;
  return v;
}

SessionReadView SessionReadView::signed_out() {
  SessionReadView v;
  v.logged_out = true;
  v.updated_by = "logout";
  return v;
}

nlohmann::ordered_json SessionReadView::to_ordered_json() const { return view_json(*this); }

// Decides whether the store is still in the state the caller last saw. With a stored session all
// four guard fields must be present and equal, so a partly filled guard fails, as does updatedAt
// 100 against a stored 101.
bool guard_matches(const SessionWriteGuard& g, const std::optional<Session>& stored, bool marker_exists) {
  // An empty guard means the caller expects no session; a logout marker still makes it fail,
  // because someone has explicitly signed out.
  if (!stored) return g.all_none() && !marker_exists;
  return g.access_token && *g.access_token == stored->access_token &&     //
         g.refresh_token && *g.refresh_token == stored->refresh_token &&  //
         g.user_key && *g.user_key == user_key_of(*stored) &&             //
         g.updated_at && *g.updated_at == stored->updated_at;
}

// Null and {} differ: null returns none, so the write is not compared at all, while {} returns a
// guard with no fields set, which guard_matches accepts only when nothing is stored and no marker
// exists.
std::expected<std::optional<SessionWriteGuard>, std::string> parse_write_guard(const nlohmann::json& value) {
  if (value.is_null()) return std::optional<SessionWriteGuard>{};
  if (!value.is_object()) return std::unexpected("invalid type: " + type_name(value) + ", expected an object");
  SessionWriteGuard g;
  auto text = [&](std::string_view k, std::optional<std::string>& out) -> std::expected<void, std::string> {
    auto it = value.find(k);
    if (it == value.end() || it->is_null()) return {};
    if (!it->is_string()) {
      return std::unexpected("invalid type for `" + std::string(k) + "`: " + type_name(*it) + ", expected a string");
    }
    out = it->get<std::string>();
    return {};
  };
  if (auto r = text("accessToken", g.access_token); !r) return std::unexpected(r.error());
  if (auto r = text("refreshToken", g.refresh_token); !r) return std::unexpected(r.error());
  if (auto r = text("userKey", g.user_key); !r) return std::unexpected(r.error());
  if (auto it = value.find("updatedAt"); it != value.end() && !it->is_null()) {
    auto n = as_i64(*it);
    if (!n) return std::unexpected("invalid type for `updatedAt`: " + type_name(*it) + ", expected i64");
    g.updated_at = *n;
  }
  return std::optional<SessionWriteGuard>{std::move(g)};
}

// Checks the keys in a fixed order and returns at the first problem, so that order decides which
// error is reported when several arguments are wrong. Keys it does not look up are ignored.
std::expected<DecodedWriteCall, std::string> decode_write_call(const nlohmann::json& args) {
  if (!args.is_object()) {
    return std::unexpected("invalid args for command `" + std::string(kWriteCmd) + "`: expected an object");
  }
  DecodedWriteCall call;
  auto& a = call.args;
  auto missing = [](std::string_view k) {
    return "command " + std::string(kWriteCmd) + " missing required key " + std::string(k);
  };
  auto req_text = [&](std::string_view k, std::string& out) -> std::expected<void, std::string> {
    auto it = args.find(k);
    // Null counts as missing for a required key, but an empty string is accepted.
    if (it == args.end() || it->is_null()) return std::unexpected(missing(k));
    if (!it->is_string())
      return std::unexpected(arg_error(k, "invalid type: " + type_name(*it) + ", expected a string"));
    out = it->get<std::string>();
    return {};
  };
  auto opt_text = [&](std::string_view k, std::optional<std::string>& out) -> std::expected<void, std::string> {
    auto it = args.find(k);
    if (it == args.end() || it->is_null()) return {};
    if (!it->is_string())
      return std::unexpected(arg_error(k, "invalid type: " + type_name(*it) + ", expected a string"));
    out = it->get<std::string>();
    return {};
  };
  if (auto r = req_text("accessToken", a.access_token); !r) return std::unexpected(r.error());
  if (auto r = req_text("refreshToken", a.refresh_token); !r) return std::unexpected(r.error());
  if (auto r = opt_text("idToken", a.id_token); !r) return std::unexpected(r.error());
  {
    auto it = args.find("expiresAt");
    if (it == args.end() || it->is_null()) return std::unexpected(missing("expiresAt"));
    auto n = as_i64(*it);
    // Both 1.5 and an integer beyond the signed 64-bit range end here; the type name in the text
    // tells them apart.
    if (!n) return std::unexpected(arg_error("expiresAt", "invalid type: " + type_name(*it) + ", expected i64"));
    a.expires_at = *n;
  }
  if (auto r = opt_text("orgId", a.org_id); !r) return std::unexpected(r.error());
  if (auto r = opt_text("userKey", a.user_key); !r) return std::unexpected(r.error());
  {
    auto it = args.find("scopes");
    if (it == args.end() || it->is_null()) return std::unexpected(missing("scopes"));
    if (!it->is_array())
      return std::unexpected(arg_error("scopes", "invalid type: " + type_name(*it) + ", expected a sequence"));
    // One element that is not a string fails the whole call; an empty array is fine.
    for (const auto& e : *it) {
      if (!e.is_string())
        return std::unexpected(arg_error("scopes", "invalid type: " + type_name(e) + ", expected a string"));
      a.scopes.push_back(e.get<std::string>());
    }
  }
  if (auto r = req_text("updatedBy", a.updated_by); !r) return std::unexpected(r.error());
  if (auto it = args.find("expectedSession"); it != args.end()) {
    auto g = parse_write_guard(*it);
    if (!g) return std::unexpected(arg_error("expectedSession", g.error()));
    call.expected_session = std::move(*g);
  }
  return call;
}

// Has three successful results: the session's view, a signed-out view when only the marker exists,
// and none when neither does. The session is looked up first, so a marker lying beside a stored
// session has no effect.
std::expected<std::optional<SessionReadView>, std::string> read_session_view() {
  // A file that is there but cannot be read is an error, never a signed-out
  // view: the page would act on that view and drop a live session.
  auto stored = store::read_checked();
  if (!stored) return std::unexpected(stored.error().display());
  if (*stored) return SessionReadView::of(**stored);
  if (store::logout_marker_exists()) return SessionReadView::signed_out();
  return std::optional<SessionReadView>{};
}

namespace {

// The session lock for a writer: "session lock busy" when another holder
// keeps it past the deadline, the real error when the lock file cannot be
// had at all.
std::expected<lock::SessionLock, std::string> lock_for_write() {
  auto held = lock::acquire_or_error(lock::kDefaultTimeoutMs);
  if (!held) return std::unexpected(held.error().display());
  if (!*held) return std::unexpected(std::string(kLockBusy));
  // The lock can only be moved; the move sets the source's descriptor to -1, so a single owner
  // releases it.
  return std::move(**held);
}

}  // namespace

// With after_writer the read waits for the lock, so a writer that is under way finishes first and
// its result is what gets read. Without it the read takes no lock and does not wait.
std::expected<nlohmann::ordered_json, std::string> read_session_credential(bool after_writer) {
  // Declared outside the if so that the lock lasts until the function returns and covers the read.
  std::optional<lock::SessionLock> held;
  if (after_writer) {
    auto taken = lock_for_write();
    if (!taken) return std::unexpected(taken.error());
    held.emplace(std::move(*taken));
  }
  auto v = read_session_view();
  if (!v) return std::unexpected(v.error());
  if (!*v) return nlohmann::ordered_json(nullptr);
  return (*v)->to_ordered_json();
}

std::expected<nlohmann::json, std::string> write_session_credential(
    const WriteCredentialArgs& args, const std::optional<SessionWriteGuard>& expected_session) {
  Session next;
  next.version = 1;
  next.access_token = args.access_token;
  next.refresh_token = args.refresh_token;
  next.id_token = args.id_token;
  next.expires_at = args.expires_at;
  next.org_id = args.org_id;
  next.user_key = args.user_key;
  next.scopes = args.scopes;
  next.updated_by = args.updated_by;
  // Stamped before the lock wait: the time the caller asked for the write.
  next.updated_at = now_ms();

  // Held until return, so no other lock holder can change the session between the guard comparison
  // and the write.
  auto held = lock_for_write();
  if (!held) return std::unexpected(held.error());

  if (expected_session) {
    auto stored = store::read_checked();
    if (!stored) return std::unexpected(stored.error().display());
    if (!guard_matches(*expected_session, *stored, store::logout_marker_exists())) {
      return std::unexpected(std::string(kSessionChanged));
    }
  }
  if (auto w = store::write_unlocked(next); !w) return std::unexpected(w.error().display());
  // Runs only after the write reported success; a failed write leaves the marker, and with it the
  // signed-out state, in place.
  store::remove_logout_marker();
  return nlohmann::json(nullptr);
}

std::expected<nlohmann::json, std::string> clear_session_credential() {
  auto held = lock_for_write();
  if (!held) return std::unexpected(held.error());
  // One time is used for both the marker and the audit line, so the two records agree.
  const auto at = now_ms();
  // The marker goes first: if it cannot be written, the session file is left alone. In the
  // opposite order a failure here would leave no session and no sign of an explicit sign-out.
  if (auto m = store::write_logout_marker(at); !m) return std::unexpected(m.error());
  if (auto c = store::clear(); !c) return std::unexpected(c.error().display());
  // Reached only once the session file is gone, so a failed sign-out adds no audit line.
  store::append_audit_logout(at);
  return nlohmann::json(nullptr);
}

}  // namespace pelkor_session::ipc
