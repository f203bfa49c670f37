#include "pelkor_session/lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "fs_util.hpp"

namespace pelkor_session::lock {

SessionLock& SessionLock::operator=(SessionLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

SessionLock::~SessionLock() { release(); }

void SessionLock::release() noexcept {
  if (fd_ >= 0) {
    (void)::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
  }
}

std::expected<std::optional<SessionLock>, SessionError> SessionLock::try_acquire() {
  const auto path = lock_file_path();
  if (auto made = fs::create_parent_dirs(path); !made) return std::unexpected(SessionError::io(made.error()));
  int fd = fs::open_retry(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(SessionError::io(fs::errno_text("open", path, errno)));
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

std::optional<SessionLock> acquire_with_timeout(std::uint64_t timeout_ms, const std::function<void()>& on_attempt) {
  using clock = std::chrono::steady_clock;
  // Saturate instead of overflowing for absurd time-outs.
  const auto max_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(clock::time_point::max() - clock::now()).count();
  const auto t = timeout_ms > static_cast<std::uint64_t>(max_ms) ? max_ms : static_cast<std::int64_t>(timeout_ms);
  const auto deadline = clock::now() + std::chrono::milliseconds(t);
  for (;;) {
    if (on_attempt) on_attempt();
    if (auto got = SessionLock::try_acquire(); got && got->has_value()) return std::move(*got);
    if (clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(kRetryIntervalMs));
  }
}

}  // namespace detail

std::optional<SessionLock> acquire_with_timeout(std::uint64_t timeout_ms) {
  return detail::acquire_with_timeout(timeout_ms, {});
}

std::optional<SessionLock> acquire_default() { return acquire_with_timeout(kDefaultTimeoutMs); }

}  // namespace pelkor_session::lock
