/*
 * Keeps the session file, the logout marker and the audit log on disk. Session reads go through
 * load, which sorts the outcome into four cases that the public readers then merge in different
 * ways. Session and marker writes go through replace_through: a temporary file is written and
 * renamed over the target, so a reader sees the old content or the new, not a mixture. Temporary
 * names carry the pid, which lets a later writer delete those of dead processes. These functions
 * take no lock; get_valid_token holds it around write_unlocked.
 */
#include "pelkor_session/store.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "fs_util.hpp"

namespace pelkor_session::store {

namespace {

// Tries prefixes of 1 to 4 bytes at each position and copies the first valid one. In "a\xFFb" the
// "a" is copied, no prefix starting at \xFF is valid, so that byte is replaced, and the scan
// resumes at "b".
std::string lossy_utf8(std::string_view s) {
  // Replace each invalid byte with U+FFFD; valid sequences pass unchanged.
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t j = i + 1;
    while (j <= s.size() && j - i <= 4 && !fs::valid_utf8(s.substr(i, j - i))) ++j;
    if (j <= s.size() && j - i <= 4) {
      out.append(s.substr(i, j - i));
      i = j;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

// Missing and Corrupt both mean that there is no usable session. Unreadable means that the state
// is unknown, because a file may exist that could not be read.
enum class Found { Session, Missing, Corrupt, Unreadable };

struct Loaded {
  Found found = Found::Missing;
  Session session;
  std::string error;
};

Loaded load(const std::filesystem::path& path) {
  auto text = fs::read_regular(path);
  // Only ENOENT counts as missing; a permission or I/O error must not look like a logged-out
  // state.
  if (!text) return {text.error().code == ENOENT ? Found::Missing : Found::Unreadable, {}, text.error().text};
  if (!fs::valid_utf8(*text)) {
    return {Found::Corrupt, {}, "read " + path.string() + ": stream did not contain valid UTF-8"};
  }
  auto parsed = parse_session(*text);
  if (!parsed) return {Found::Corrupt, {}, parsed.error()};
  return {Found::Session, std::move(*parsed), {}};
}

// Removes a file; a missing one is fine.
std::expected<void, std::string> unlink_if_there(const std::filesystem::path& path) {
  int rc;
  do {
    rc = ::unlink(path.c_str());
  } while (rc != 0 && errno == EINTR);
  if (rc != 0 && errno != ENOENT) return std::unexpected(fs::errno_text("remove", path, errno));
  return {};
}

// Creates `tmp` anew (a left-over of this process, or a link planted in its
// place, is removed first), writes `text`, optionally syncs, and renames it
// over `path`. A failed step removes the temporary file again: it may hold
// tokens, and the state stays as it was.
std::expected<void, std::string> replace_through(const std::filesystem::path& tmp, const std::filesystem::path& path,
                                                 std::string_view text, mode_t mode, bool sync) {
  if (auto r = unlink_if_there(tmp); !r) return r;
  auto opened = fs::open_regular(tmp, O_WRONLY | O_CREAT | O_EXCL, mode, "open");
  if (!opened) return std::unexpected(opened.error().text);
  const int fd = *opened;
  auto fail = [&](std::string why) -> std::expected<void, std::string> {
    (void)::unlink(tmp.c_str());
    return std::unexpected(std::move(why));
  };
  // The umask may have narrowed a private file further; it is exactly 0600.
  if (mode == 0600) (void)::fchmod(fd, 0600);
  if (auto w = fs::write_all(fd, text, tmp); !w) {
    fs::close_retry(fd);
    return fail(w.error());
  }
  int rc = 0;
  // The content has to reach the disk before the rename, or a crash could leave the final name on
  // an incomplete file.
  if (sync) {
    do {
      rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      // Saved first, because closing the descriptor may change errno.
      int err = errno;
      fs::close_retry(fd);
      return fail(fs::errno_text("fsync", tmp, err));
    }
  }
  // The message is built from errno before `fail` runs its unlink, which could overwrite it.
  if (fs::close_retry(fd) != 0 && errno != EINTR) return fail(fs::errno_text("close", tmp, errno));
  do {
    rc = ::rename(tmp.c_str(), path.c_str());
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return fail(fs::errno_text("rename " + tmp.string() + " ->", path, errno));
  return {};
}

// The pid in "<prefix><digits>", or none.
std::optional<pid_t> pid_after(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return std::nullopt;
  name.remove_prefix(prefix.size());
  // Nine digits at most keep the value within a 32-bit pid_t.
  if (name.empty() || name.size() > 9) return std::nullopt;
  long pid = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  // Zero must not get through: kill(0, 0) addresses the caller's own process group, not a single
  // process.
  if (pid <= 0) return std::nullopt;
  return static_cast<pid_t>(pid);
}

// Signal 0 only tests for existence. EPERM means that the process exists but belongs to someone
// else, so ESRCH alone counts as gone.
bool process_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

std::expected<Session, SessionError> read_from(const std::filesystem::path& path) {
  auto loaded = load(path);
  if (loaded.found != Found::Session) return std::unexpected(SessionError::io(std::move(loaded.error)));
  return std::move(loaded.session);
}

// Every failure becomes an empty result. Callers that must tell an unreadable file from an absent
// session use read_checked.
std::optional<Session> read() {
  auto s = read_from(session_file_path());
  if (!s) return std::nullopt;
  return std::move(*s);
}

// A corrupt file is reported as no session, not as an error; only Unreadable reaches the error
// return.
std::expected<std::optional<Session>, SessionError> read_checked_from(const std::filesystem::path& path) {
  auto loaded = load(path);
  switch (loaded.found) {
    case Found::Session:
      return std::optional<Session>(std::move(loaded.session));
    case Found::Missing:
    case Found::Corrupt:
      return std::optional<Session>();
    case Found::Unreadable:
      break;
  }
  return std::unexpected(SessionError::io(std::move(loaded.error)));
}

std::expected<std::optional<Session>, SessionError> read_checked() { return read_checked_from(session_file_path()); }

// True when writing `incoming` would replace a newer session of the same user. With different
// tokens an equal expiry keeps the stored session; with the same tokens it allows the write, so
// other fields can be updated. Sessions with different user keys never block each other.
bool would_regress(const Session& stored, const Session& incoming) {
  if (user_key_of(stored) != user_key_of(incoming)) return false;
  const bool same_tokens =
      stored.access_token == incoming.access_token && stored.refresh_token == incoming.refresh_token;
  if (same_tokens) return stored.expires_at > incoming.expires_at;
  return stored.expires_at >= incoming.expires_at;
}

// "session.json" in process 42 becomes "session.tmp.42". The form must match the prefixes in
// remove_stale_temp_files, or left-overs stay behind. The directory stays the same, which rename
// needs since it cannot cross file systems.
std::filesystem::path temp_path_for(const std::filesystem::path& path) {
  auto tmp = path;
  tmp.replace_extension("tmp." + std::to_string(::getpid()));
  return tmp;
}

std::filesystem::path logout_temp_path() {
  auto tmp = logout_marker_path();
  tmp += ".tmp." + std::to_string(::getpid());
  return tmp;
}

// Deletes temporary files whose process is gone; failures are ignored, since this is only tidying.
// The marker prefix finds the names from logout_temp_path only while the marker file is called the
// session file's stem plus ".logout".
void remove_stale_temp_files(const std::filesystem::path& session_file) {
  const auto parent = session_file.parent_path();
  const auto dir = parent.empty() ? std::filesystem::path(".") : parent;
  const std::string stem = session_file.stem().string();
  const std::string session_prefix = stem + ".tmp.";
  const std::string marker_prefix = stem + ".logout.tmp.";
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
  if (!d) return;
  const pid_t self = ::getpid();
  while (dirent* e = ::readdir(d.get())) {
    const std::string_view name = e->d_name;
    auto pid = pid_after(name, session_prefix);
    if (!pid) pid = pid_after(name, marker_prefix);
    // This process's own files are left alone, and so are those of a live process, which may be
    // about to rename them.
    if (!pid || *pid == self || !process_gone(*pid)) continue;
    (void)::unlinkat(::dirfd(d.get()), e->d_name, 0);
  }
}

std::expected<void, SessionError> write_to(const std::filesystem::path& path, const Session& s) {
  if (auto dir = fs::ensure_private_dir(path.parent_path()); !dir) {
    return std::unexpected(SessionError::io(dir.error().text));
  }
  remove_stale_temp_files(path);

  // Declining to regress returns success, so callers cannot tell it from a write. When the current
  // file is missing or cannot be parsed there is nothing to compare, and the write goes ahead.
  if (auto current = read_from(path); current && would_regress(*current, s)) return {};

  auto text = to_json_text(s);
  if (!text) return std::unexpected(SessionError::io(text.error()));

  if (auto r = replace_through(temp_path_for(path), path, *text, 0600, true); !r) {
    return std::unexpected(SessionError::io(r.error()));
  }
  // Make the rename itself durable; a failure here loses nothing the
  // readers could see, so it is not reported.
  const auto parent = path.parent_path();
  int dfd = fs::open_retry(parent.empty() ? std::filesystem::path(".") : parent, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    (void)::fsync(dfd);
    fs::close_retry(dfd);
  }
  return {};
}

std::expected<void, SessionError> write_unlocked(const Session& s) { return write_to(session_file_path(), s); }

std::expected<void, SessionError> clear_at(const std::filesystem::path& path) {
  if (auto r = unlink_if_there(path); !r) return std::unexpected(SessionError::io(r.error()));
  return {};
}

std::expected<void, SessionError> clear() { return clear_at(session_file_path()); }

bool logout_marker_exists() {
  struct stat st {};
  return ::stat(logout_marker_path().c_str(), &st) == 0;
}

std::expected<void, std::string> write_logout_marker(std::int64_t at_ms) {
  const auto path = logout_marker_path();
  if (auto dir = fs::ensure_private_dir(path.parent_path()); !dir) return std::unexpected(dir.error().text);
  remove_stale_temp_files(session_file_path());
  // Unlike the session file, the marker is not synced, and its mode is what the umask leaves of
  // 0666.
  return replace_through(logout_temp_path(), path, std::to_string(at_ms), 0666, false);
}

void remove_logout_marker() { (void)::unlink(logout_marker_path().c_str()); }

std::string process_name() {
  char buf[PATH_MAX + 1];
  // readlink adds no terminating zero, so the string is built from the returned length. Where
  // /proc is not available the call fails and the name is "unknown".
  ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return "unknown";
  std::filesystem::path exe(std::string(buf, static_cast<std::size_t>(n)));
  auto name = exe.filename().string();
  if (name.empty()) return "unknown";
  return lossy_utf8(name);
}

// Appends one JSON object per line. A record that cannot be built or written is dropped silently,
// because the function has no way to report it.
void append_audit_logout(std::int64_t at_ms) {
  nlohmann::json rec = {{"at", at_ms},
                        {"event", "explicit_logout"},
                        {"pid", static_cast<std::int64_t>(::getpid())},
                        {"process", process_name()}};
  std::string line;
  try {
    // Replacing invalid UTF-8 keeps dump from throwing over a string; the catch covers what
    // remains, such as a failed allocation.
    line = rec.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  } catch (...) {
    return;
  }
  const auto path = audit_log_path();
  if (!fs::ensure_private_dir(path.parent_path())) return;
  // O_APPEND places each write at the current end of the file, so processes logging at the same
  // time do not overwrite each other's records.
  auto fd = fs::open_regular(path, O_WRONLY | O_APPEND | O_CREAT, 0600, "open");
  if (!fd) return;
  (void)fs::write_all(*fd, line, path);
  fs::close_retry(*fd);
}

}  // namespace pelkor_session::store
