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
std::expected<Session, SessionError> read_from(const std::filesystem::path& path);

// write_to(session file, s). The caller holds the session lock.
std::expected<void, SessionError> write_unlocked(const Session& s);
// Atomic replacement through "<stem>.tmp.<pid>" (0600, fsync, rename). For
// the same user key the stored expiry never goes backwards: a write that
// would is skipped and still reports success.
std::expected<void, SessionError> write_to(const std::filesystem::path& path, const Session& s);

// Removes the file; a missing file is success.
std::expected<void, SessionError> clear();
std::expected<void, SessionError> clear_at(const std::filesystem::path& path);

// The temporary file write_to uses for `path` in this process.
std::filesystem::path temp_path_for(const std::filesystem::path& path);

// True when `stored` must not be replaced by `incoming` (same user key and
// the incoming record would move the expiry backwards).
bool would_regress(const Session& stored, const Session& incoming);

// Sign-out records.
bool logout_marker_exists();
// Creates or truncates the marker with the decimal time; the error is the
// system's message (with the path).
std::expected<void, std::string> write_logout_marker(std::int64_t at_ms);
void remove_logout_marker();
// One compact line {"at":..,"event":"explicit_logout","pid":..,"process":..};
// every error is ignored.
void append_audit_logout(std::int64_t at_ms);

// File name of the running executable, or "unknown".
std::string process_name();

}  // namespace pelkor_session::store
