// A second process for the session tests, standing in for the command-line
// tool. Every command prints one line when it reaches its interesting state.
//
//   hold-lock <hold_ms> [<write_after_ms> <session-json>]
//       take the lock, print "locked", optionally write a session while still
//       holding it, exit after hold_ms (or at stdin EOF when hold_ms is -1)
//   write <session-json>         under the lock, write the record; "ok"/"err ..."
//   clear                        under the lock, remove the session file; "ok"
//   write-loop <count>           under the lock each time, write count records
//   watch <interval_ms>          run the detached watcher, print each event as
//                                "<name> <payload>" until stdin closes

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "pelkor_session/lock.hpp"
#include "pelkor_session/store.hpp"
#include "pelkor_session/watch.hpp"

using namespace pelkor_session;

namespace {

void say(const std::string& line) {
  static std::mutex mu;
  std::lock_guard g(mu);
  std::cout << line << '\n' << std::flush;
}

void wait_stdin_eof() {
  char c;
  while (::read(0, &c, 1) > 0) {}
}

int write_record(const std::string& json) {
  auto s = parse_session(json);
  if (!s) {
    say("err " + s.error());
    return 2;
  }
  auto held = lock::acquire_default();
  if (!held) {
    say("err busy");
    return 3;
  }
  if (auto w = store::write_unlocked(*s); !w) {
    say("err " + w.error().display());
    return 4;
  }
  say("ok");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 64;
  const std::string cmd = argv[1];
  if (cmd == "hold-lock" && argc >= 3) {
    const long hold_ms = std::strtol(argv[2], nullptr, 10);
    auto held = lock::acquire_default();
    if (!held) {
      say("busy");
      return 3;
    }
    say("locked");
    const auto start = std::chrono::steady_clock::now();
    if (argc >= 5) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::strtol(argv[3], nullptr, 10)));
      auto s = parse_session(argv[4]);
      if (!s || !store::write_unlocked(*s)) {
        say("err write");
        return 4;
      }
      say("wrote");
    }
    if (hold_ms < 0) {
      wait_stdin_eof();
    } else {
      std::this_thread::sleep_until(start + std::chrono::milliseconds(hold_ms));
    }
    return 0;
  }
  if (cmd == "write" && argc >= 3) return write_record(argv[2]);
  if (cmd == "clear") {
    auto held = lock::acquire_default();
    if (!held) {
      say("err busy");
      return 3;
    }
    if (auto c = store::clear(); !c) {
      say("err " + c.error().display());
      return 4;
    }
    say("ok");
    return 0;
  }
  if (cmd == "write-loop" && argc >= 3) {
    const long count = std::strtol(argv[2], nullptr, 10);
    Session s;
    s.refresh_token = "r";
    s.org_id = "org-1";
    s.user_key = "u:org-1";
    s.updated_by = "cli";
    s.scopes = {"quorin:code:read", "quorin:code:write"};
    for (long i = 0; i < count; ++i) {
      auto held = lock::acquire_default();
      if (!held) continue;
      // Each record is larger than the last one's prefix would suggest, so a
      // torn read would not parse.
      s.access_token = "access-" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 50) * 40, 'x');
      s.expires_at = 1'000'000 + i;
      s.updated_at = now_ms();
      if (auto w = store::write_unlocked(s); !w) {
        say("err " + w.error().display());
        return 4;
      }
    }
    say("done");
    return 0;
  }
  if (cmd == "watch" && argc >= 3) {
    const long interval = std::strtol(argv[2], nullptr, 10);
    watch::spawn_session_watcher(
        std::chrono::milliseconds(interval),
        [](const std::string& name, const nlohmann::json& payload) { say(name + " " + payload.dump()); });
    // The detached watcher offers no start signal; give it time to take its
    // first snapshot before the test starts changing the file.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    say("ready");
    wait_stdin_eof();
    return 0;
  }
  return 64;
}
