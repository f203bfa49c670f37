#include "fs_util.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pelkor_session::fs {

std::string errno_text(std::string_view op, const std::filesystem::path& path, int err) {
  std::string out(op);
  out += ' ';
  out += path.string();
  out += ": ";
  out += std::strerror(err);
  return out;
}

int open_retry(const std::filesystem::path& path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int close_retry(int fd) {
  // Linux releases the descriptor even when close reports EINTR, so a retry
  // could close someone else's descriptor: one call only.
  return ::close(fd);
}

std::expected<void, std::string> create_dirs(const std::filesystem::path& dir) {
  if (dir.empty()) return {};
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return std::unexpected(errno_text("create directory", dir, ENOTDIR));
  }
  auto parent = dir.parent_path();
  if (!parent.empty() && parent != dir) {
    if (auto r = create_dirs(parent); !r) return r;
  }
  if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
    return std::unexpected(errno_text("create directory", dir, errno));
  }
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return std::unexpected(errno_text("create directory", dir, ENOTDIR));
  }
  return {};
}

std::expected<void, std::string> create_parent_dirs(const std::filesystem::path& path) {
  return create_dirs(path.parent_path());
}

std::expected<void, std::string> write_all(int fd, std::string_view data, const std::filesystem::path& path) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno_text("write", path, errno));
    }
    if (n == 0) return std::unexpected("write " + path.string() + ": failed to write whole buffer");
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::expected<std::string, std::string> read_all(const std::filesystem::path& path) {
  int fd = open_retry(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno_text("read", path, errno));
  std::string out;
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      close_retry(fd);
      return std::unexpected(errno_text("read", path, err));
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  close_retry(fd);
  return out;
}

bool valid_utf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    unsigned lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
      len = 2;
    else if (c == 0xE0) {
      len = 3;
      lo = 0xA0;
    } else if (c >= 0xE1 && c <= 0xEC)
      len = 3;
    else if (c == 0xED) {
      len = 3;
      hi = 0x9F;
    } else if (c >= 0xEE && c <= 0xEF)
      len = 3;
    else if (c == 0xF0) {
      len = 4;
      lo = 0x90;
    } else if (c >= 0xF1 && c <= 0xF3)
      len = 4;
    else if (c == 0xF4) {
      len = 4;
      hi = 0x8F;
    } else
      return false;
    if (i + len > n) return false;
    if (p[i + 1] < lo || p[i + 1] > hi) return false;
    for (std::size_t k = 2; k < len; ++k) {
      if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
    }
    i += len;
  }
  return true;
}

}  // namespace pelkor_session::fs
