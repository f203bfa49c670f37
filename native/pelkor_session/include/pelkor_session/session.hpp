#pragma once
// The shared session record, its user key, the clock and freshness rule, the
// runtime directory and the library's error type. The session file is read
// and written by the separate `pelkor` command-line tool too, so the JSON
// form and the file names here are an interface, not a choice.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "pelkor_session/record.hpp"

namespace pelkor_session {

// The library's error. display() is the text that reaches the page and the
// command-line tool, so it is fixed.
class SessionError {
 public:
  enum class Kind { Io, NoSession, RefreshBusy, RefreshFailed };

  static SessionError io(std::string text) { return {Kind::Io, std::move(text)}; }
  static SessionError no_session() { return {Kind::NoSession, {}}; }
  static SessionError refresh_busy() { return {Kind::RefreshBusy, {}}; }
  static SessionError refresh_failed(std::string text) { return {Kind::RefreshFailed, std::move(text)}; }

  Kind kind() const { return kind_; }
  // The carried text (Io, RefreshFailed); empty for the others.
  const std::string& text() const { return text_; }
  std::string display() const;
  std::string to_string() const { return display(); }

  bool operator==(const SessionError&) const = default;

 private:
  SessionError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
  Kind kind_;
  std::string text_;
};

// Whose session a record is: userKey, else ":" + orgId, else "__legacy__".
std::string user_key_of(const Session& s);

// PELKOR_SESSION_RUNTIME_DIR verbatim when set (empty means the current
// directory), else <home>/.pelkor/runtime. Never creates anything.
std::filesystem::path runtime_dir();
std::filesystem::path session_file_path();
std::filesystem::path lock_file_path();
std::filesystem::path logout_marker_path();
std::filesystem::path audit_log_path();

// Wall clock in milliseconds since the Unix epoch; 0 before the epoch.
std::int64_t now_ms();

// More than 30 s left (strictly), in saturating signed 64-bit arithmetic.
bool is_fresh(const Session& s);
bool is_fresh_at(const Session& s, std::int64_t now);

// Two-space pretty JSON, keys in record order, no trailing newline; none
// optionals are left out and scopes is always written. Fails only when a
// string is not valid UTF-8 (the writer's message).
std::expected<std::string, std::string> to_json_text(const Session& s);

// One JSON object, optionally surrounded by whitespace. Missing required
// keys, duplicate keys and wrongly typed values fail; unknown keys are
// ignored; optional strings accept null. The error is the reader's message.
std::expected<Session, std::string> parse_session(std::string_view text);

// Parses any JSON text, refusing an object that names a key twice (at any
// depth). For callers that must reject duplicates the default reader would
// silently collapse, such as decoding command arguments.
std::expected<nlohmann::json, std::string> parse_json_no_duplicates(std::string_view text);

}  // namespace pelkor_session
