#include "pelkor_session/watch.hpp"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <future>
#include <system_error>

#include "pelkor_session/store.hpp"

namespace pelkor_session::watch {

std::optional<SessionChange> session_change(const std::optional<Session>& older, const std::optional<Session>& newer) {
  if (!older && !newer) return std::nullopt;
  std::optional<std::string> old_key, new_key;
  if (older) old_key = user_key_of(*older);
  if (newer) new_key = user_key_of(*newer);
  if (old_key != new_key) return SessionChange{new_key, true};
  const Session& a = *older;
  const Session& b = *newer;
  const bool same = a.access_token == b.access_token && a.refresh_token == b.refresh_token &&
                    a.id_token == b.id_token && a.expires_at == b.expires_at && a.org_id == b.org_id &&
                    a.scopes == b.scopes;
  if (same) return std::nullopt;
  return SessionChange{new_key, false};
}

namespace {

using clock = std::chrono::steady_clock;

constexpr std::uint32_t kDirMask =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t kAncestorMask = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

void name_this_thread() {
  // Linux keeps 15 bytes of a thread name; longer names are refused, so the
  // name is cut the way other runtimes cut it.
  std::string name(kThreadName.substr(0, 15));
  (void)pthread_setname_np(pthread_self(), name.c_str());
}

std::filesystem::path watch_dir_of(std::filesystem::path dir) {
  if (dir.empty()) return ".";
  while (!dir.has_filename() && dir.has_relative_path()) dir = dir.parent_path();
  return dir;
}

class WatchLoop {
 public:
  WatchLoop(std::chrono::milliseconds interval, Emitter emitter, WatchOptions options, int stop_fd,
            std::function<void()> on_ready = {})
      : on_ready_(std::move(on_ready)),
        interval_(interval < std::chrono::milliseconds(1) ? std::chrono::milliseconds(1) : interval),
        emitter_(std::move(emitter)),
        options_(options),
        stop_fd_(stop_fd) {}
  ~WatchLoop() { disarm(); }

  void run() {
    name_this_thread();
    // Arm before the first read so a change right after it is not missed.
    if (options_.use_inotify) arm();
    prev_ = store::read();
    if (on_ready_) on_ready_();
    auto deadline = clock::now() + interval_;
    for (;;) {
      pollfd fds[2];
      nfds_t n = 0;
      int ino_index = -1, stop_index = -1;
      if (ino_fd_ >= 0) {
        ino_index = static_cast<int>(n);
        fds[n++] = {ino_fd_, POLLIN, 0};
      }
      if (stop_fd_ >= 0) {
        stop_index = static_cast<int>(n);
        fds[n++] = {stop_fd_, POLLIN, 0};
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
      if (left < 0) left = 0;
      int timeout = left > INT_MAX ? INT_MAX : static_cast<int>(left);
      int rc = n ? ::poll(fds, n, timeout) : (::usleep(static_cast<useconds_t>(timeout) * 1000), 0);
      if (rc < 0 && errno != EINTR) {
        // Should not happen; fall back to sleeping so the poll still runs.
        ::usleep(static_cast<useconds_t>(timeout) * 1000);
        rc = 0;
      }
      if (stop_index >= 0 && rc > 0 && (fds[stop_index].revents & POLLIN)) return;
      if (ino_index >= 0 && rc > 0 && (fds[ino_index].revents & (POLLIN | POLLERR | POLLHUP))) {
        auto [check, rearm] = drain();
        if (rearm) {
          arm();
          check = true;
        }
        if (check) compare_and_emit();
      }
      if (clock::now() >= deadline) {
        if (options_.use_inotify && (!on_target_ || watch_dir_of(runtime_dir()) != armed_dir_)) arm();
        compare_and_emit();
        deadline = clock::now() + interval_;
      }
    }
  }

 private:
  void disarm() {
    if (ino_fd_ >= 0) ::close(ino_fd_);
    ino_fd_ = -1;
    dir_wd_ = ancestor_wd_ = -1;
    on_target_ = false;
  }

  // Watches the runtime directory, or while it does not exist the nearest
  // ancestor that does, to notice the directory being created.
  void arm() {
    disarm();
    ino_fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (ino_fd_ < 0) return;
    armed_dir_ = watch_dir_of(runtime_dir());
    dir_wd_ = ::inotify_add_watch(ino_fd_, armed_dir_.c_str(), kDirMask);
    if (dir_wd_ >= 0) {
      on_target_ = true;
      return;
    }
    auto child = armed_dir_;
    for (int guard = 0; guard < 256; ++guard) {
      auto parent = child.parent_path();
      if (parent.empty()) parent = ".";
      next_component_ = child.filename().string();
      ancestor_wd_ = ::inotify_add_watch(ino_fd_, parent.c_str(), kAncestorMask);
      if (ancestor_wd_ >= 0 || parent == child || parent == ".") return;
      child = parent;
    }
  }

  // Reads every queued notification: whether the session file may have
  // changed, and whether the watches must be set up again.
  std::pair<bool, bool> drain() {
    bool check = false, rearm = false;
    alignas(inotify_event) char buf[16384];
    const std::string session_name(kSessionFileName);
    for (;;) {
      ssize_t len = ::read(ino_fd_, buf, sizeof buf);
      if (len < 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN) rearm = true;
        break;
      }
      if (len == 0) break;
      for (char* p = buf; p < buf + len;) {
        auto* ev = reinterpret_cast<inotify_event*>(p);
        p += sizeof(inotify_event) + ev->len;
        if (ev->mask & IN_Q_OVERFLOW) {
          check = true;
          continue;
        }
        const std::string_view name = ev->len ? std::string_view(ev->name) : std::string_view();
        if (ev->wd == dir_wd_) {
          if (ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))
            rearm = true;
          else if (name == session_name)
            check = true;
        } else if (ev->wd == ancestor_wd_) {
          if ((ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) || name == next_component_) rearm = true;
        }
      }
    }
    return {check, rearm};
  }

  void compare_and_emit() {
    // A file that cannot be read just now (no descriptor left, say) is no
    // change: reporting it as gone would sign the page out.
    auto checked = store::read_checked();
    if (!checked) return;
    auto current = std::move(*checked);
    if (auto change = session_change(prev_, current)) {
      emit(std::string(kSessionChangedEvent), nullptr);
      if (change->identity_changed) {
        emit(std::string(kIdentityChangedEvent),
             change->user_key ? nlohmann::json(*change->user_key) : nlohmann::json(nullptr));
      }
    }
    prev_ = std::move(current);
  }

  void emit(const std::string& name, const nlohmann::json& payload) {
    if (!emitter_) return;
    try {
      emitter_(name, payload);
    } catch (...) {
      // A failed delivery is not the watcher's concern.
    }
  }

  std::function<void()> on_ready_;
  std::chrono::milliseconds interval_;
  Emitter emitter_;
  WatchOptions options_;
  int stop_fd_;
  int ino_fd_ = -1;
  int dir_wd_ = -1;
  int ancestor_wd_ = -1;
  bool on_target_ = false;
  std::filesystem::path armed_dir_;
  std::string next_component_;
  std::optional<Session> prev_;
};

}  // namespace

void spawn_session_watcher(std::chrono::milliseconds interval, Emitter emitter, WatchOptions options) {
  try {
    std::thread([interval, emitter = std::move(emitter), options]() mutable {
      WatchLoop(interval, std::move(emitter), options, -1).run();
    }).detach();
  } catch (const std::system_error&) {
    // No watcher: the page simply gets no change events.
  }
}

SessionWatcher::SessionWatcher(std::chrono::milliseconds interval, Emitter emitter, WatchOptions options) {
  stop_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stop_fd_ < 0) return;  // could never be stopped: do not start
  // Returns once the thread holds its first snapshot, so a change made right
  // after construction is reported.
  std::promise<void> ready;
  auto started = ready.get_future();
  try {
    thread_ = std::thread(
        [interval, emitter = std::move(emitter), options, fd = stop_fd_, ready = std::move(ready)]() mutable {
          WatchLoop(interval, std::move(emitter), options, fd, [&ready] { ready.set_value(); }).run();
        });
  } catch (const std::system_error&) {
    return;
  }
  started.wait();
}

SessionWatcher::~SessionWatcher() { stop(); }

void SessionWatcher::stop() {
  if (thread_.joinable()) {
    if (stop_fd_ >= 0) {
      std::uint64_t one = 1;
      (void)!::write(stop_fd_, &one, sizeof one);
    }
    thread_.join();
  }
  if (stop_fd_ >= 0) {
    ::close(stop_fd_);
    stop_fd_ = -1;
  }
}

}  // namespace pelkor_session::watch
