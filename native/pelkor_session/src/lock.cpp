/*
 * Takes an exclusive flock on a lock file and holds it for as long as a SessionLock object owns
 * the descriptor. try_acquire makes one attempt; the timed loop repeats it until it succeeds, the
 * deadline passes or, when the caller asked for errors, an attempt fails outright. The public
 * functions differ in what they keep of a failure: acquire_or_error passes it on, while the others
 * return an empty optional for failure and time-out alike.
 */
#include "pelkor_session/lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "fs_util.hpp"

namespace pelkor_session::lock {

// The lock already held is released first, since overwriting fd_ would leak its descriptor. The
// self check keeps a self-move from dropping the lock.
SessionLock& SessionLock::operator=(SessionLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

SessionLock::~SessionLock() { release(); }

// Repeat calls do nothing, because fd_ becomes -1. The file stays on disk, so later callers lock
// the same inode.
void SessionLock::release() noexcept {
  if (fd_ >= 0) {
    (void)::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
  }
}

std::expected<std::optional<SessionLock>, SessionError> SessionLock::try_acquire() {
  const auto path = lock_file_path();
  if (auto dir = fs::ensure_private_dir(path.parent_path()); !dir) {
    return std::unexpected(SessionError::io(dir.error().text));
  }
  auto opened = fs::open_regular(path, O_RDWR | O_CREAT, 0666, "open");
  if (!opened) return std::unexpected(SessionError::io(opened.error().text));
  const int fd = *opened;
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    ::close(fd);
    return std::optional<SessionLock>{};
  }
  return std::optional<SessionLock>{SessionLock(fd)};
}

namespace detail {

// At least one attempt is made, even with a time-out of 0. With a null `failed`, errors are
// retried like a busy lock until the deadline.
std::optional<SessionLock> acquire_with_timeout(std::uint64_t timeout_ms, const std::function<void()>& on_attempt,
                                                std::expected<std::optional<SessionLock>, SessionError>* failed) {
  using clock = std::chrono::steady_clock;
  // Saturate instead of overflowing for absurd time-outs.
  const auto max_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(clock::time_point::max() - clock::now()).count();
  const auto t = timeout_ms > static_cast<std::uint64_t>(max_ms) ? max_ms : static_cast<std::int64_t>(timeout_ms);
  const auto deadline = clock::now() + std::chrono::milliseconds(t);
  for (;;) {
    if (on_attempt) on_attempt();
    auto got = SessionLock::try_acquire();
    if (got && got->has_value()) return std::move(*got);
    if (!got && failed) {
      // Waiting mends neither a refused directory nor a missing descriptor.
      *failed = std::unexpected(got.error());
      return std::nullopt;
    }
    if (clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(kRetryIntervalMs));
  }
}

}  // namespace detail

std::optional<SessionLock> acquire_with_timeout(std::uint64_t timeout_ms) {
  return detail::acquire_with_timeout(timeout_ms, {});
}

std::optional<SessionLock> acquire_default() { return acquire_with_timeout(kDefaultTimeoutMs); }

std::expected<std::optional<SessionLock>, SessionError> acquire_or_error(std::uint64_t timeout_ms) {
  // A time-out leaves this initial value in place, which reads as "no error, lock not obtained".
  std::expected<std::optional<SessionLock>, SessionError> failed = std::optional<SessionLock>{};
  auto held = detail::acquire_with_timeout(timeout_ms, {}, &failed);
  if (held) return held;
  return failed;
}

}  // namespace pelkor_session::lock
