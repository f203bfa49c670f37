#pragma once
// Small POSIX file helpers shared by the lock and the store: EINTR retries,
// O_CLOEXEC everywhere, and error texts that carry the path. The runtime
// directory may be shared with hostile neighbours, so files there are never
// opened through a link, never read unless regular, and never read past a
// size cap.

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace pelkor_session::fs {

// "<op> <path>: <strerror>"
std::string errno_text(std::string_view op, const std::filesystem::path& path, int err);

int open_retry(const std::filesystem::path& path, int flags, mode_t mode = 0);
int close_retry(int fd);

// Creates the parent of `path` and its missing ancestors (0777 less the
// umask). A path without a parent component is fine.
std::expected<void, std::string> create_parent_dirs(const std::filesystem::path& path);
std::expected<void, std::string> create_dirs(const std::filesystem::path& dir);

// Writes all of `data`, repeating partial and interrupted writes; a write
// that takes no bytes is a failure.
std::expected<void, std::string> write_all(int fd, std::string_view data, const std::filesystem::path& path);

// A failure with the system's error number (0 when it is not the system's).
struct FileError {
  int code = 0;
  std::string text;
};

// Far above any real session record or marker.
inline constexpr std::size_t kMaxReadBytes = 1 << 20;

// The whole file as bytes: a regular file (a link, FIFO, device or
// directory is refused without blocking) of at most max_bytes.
std::expected<std::string, FileError> read_regular(const std::filesystem::path& path,
                                                   std::size_t max_bytes = kMaxReadBytes);

// Opens `path` with `flags` (plus O_NOFOLLOW, O_CLOEXEC), without blocking on
// a FIFO, and refuses anything but a regular file. `op` starts the error text.
std::expected<int, FileError> open_regular(const std::filesystem::path& path, int flags, mode_t mode,
                                           std::string_view op);

// A directory a writer may use: created when missing (ancestors with 0777
// less the umask, itself 0700), then it must be a directory owned by this
// user, and private (group and other bits are cleared when set). Anything
// else is refused with a text naming the directory; nothing is written
// there then. An empty path is the current directory.
std::expected<void, FileError> ensure_private_dir(const std::filesystem::path& dir);

bool valid_utf8(std::string_view s);

}  // namespace pelkor_session::fs
