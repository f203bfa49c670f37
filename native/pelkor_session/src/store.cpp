#include "pelkor_session/store.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "fs_util.hpp"

namespace pelkor_session::store {

namespace {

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

}  // namespace

std::expected<Session, SessionError> read_from(const std::filesystem::path& path) {
  auto text = fs::read_all(path);
  if (!text) return std::unexpected(SessionError::io(text.error()));
  if (!fs::valid_utf8(*text)) {
    return std::unexpected(SessionError::io("read " + path.string() + ": stream did not contain valid UTF-8"));
  }
  auto parsed = parse_session(*text);
  if (!parsed) return std::unexpected(SessionError::io(parsed.error()));
  return std::move(*parsed);
}

std::optional<Session> read() {
  auto s = read_from(session_file_path());
  if (!s) return std::nullopt;
  return std::move(*s);
}

bool would_regress(const Session& stored, const Session& incoming) {
  if (user_key_of(stored) != user_key_of(incoming)) return false;
  const bool same_tokens =
      stored.access_token == incoming.access_token && stored.refresh_token == incoming.refresh_token;
  if (same_tokens) return stored.expires_at > incoming.expires_at;
  return stored.expires_at >= incoming.expires_at;
}

std::filesystem::path temp_path_for(const std::filesystem::path& path) {
  auto tmp = path;
  tmp.replace_extension("tmp." + std::to_string(::getpid()));
  return tmp;
}

std::expected<void, SessionError> write_to(const std::filesystem::path& path, const Session& s) {
  const auto parent = path.parent_path();
  if (auto made = fs::create_dirs(parent); !made) return std::unexpected(SessionError::io(made.error()));
  if (!parent.empty()) (void)::chmod(parent.c_str(), 0700);

  if (auto current = read_from(path); current && would_regress(*current, s)) return {};

  auto text = to_json_text(s);
  if (!text) return std::unexpected(SessionError::io(text.error()));

  const auto tmp = temp_path_for(path);
  int fd = fs::open_retry(tmp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(SessionError::io(fs::errno_text("open", tmp, errno)));
  // A left-over temporary file keeps its old mode through O_CREAT, and the
  // umask may have narrowed a new one: the session file is exactly 0600.
  (void)::fchmod(fd, 0600);
  if (auto w = fs::write_all(fd, *text, tmp); !w) {
    fs::close_retry(fd);
    return std::unexpected(SessionError::io(w.error()));
  }
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    int err = errno;
    fs::close_retry(fd);
    return std::unexpected(SessionError::io(fs::errno_text("fsync", tmp, err)));
  }
  if (fs::close_retry(fd) != 0 && errno != EINTR) {
    return std::unexpected(SessionError::io(fs::errno_text("close", tmp, errno)));
  }
  do {
    rc = ::rename(tmp.c_str(), path.c_str());
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    return std::unexpected(SessionError::io(fs::errno_text("rename " + tmp.string() + " ->", path, errno)));
  }
  // Make the rename itself durable; a failure here loses nothing the
  // readers could see, so it is not reported.
  int dfd = fs::open_retry(parent.empty() ? std::filesystem::path(".") : parent, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    (void)::fsync(dfd);
    fs::close_retry(dfd);
  }
  return {};
}

std::expected<void, SessionError> write_unlocked(const Session& s) { return write_to(session_file_path(), s); }

std::expected<void, SessionError> clear_at(const std::filesystem::path& path) {
  int rc;
  do {
    rc = ::unlink(path.c_str());
  } while (rc != 0 && errno == EINTR);
  if (rc != 0 && errno != ENOENT) {
    return std::unexpected(SessionError::io(fs::errno_text("remove", path, errno)));
  }
  return {};
}

std::expected<void, SessionError> clear() { return clear_at(session_file_path()); }

bool logout_marker_exists() {
  struct stat st {};
  return ::stat(logout_marker_path().c_str(), &st) == 0;
}

std::expected<void, std::string> write_logout_marker(std::int64_t at_ms) {
  const auto path = logout_marker_path();
  int fd = fs::open_retry(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(fs::errno_text("open", path, errno));
  auto w = fs::write_all(fd, std::to_string(at_ms), path);
  fs::close_retry(fd);
  if (!w) return std::unexpected(w.error());
  return {};
}

void remove_logout_marker() { (void)::unlink(logout_marker_path().c_str()); }

std::string process_name() {
  char buf[PATH_MAX + 1];
  ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return "unknown";
  std::filesystem::path exe(std::string(buf, static_cast<std::size_t>(n)));
  auto name = exe.filename().string();
  if (name.empty()) return "unknown";
  return lossy_utf8(name);
}

void append_audit_logout(std::int64_t at_ms) {
  nlohmann::json rec = {{"at", at_ms},
                        {"event", "explicit_logout"},
                        {"pid", static_cast<std::int64_t>(::getpid())},
                        {"process", process_name()}};
  std::string line;
  try {
    line = rec.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  } catch (...) {
    return;
  }
  const auto path = audit_log_path();
  int fd = fs::open_retry(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  (void)fs::write_all(fd, line, path);
  fs::close_retry(fd);
}

}  // namespace pelkor_session::store
