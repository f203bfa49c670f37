/*
 * Wraps raw POSIX file calls so that failures come back as values whose text names the operation
 * and the path. A read goes from read_regular through open_regular to open_retry, and the file
 * type is checked on the open descriptor, so swapping the path afterwards changes nothing.
 * create_dirs accepts any existing directory, while ensure_private_dir also demands owner and mode
 * and uses create_dirs for the ancestors alone. The descriptor open_regular returns belongs to its
 * caller.
 */
#include "fs_util.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace pelkor_session::fs {

// Takes the error number as an argument, so callers can save errno before a cleanup call
// overwrites it, or pass one that no call set, as create_dirs does with ENOTDIR.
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

// Recurses up to the nearest existing ancestor and creates directories on the way back: for a/b/c
// with only a present, b is made first, then c.
std::expected<void, std::string> create_dirs(const std::filesystem::path& dir) {
  if (dir.empty()) return {};
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return std::unexpected(errno_text("create directory", dir, ENOTDIR));
  }
  auto parent = dir.parent_path();
  // The parent of "/" is "/" itself, so this comparison ends the recursion at the root.
  if (!parent.empty() && parent != dir) {
    if (auto r = create_dirs(parent); !r) return r;
  }
  // EEXIST is tolerated because another process may create the directory after the first stat; the
  // stat below then decides whether it really is a directory.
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
    // Keeps only the unwritten tail: if 4 of 10 bytes were taken, the next round offers the
    // remaining 6.
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::expected<int, FileError> open_regular(const std::filesystem::path& path, int flags, mode_t mode,
                                           std::string_view op) {
  // O_NOFOLLOW guards only the last path component; links in parent directories are still
  // followed. O_NONBLOCK keeps the open from waiting for the other end of a FIFO.
  int fd = open_retry(path, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) {
    int err = errno;
    if (err == ELOOP)
      return std::unexpected(
          FileError{err, std::string(op) + " " + path.string() + ": a symbolic link, not a regular file"});
    return std::unexpected(FileError{err, errno_text(op, path, err)});
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    close_retry(fd);
    return std::unexpected(FileError{err, errno_text(op, path, err)});
  }
  // The code is 0 here because no system call failed, which lets callers tell a refusal from a
  // system error.
  if (!S_ISREG(st.st_mode)) {
    close_retry(fd);
    return std::unexpected(FileError{0, std::string(op) + " " + path.string() + ": not a regular file"});
  }
  // Regular files ignore O_NONBLOCK; clear it all the same.
  if (int fl = ::fcntl(fd, F_GETFL); fl >= 0) (void)::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return fd;
}

std::expected<std::string, FileError> read_regular(const std::filesystem::path& path, std::size_t max_bytes) {
  auto opened = open_regular(path, O_RDONLY, 0, "read");
  if (!opened) return std::unexpected(opened.error());
  const int fd = *opened;
  auto too_large = [&] {
    return FileError{0, "read " + path.string() + ": larger than " + std::to_string(max_bytes) + " bytes"};
  };
  struct stat st {};
  // Refuses an oversized file before reading any of it. The limit is inclusive: with the default
  // cap 1048576 bytes pass and 1048577 do not.
  if (::fstat(fd, &st) == 0 && st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) > max_bytes) {
    close_retry(fd);
    return std::unexpected(too_large());
  }
  std::string out;
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      close_retry(fd);
      return std::unexpected(FileError{err, errno_text("read", path, err)});
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    if (out.size() > max_bytes) {  // grew after the check
      close_retry(fd);
      return std::unexpected(too_large());
    }
  }
  close_retry(fd);
  return out;
}

std::expected<void, FileError> ensure_private_dir(const std::filesystem::path& given) {
  // stat on an empty string fails with ENOENT, so the current directory has to be spelled out.
  const std::filesystem::path dir = given.empty() ? std::filesystem::path(".") : given;
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) {
    if (errno != ENOENT) return std::unexpected(FileError{errno, errno_text("create directory", dir, errno)});
    auto parent = dir.parent_path();
    if (!parent.empty() && parent != dir) {
      if (auto r = create_dirs(parent); !r) return std::unexpected(FileError{0, r.error()});
    }
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
      return std::unexpected(FileError{errno, errno_text("create directory", dir, errno)});
    }
    if (::stat(dir.c_str(), &st) != 0)
      return std::unexpected(FileError{errno, errno_text("create directory", dir, errno)});
  }
  // Checked after creating too: someone else may have made it first.
  if (!S_ISDIR(st.st_mode)) return std::unexpected(FileError{ENOTDIR, errno_text("create directory", dir, ENOTDIR)});
  // Ownership is checked before the chmod, so a privileged process does not change the mode of
  // another user's directory.
  if (st.st_uid != ::geteuid()) {
    return std::unexpected(FileError{0, "runtime directory " + dir.string() + ": owned by uid " +
                                            std::to_string(st.st_uid) + ", not by this user (uid " +
                                            std::to_string(::geteuid()) + ")"});
  }
  // Mode 0755 leaves 055 under this mask and is tightened to 0700; 0700 leaves 0 and is accepted
  // as it is.
  if ((st.st_mode & 077) != 0) {
    if (::chmod(dir.c_str(), 0700) != 0) {
      return std::unexpected(
          FileError{errno, "runtime directory " + dir.string() + ": cannot be made private: " + std::strerror(errno)});
    }
    // Reads the mode back instead of relying on chmod's return value alone.
    if (::stat(dir.c_str(), &st) != 0 || (st.st_mode & 077) != 0 || st.st_uid != ::geteuid()) {
      return std::unexpected(FileError{0, "runtime directory " + dir.string() + ": cannot be made private"});
    }
  }
  return {};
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
    // The second byte's range narrows for some lead bytes: E0 80 would be an overlong form, ED A0
    // a surrogate (U+D800), and F4 90 a value above U+10FFFF.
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
    // Must come before the continuation bytes are read, since a sequence cut off at the end would
    // otherwise be read past the view.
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
