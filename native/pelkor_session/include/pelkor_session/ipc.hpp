#pragma once
// The three credential commands the page calls through the command bridge:
// read_session_credential, write_session_credential and
// clear_session_credential. They take decoded arguments and return the
// bridge's reply: a JSON value on success, the bare error text on failure.
// Write and clear may wait up to 5 s for the session lock; call them off the
// event loop.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "pelkor_session/session.hpp"

namespace pelkor_session::ipc {

inline constexpr std::string_view kLockBusy = "session lock busy";
inline constexpr std::string_view kSessionChanged = "session changed";

// Reply of read_session_credential.
struct SessionReadView {
  bool logged_out = false;
  std::string access_token;
  std::string refresh_token;
  std::optional<std::string> id_token;
  std::int64_t expires_at = 0;
  std::optional<std::string> org_id;
  std::string user_key;  // derived by user_key_of
  std::vector<std::string> scopes;
  std::string updated_by;
  std::int64_t updated_at = 0;

  static SessionReadView of(const Session& s);
  static SessionReadView signed_out();
  // Keys in the reply's documented order.
  nlohmann::ordered_json to_ordered_json() const;
  bool operator==(const SessionReadView&) const = default;
};

// What the caller believes is stored; every member none means "no session".
struct SessionWriteGuard {
  std::optional<std::string> access_token;
  std::optional<std::string> refresh_token;
  std::optional<std::string> user_key;
  std::optional<std::int64_t> updated_at;

  bool all_none() const { return !access_token && !refresh_token && !user_key && !updated_at; }
  bool operator==(const SessionWriteGuard&) const = default;
};

// Arguments of write_session_credential (besides expectedSession).
struct WriteCredentialArgs {
  std::string access_token;
  std::string refresh_token;
  std::optional<std::string> id_token;
  std::int64_t expires_at = 0;
  std::optional<std::string> org_id;
  std::optional<std::string> user_key;
  std::vector<std::string> scopes;
  std::string updated_by;
};

// Whether the guard admits a write given what is stored now.
bool guard_matches(const SessionWriteGuard& guard, const std::optional<Session>& stored, bool marker_exists);

// Decodes the "expectedSession" value: null means no guard, absent or null
// members mean none. A non-object or a member of the wrong type fails with a
// reason naming the member (the caller adds the command and argument name).
std::expected<std::optional<SessionWriteGuard>, std::string> parse_write_guard(const nlohmann::json& value);

// Decodes all arguments of write_session_credential from the call's JSON
// object, in their listed order; the first missing or mistyped one ends the
// decoding with a text naming the command and the key.
struct DecodedWriteCall {
  WriteCredentialArgs args;
  std::optional<SessionWriteGuard> expected_session;
};
std::expected<DecodedWriteCall, std::string> decode_write_call(const nlohmann::json& args);

// The view, or null when there is neither a session nor a logout marker (a
// corrupt session file counts as none). A session file that is there but
// cannot be read fails with "session io: " and the reason, naming the path.
// The view's keys keep their documented order.
// With `after_writer`, the read waits for the session lock first, so it sees
// what a writer holding the lock (a renewal under way elsewhere) stores; it
// fails with "session lock busy" when the lock stays held for 5 s.
std::expected<nlohmann::ordered_json, std::string> read_session_credential(bool after_writer = false);
std::expected<std::optional<SessionReadView>, std::string> read_session_view();

// null on success (also when the no-regression rule skipped the write).
// "session lock busy" when another holder keeps the lock for 5 s; the
// "session io: " error when the lock file cannot be had at all.
std::expected<nlohmann::json, std::string> write_session_credential(
    const WriteCredentialArgs& args, const std::optional<SessionWriteGuard>& expected_session);

// null on success.
std::expected<nlohmann::json, std::string> clear_session_credential();

}  // namespace pelkor_session::ipc
