#pragma once
// The cross-process session lock: an exclusive flock-style lock on
// "pelkor-session.lock" in the runtime directory. The command-line tool takes
// the same lock, so the system call and the file name are fixed. Every
// acquisition opens the file anew, so two holders in one process exclude
// each other as well.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>

#include "pelkor_session/session.hpp"

namespace pelkor_session::lock {

inline constexpr std::uint64_t kDefaultTimeoutMs = 5000;
inline constexpr std::uint64_t kRetryIntervalMs = 50;

class SessionLock {
 public:
  SessionLock(SessionLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  SessionLock& operator=(SessionLock&& other) noexcept;
  SessionLock(const SessionLock&) = delete;
  SessionLock& operator=(const SessionLock&) = delete;
  // Unlocks (errors ignored) and closes the handle.
  ~SessionLock();

  // One attempt, never waits: the lock, none when someone else holds it, or
  // an I/O error when the directory or the lock file cannot be made/opened.
  static std::expected<std::optional<SessionLock>, SessionError> try_acquire();

 private:
  explicit SessionLock(int fd) : fd_(fd) {}
  void release() noexcept;
  int fd_ = -1;
};

// Attempts 50 ms apart until the deadline, always at least one. I/O errors
// count as "held elsewhere".
std::optional<SessionLock> acquire_with_timeout(std::uint64_t timeout_ms);
// acquire_with_timeout(5000).
std::optional<SessionLock> acquire_default();

// For the writers that report what went wrong: as acquire_with_timeout, but
// an I/O error (a runtime directory refused, a lock file that is a link, no
// descriptor left) ends the wait at once and is returned; none still means
// held elsewhere until the deadline.
std::expected<std::optional<SessionLock>, SessionError> acquire_or_error(std::uint64_t timeout_ms);

namespace detail {
// As acquire_with_timeout; on_attempt runs before every attempt (tests count
// attempts with it). With `failed`, an I/O error ends the wait and is stored
// there.
std::optional<SessionLock> acquire_with_timeout(
    std::uint64_t timeout_ms, const std::function<void()>& on_attempt,
    std::expected<std::optional<SessionLock>, SessionError>* failed = nullptr);
}  // namespace detail

}  // namespace pelkor_session::lock
