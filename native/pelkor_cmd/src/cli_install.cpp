/*
 * Installs the command-line tool into the user's home directory. It goes through an ordered list
 * of candidate files, and the first readable one decides: if the target already has the same bytes
 * nothing is written, otherwise the target is replaced through a temporary file and a rename.
 * Failures reach the outermost caller only as an empty result, without the reason.
 */
#include "pelkor_cmd/cli_install.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "io_error.hpp"
#include "pelkor_cmd/paths.hpp"

#ifndef PELKOR_CLI_TARGET_TRIPLE
#error "PELKOR_CLI_TARGET_TRIPLE must be set by the build"
#endif
#ifndef PELKOR_CLI_EXE_SUFFIX
#define PELKOR_CLI_EXE_SUFFIX ""
#endif

namespace pelkor_cmd::cli_install {

namespace fs = std::filesystem;
using detail::io_error;

namespace {

// Process-wide, so temporary names never repeat within a process.
std::atomic<std::uint64_t> NEXT{0};

// An empty file gives an empty string; nullopt means the file could not be opened or read to its
// end.
std::optional<std::string> read_all(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;  // EISDIR for a directory, EIO, ...
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

// Reads up to n bytes, fewer only at the end of the file; -1 on an error.
ssize_t read_full(int fd, char* buf, std::size_t n) {
  // A single read may return less than asked before the end, which would make equal files look
  // different when compared chunk by chunk.
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = ::read(fd, buf + got, n - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return static_cast<ssize_t>(got);
}

// The caller acts on all three: yes leaves the target alone, no copies the candidate, and
// unreadable_candidate moves on to the next one.
enum class Same { yes, no, unreadable_candidate };

// Compares the two files piece by piece, so the usual start (the tool is
// installed and unchanged) neither holds both copies in memory nor copies
// them around. A target that cannot be read is simply not the same.
Same same_content(const fs::path& candidate, const fs::path& target) {
  int src = ::open(candidate.c_str(), O_RDONLY | O_CLOEXEC);
  if (src < 0) return Same::unreadable_candidate;
  int dst = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat a {
  }, b{};
  Same out = Same::no;
  // Files of different sizes are settled here without reading either. A missing target leaves dst
  // at -1, so the answer stays no and the tool gets installed.
  if (dst >= 0 && ::fstat(src, &a) == 0 && ::fstat(dst, &b) == 0 && a.st_size == b.st_size) {
    constexpr std::size_t kChunk = 1 << 18;
    auto mine = std::make_unique<char[]>(kChunk);
    auto theirs = std::make_unique<char[]>(kChunk);
    for (;;) {
      ssize_t n = read_full(src, mine.get(), kChunk);
      if (n < 0) {
        out = Same::unreadable_candidate;  // EISDIR for a directory, EIO, ...
        break;
      }
      ssize_t m = read_full(dst, theirs.get(), kChunk);
      // The length test comes first: it catches a failed target read (m is -1) and keeps memcmp
      // within what both reads filled. At the end of both files n and m are 0, and the next test
      // answers yes.
      if (m != n || std::memcmp(mine.get(), theirs.get(), static_cast<std::size_t>(n)) != 0) break;
      if (n == 0) {
        out = Same::yes;
        break;
      }
    }
  }
  if (dst >= 0) ::close(dst);
  ::close(src);
  return out;
}

}  // namespace

std::string platform_tool_name() { return std::string("pelkor-") + PELKOR_CLI_TARGET_TRIPLE + PELKOR_CLI_EXE_SUFFIX; }

fs::path target_path(const fs::path& home) { return home / ".local" / "bin" / "pelkor"; }

// The order is the priority: the resource directory's copy, if there is one, wins over the
// project's build.
std::vector<fs::path> candidates(const std::optional<fs::path>& resource_dir, const fs::path& project_dir) {
  std::vector<fs::path> out;
  if (resource_dir) out.push_back(*resource_dir / "pelkor");
  out.push_back(project_dir / "binaries" / platform_tool_name());
  return out;
}

std::uint64_t peek_next_counter() { return NEXT.load(); }

// For process 4321 and counter 0 this gives ".pelkor-cli-install-4321-0.tmp"; the process id keeps
// concurrent processes apart.
std::string temp_name(std::uint64_t n) {
  return ".pelkor-cli-install-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp";
}

// Other processes see either the old file or the complete new one, since the target's name changes
// only in the final rename. The temporary file sits in the same directory because rename cannot
// cross file systems.
std::expected<void, std::string> atomic_replace(std::string_view bytes, const fs::path& target) {
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";

  fs::path tmp;
  int fd = -1;
  for (;;) {
    tmp = dir / temp_name(NEXT.fetch_add(1));
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) break;
    if (errno == EEXIST) continue;  // someone's leftover: take the next name
    return std::unexpected(io_error(tmp, errno));
  }

  // Common way out after the file was created. The message is built from errno before this runs,
  // so close and unlink cannot overwrite the cause.
  auto fail = [&](std::string why) -> std::expected<void, std::string> {
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    return std::unexpected(std::move(why));
  };

  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(io_error(tmp, errno));
    }
    if (n == 0) return fail(tmp.string() + ": failed to write whole buffer");
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // The mode passed to open is cut by the umask; fchmod is not, so the tool ends up executable for
  // all.
  if (::fchmod(fd, 0755) != 0) return fail(io_error(tmp, errno));
  // Flushed before the rename, so that a crash does not leave the final name on data that never
  // reached the disk.
  if (::fsync(fd) != 0) return fail(io_error(tmp, errno));
  int closed = ::close(fd);
  // Keeps fail from closing the number again, when another thread might already have reused it.
  fd = -1;
  if (closed != 0 && errno != EINTR) return fail(io_error(tmp, errno));
  if (::rename(tmp.c_str(), target.c_str()) != 0) return fail(io_error(target, errno));
  return {};
}

bool copy_first_existing(const std::vector<fs::path>& candidates, const fs::path& target) {
  for (const auto& candidate : candidates) {
    Same same = same_content(candidate, target);
    if (same == Same::unreadable_candidate) continue;
    if (same == Same::yes) return true;
    auto bytes = read_all(candidate);
    if (!bytes) continue;
    if (fs::path parent = target.parent_path(); !parent.empty()) {
      std::error_code ec;
      fs::create_directories(parent, ec);
      if (ec) return false;
    }
    // A failed write ends the search; later candidates are tried only when earlier ones are
    // unreadable.
    return atomic_replace(*bytes, target).has_value();
  }
  return false;
}

std::optional<fs::path> install_pelkor_cli(const std::optional<fs::path>& resource_dir, const fs::path& project_dir) {
  auto home = paths::home_dir();
  if (!home) return std::nullopt;
  fs::path target = target_path(*home);
  if (copy_first_existing(candidates(resource_dir, project_dir), target)) return target;
  return std::nullopt;
}

}  // namespace pelkor_cmd::cli_install
