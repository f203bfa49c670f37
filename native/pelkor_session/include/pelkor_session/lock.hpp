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

namespace detail {
// As acquire_with_timeout; on_attempt runs before every attempt (tests count
// attempts with it).
std::optional<SessionLock> acquire_with_timeout(std::uint64_t timeout_ms, const std::function<void()>& on_attempt);
}  // namespace detail

}  // namespace pelkor_session::lock
