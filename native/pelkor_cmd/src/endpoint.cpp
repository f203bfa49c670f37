/*
 * Publishes where the running daemon listens by writing its port and its token to two files in a
 * runtime directory. Directories missing on the way are created first, and the first failing step
 * ends the work with a message naming the path.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "io_error.hpp"
#include "pelkor_cmd/daemon.hpp"
#include "pelkor_cmd/paths.hpp"

namespace pelkor_cmd::daemon {

namespace {

using detail::io_error;

// mkdir -p with 0700 for every directory created here; existing ones are left as they are.
std::expected<void, std::string> make_private_dirs(const std::filesystem::path& dir) {
  // Grows the path one part at a time: for /a/b it tries /a, then /a/b. The root and the empty
  // part left by a trailing slash are skipped.
  std::filesystem::path partial;
  for (const auto& part : dir) {
    partial /= part;
    if (part.empty() || part == "/") continue;
    if (::mkdir(partial.c_str(), 0700) == 0) continue;
    // Saved at once, because the stat call below may overwrite errno.
    int err = errno;
    if (err == EEXIST) {
      struct stat st {};
      // stat follows links, so a link to a directory is accepted as an existing one.
      if (::stat(partial.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
      return std::unexpected(io_error(partial, ENOTDIR));
    }
    return std::unexpected(io_error(partial, err));
  }
  return {};
}

std::expected<void, std::string> write_in_place(const std::filesystem::path& file, const std::string& text) {
  // Never through a link planted in the directory (the token would land in
  // someone else's file), never blocking on a FIFO, only into a regular file.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(io_error(file, errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::unexpected(file.string() + ": not a regular file");
  }
  // Emptied only after the type check, not by O_TRUNC in open, so the old content goes only once
  // the file was found to be regular.
  if (::ftruncate(fd, 0) != 0) {
    // close may change errno, so the cause is kept first.
    int err = errno;
    ::close(fd);
    return std::unexpected(io_error(file, err));
  }
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return std::unexpected(io_error(file, err));
    }
    if (n == 0) {
      ::close(fd);
      return std::unexpected(file.string() + ": failed to write whole buffer");
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && errno != EINTR) return std::unexpected(io_error(file, errno));
  return {};
}

}  // namespace

std::expected<void, std::string> write_endpoint_to(const std::filesystem::path& dir, const std::string& name,
                                                   std::uint16_t port, const std::string& token) {
  if (auto made = make_private_dirs(dir); !made) return made;
  // The port file is written before the token file; if the second write fails, the new port stays
  // in place. For name "x" the files are x-app.port and x-app.token.
  if (auto w = write_in_place(dir / (name + "-app.port"), std::to_string(port)); !w) return w;
  return write_in_place(dir / (name + "-app.token"), token);
}

std::expected<void, std::string> write_endpoint(const std::string& name, std::uint16_t port, const std::string& token) {
  auto dir = paths::runtime_dir();
  if (!dir) return std::unexpected(dir.error());
  return write_endpoint_to(*dir, name, port, token);
}

}  // namespace pelkor_cmd::daemon
