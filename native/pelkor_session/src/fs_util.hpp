#pragma once
// Small POSIX file helpers shared by the lock and the store: EINTR retries,
// O_CLOEXEC everywhere, and error texts that carry the path.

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

// The whole file as bytes.
std::expected<std::string, std::string> read_all(const std::filesystem::path& path);

bool valid_utf8(std::string_view s);

}  // namespace pelkor_session::fs
