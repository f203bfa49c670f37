#pragma once
// Reading, atomically replacing and removing the session file, plus the
// sign-out records beside it (logout marker, audit log). The store never
// takes the session lock; writers hold SessionLock around their whole
// read-compare-write.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "pelkor_session/session.hpp"

namespace pelkor_session::store {

// The stored session, or none when it is missing, unreadable or corrupt.
std::optional<Session> read();
// Only a regular file of at most 1 MiB is read; a link, FIFO, device,
// directory or larger file is an error naming the path.
std::expected<Session, SessionError> read_from(const std::filesystem::path& path);
// For callers that must not take a failure for a signed-out state: a
// missing or corrupt file is none, but one that is there and cannot be read
// (not a regular file, too large, no descriptor left, no permission) is an
// error naming the path.
std::expected<std::optional<Session>, SessionError> read_checked();
std::expected<std::optional<Session>, SessionError> read_checked_from(const std::filesystem::path& path);

// write_to(session file, s). The caller holds the session lock.
std::expected<void, SessionError> write_unlocked(const Session& s);
// Atomic replacement through "<stem>.tmp.<pid>" (created anew, never
// through a link; 0600, fsync, rename; removed again when a step fails). The
// directory must be this user's and private. Temporary files of writers that
// are gone are removed first. For the same user key the stored expiry never
// goes backwards: a write that would is skipped and still reports success.
std::expected<void, SessionError> write_to(const std::filesystem::path& path, const Session& s);

// Removes the file; a missing file is success.
std::expected<void, SessionError> clear();
std::expected<void, SessionError> clear_at(const std::filesystem::path& path);

// The temporary file write_to uses for `path` in this process.
std::filesystem::path temp_path_for(const std::filesystem::path& path);
// The temporary file write_logout_marker uses in this process
// ("pelkor-session.logout.tmp.<pid>").
std::filesystem::path logout_temp_path();

// Removes the temporary files, beside the session file `session_file`, of
// writers whose process is gone: "<stem>.tmp.<pid>" and
// "<stem>.logout.tmp.<pid>" (they may hold tokens). The caller holds the
// session lock, so no live writer is half-way through one.
void remove_stale_temp_files(const std::filesystem::path& session_file);

// True when `stored` must not be replaced by `incoming` (same user key and
// the incoming record would move the expiry backwards).
bool would_regress(const Session& stored, const Session& incoming);

// Sign-out records.
bool logout_marker_exists();
// Writes the marker with the decimal time through a temporary file and a
// rename, so a failure (a full disk) leaves things as they were; the error
// is the system's message (with the path).
std::expected<void, std::string> write_logout_marker(std::int64_t at_ms);
void remove_logout_marker();
// One compact line {"at":..,"event":"explicit_logout","pid":..,"process":..},
// appended to a regular file only; every error is ignored.
void append_audit_logout(std::int64_t at_ms);

// File name of the running executable, or "unknown".
std::string process_name();

}  // namespace pelkor_session::store
