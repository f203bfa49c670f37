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
//   [--no-fds] [--no-space] read-credential | write-credential <access> |
//   clear-credential
//                                run the credential command and print
//                                "ok <reply>" or "err <text>"; --no-fds first
//                                uses up every descriptor, --no-space makes
//                                every file write fail (a file size limit of 0)

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "pelkor_session/ipc.hpp"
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

// Opens /dev/null until the descriptor table is full (under a small limit,
// so it is quick).
void use_up_descriptors() {
  rlimit lim{};
  ::getrlimit(RLIMIT_NOFILE, &lim);
  lim.rlim_cur = 64;
  ::setrlimit(RLIMIT_NOFILE, &lim);
  while (::open("/dev/null", O_RDONLY) >= 0) {}
}

void no_space() {
  ::signal(SIGXFSZ, SIG_IGN);  // writes then fail with EFBIG
  rlimit lim{0, 0};
  ::setrlimit(RLIMIT_FSIZE, &lim);
}

int credential_command(const std::string& cmd, int argc, char** argv, int at) {
  std::expected<nlohmann::json, std::string> r;
  if (cmd == "read-credential") {
    r = ipc::read_session_credential();
  } else if (cmd == "clear-credential") {
    r = ipc::clear_session_credential();
  } else if (cmd == "write-credential" && argc > at + 1) {
    ipc::WriteCredentialArgs a;
    a.access_token = argv[at + 1];
    a.refresh_token = "r";
    a.expires_at = now_ms() + 3'600'000;
    a.org_id = "org-1";
    a.user_key = "u:org-1";
    a.updated_by = "helper";
    r = ipc::write_session_credential(a, std::nullopt);
  } else {
    return 64;
  }
  if (r) {
    say("ok " + r->dump());
    return 0;
  }
  say("err " + r.error());
  return 5;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 64;
  int at = 1;
  bool no_fds = false;
  for (; at < argc && std::string(argv[at]).starts_with("--"); ++at) {
    if (std::string(argv[at]) == "--no-fds") no_fds = true;
    if (std::string(argv[at]) == "--no-space") no_space();
  }
  if (at >= argc) return 64;
  const std::string cmd = argv[at];
  if (cmd.ends_with("-credential")) {
    if (no_fds) use_up_descriptors();
    return credential_command(cmd, argc, argv, at);
  }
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
