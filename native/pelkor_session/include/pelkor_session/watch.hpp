#pragma once
// Tells the page when the shared session changed behind its back (the
// command-line tool signed in, out, or renewed). A background thread polls
// the session file and, on Linux, also listens to inotify on the runtime
// directory so a change arrives within milliseconds; the poll stays as the
// safety net (a directory created later, a dropped notification).

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

#include "pelkor_session/session.hpp"

namespace pelkor_session::watch {

inline constexpr std::string_view kSessionChangedEvent = "pelkor-session-changed";
inline constexpr std::string_view kIdentityChangedEvent = "pelkor-identity-changed";
inline constexpr std::string_view kThreadName = "pelkor-session-watch";
inline constexpr std::chrono::milliseconds kDefaultInterval{2000};

struct SessionChange {
  // User key of the newer snapshot; none when it has no session.
  std::optional<std::string> user_key;
  bool identity_changed = false;
  bool operator==(const SessionChange&) const = default;
};

// None when the snapshots do not differ in anything the page cares about
// (version, updatedAt and updatedBy are not compared).
std::optional<SessionChange> session_change(const std::optional<Session>& older, const std::optional<Session>& newer);

// Receives "pelkor-session-changed" (null) and, when the identity changed,
// "pelkor-identity-changed" (the new user key or null), in that order.
using Emitter = std::function<void(const std::string& event, const nlohmann::json& payload)>;

struct WatchOptions {
  // Off: polling only, as plain as the command-line tool expects.
  bool use_inotify = true;
};

// Starts the detached watcher thread and returns at once. It never stops; a
// thread that cannot be started is ignored.
void spawn_session_watcher(std::chrono::milliseconds interval, Emitter emitter, WatchOptions options = {});

// The same watcher with an owner that can stop it (tests, benchmarks). The
// constructor returns once the thread has taken its first snapshot.
class SessionWatcher {
 public:
  SessionWatcher(std::chrono::milliseconds interval, Emitter emitter, WatchOptions options = {});
  ~SessionWatcher();
  SessionWatcher(const SessionWatcher&) = delete;
  SessionWatcher& operator=(const SessionWatcher&) = delete;
  // Wakes the thread and joins it; idempotent.
  void stop();

 private:
  int stop_fd_ = -1;
  std::thread thread_;
};

}  // namespace pelkor_session::watch
