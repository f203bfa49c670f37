// Session benchmarks.
//  (a) A change written by another process -> watcher event: inotify-backed
//      watcher against the plain 2-second poll, median and p99.
//  (b) 8 processes doing read-compare-write under the session lock: writes
//      per second, fairness and lock hand-off latency, against a blocking
//      flock(LOCK_EX) loop as the reference.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "pelkor_session/lock.hpp"
#include "pelkor_session/store.hpp"
#include "pelkor_session/watch.hpp"

using namespace pelkor_session;

namespace {

// CLOCK_MONOTONIC is one clock for the whole machine, so a stamp taken in one process can be
// subtracted from a stamp taken in another. Every latency below depends on that.
std::int64_t mono_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Nearest-rank percentile over its own sorted copy, so the caller's sample order survives. Adding
// 0.5 rounds the rank: 300 samples at p = 99 give 0.99 * 299 + 0.5 = 296.51, index 296. No samples
// give 0, which the ratios in main test for before dividing.
double pct(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  auto idx = static_cast<std::size_t>(p / 100.0 * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(idx, v.size() - 1)];
}

Session record(int i) {
  Session s;
  s.access_token = "access-" + std::to_string(i);
  s.refresh_token = "refresh-" + std::to_string(i);
  // Rises with i, so successive records from the writer differ and expire later than the one
  // before.
  s.expires_at = 2'000'000'000'000 + i;
  s.org_id = "org-1";
  s.user_key = "bench:org-1";
  s.scopes = {"quorin:code:read"};
  s.updated_at = now_ms();
  s.updated_by = "bench";
  return s;
}

// ---- (a) watcher latency ------------------------------------------------

struct WriterShm {
  // Lives in a shared mapping: the writer process stores both stamps, the parent reads them once
  // the ack byte has arrived.
  std::atomic<std::int64_t> t_start{0};
  std::atomic<std::int64_t> t_done{0};
};

// The other process: on each byte from `go`, writes the next record under
// the lock and answers with a byte on `ack`.
[[noreturn]] void writer_child(int go, int ack, WriterShm* shm) {
  char c;
  int i = 1;
  // Ends when read returns 0, which happens once the parent has closed its write end of `go`; that
  // close is the stop signal.
  while (::read(go, &c, 1) == 1) {
    // Stamped before the lock is asked for, so the measured latency includes getting the lock and
    // writing.
    shm->t_start = mono_ns();
    {
      // The inner scope releases the lock before t_done is taken. If the lock is not obtained
      // nothing is written, yet the ack still goes out and the parent's wait for an event decides
      // the outcome.
      auto held = lock::acquire_default();
      if (held) (void)store::write_unlocked(record(i++));
    }
    shm->t_done = mono_ns();
    (void)!::write(ack, "k", 1);
  }
  // Leaves without running exit handlers or flushing stdio buffers copied from the parent at the
  // fork.
  _exit(0);
}

// An observed change adds one entry to both vectors, a timed-out one only raises `missed`; the
// vector size plus `missed` equals the number of changes asked for.
struct Latencies {
  std::vector<double> from_start_ms, write_ms;
  int missed = 0;
};

// Asks the writer for one change at a time and times how long the watcher's callback takes to
// report it, counted from the writer's own start stamp.
Latencies measure_watcher(bool use_inotify, int changes, int go, int ack, WriterShm* shm,
                          std::chrono::milliseconds max_spacing) {
  std::mutex mu;
  std::condition_variable cv;
  std::int64_t event_ns = 0;
  int events = 0;
  watch::SessionWatcher watcher(
      watch::kDefaultInterval,
      [&](const std::string& name, const nlohmann::json&) {
        if (name != watch::kSessionChangedEvent) return;
        std::lock_guard g(mu);
        // Taken inside the callback, so the time the measuring thread needs to wake up is not
        // counted.
        event_ns = mono_ns();
        ++events;
        cv.notify_all();
      },
      watch::WatchOptions{.use_inotify = use_inotify});

  // A fixed seed makes the sequence of gaps repeatable from run to run.
  std::mt19937 rng(42);
  Latencies out;
  for (int i = 0; i < changes; ++i) {
    // Random spacing so changes land at any phase of the poll.
    std::this_thread::sleep_for(std::chrono::milliseconds(rng() % (max_spacing.count() + 1)));
    // Counted before the request goes out: an event that fires before the wait below begins still
    // satisfies `events > before`, so it cannot be lost.
    int before;
    {
      std::lock_guard g(mu);
      before = events;
    }
    (void)!::write(go, "g", 1);
    // Blocks until the writer has answered; both of its stamps are set by then.
    char c;
    (void)!::read(ack, &c, 1);
    std::unique_lock lk(mu);
    // Five seconds cover more than two rounds of the 2-second poll, so running out counts as a
    // miss rather than a slow sample.
    if (!cv.wait_for(lk, std::chrono::seconds(5), [&] { return events > before; })) {
      ++out.missed;
      continue;
    }
    out.from_start_ms.push_back(static_cast<double>(event_ns - shm->t_start) / 1e6);
    out.write_ms.push_back(static_cast<double>(shm->t_done - shm->t_start) / 1e6);
  }
  return out;
}

// ---- (b) lock contention ------------------------------------------------

constexpr int kProcs = 8;
// The shared mapping has a fixed size, so samples past this limit are dropped while the counters
// keep counting.
constexpr int kMaxSamples = 200'000;

// Shared by the contenders and the parent. The last_* fields are written under the session lock;
// sample slots are claimed through the atomic counters, so no two processes write the same one.
struct ContentionShm {
  std::atomic<std::int64_t> last_release_ns{0};
  // -1 means nobody has held the lock yet, so the first acquisition is not counted as a hand-off.
  std::atomic<int> last_holder{-1};
  std::atomic<int> start{0};
  std::atomic<std::int64_t> writes[kProcs];
  std::atomic<int> handoffs{0};
  std::atomic<int> waits{0};
  double handoff_ms[kMaxSamples];
  double wait_ms[kMaxSamples];
};

// One contender. `blocking` uses a plain blocking flock on the same file as
// the reference; otherwise the session lock with its 50 ms retries.
void contender(int me, bool blocking, ContentionShm* shm, std::chrono::milliseconds duration,
               const std::filesystem::path& file) {
  while (!shm->start) std::this_thread::sleep_for(std::chrono::microseconds(100));
  const auto end = std::chrono::steady_clock::now() + duration;
  // Checked between rounds only, so a contender may finish a little after its deadline.
  while (std::chrono::steady_clock::now() < end) {
    std::optional<lock::SessionLock> held;
    int fd = -1;
    const auto asked = mono_ns();
    if (blocking) {
      // A flock belongs to the open file description, so opening the file anew in each round gives
      // this contender a lock of its own to compete with.
      fd = ::open(lock_file_path().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
      if (fd < 0 || ::flock(fd, LOCK_EX) != 0) _exit(3);
    } else {
      // The timeout is far longer than the run, so a refusal is treated as a failure: exit code 3,
      // which the parent reports.
      held = lock::acquire_with_timeout(60'000);
      if (!held) _exit(3);
    }
    const auto got = mono_ns();
    // fetch_add returns the old count, which is this sample's slot.
    if (int w = shm->waits.fetch_add(1); w < kMaxSamples) shm->wait_ms[w] = static_cast<double>(got - asked) / 1e6;
    const int prev = shm->last_holder.load();
    // Taking the lock again after oneself is not a hand-off. The lock is held here, so last_holder
    // and last_release_ns both describe the holder just before this one.
    if (prev != me && prev >= 0) {
      int k = shm->handoffs.fetch_add(1);
      if (k < kMaxSamples) shm->handoff_ms[k] = static_cast<double>(got - shm->last_release_ns.load()) / 1e6;
    }
    // Read, compare, write: the next record must not regress the stored one.
    Session next = record(0);
    // One more than the stored expiry: after the clear, the first write stores 2000000000000 and
    // the next reads that and stores 2000000000001. With nothing readable, the value from
    // record(0) stays.
    if (auto cur = store::read_from(file)) next.expires_at = cur->expires_at + 1;
    next.access_token = "p" + std::to_string(me) + "-" + std::to_string(next.expires_at);
    if (!store::write_unlocked(next)) _exit(4);
    shm->writes[me]++;
    shm->last_holder = me;
    // Stamped while still holding the lock; after the unlock another process could already have
    // acquired it and read an old stamp. The hand-off time therefore includes the unlock itself.
    shm->last_release_ns = mono_ns();
    if (blocking) {
      ::flock(fd, LOCK_UN);
      ::close(fd);
    }
    // Releases the session lock before the sleep instead of at the end of the loop body; in
    // blocking mode it is empty and this does nothing.
    held.reset();
    // A little work off the lock, as a real caller would have.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // As in the writer, a normal exit could print the parent's still-buffered output a second time.
  _exit(0);
}

// Holds copies of the samples, in milliseconds, because the shared mapping is gone when the result
// is returned.
struct ContentionResult {
  double writes_per_s = 0;
  std::int64_t min_proc = 0, max_proc = 0;
  std::vector<double> handoff, wait;
};

// Runs kProcs contenders in one of the two lock modes on a cleared store and gathers their shared
// counters once all have exited.
ContentionResult run_contention(bool blocking, std::chrono::milliseconds duration) {
  auto* shm = static_cast<ContentionShm*>(
      ::mmap(nullptr, sizeof(ContentionShm), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  // Constructed before the forks, so the children inherit a ready mapping with last_holder already
  // at -1.
  new (shm) ContentionShm();
  const auto file = session_file_path();
  (void)store::clear();
  std::vector<pid_t> kids;
  for (int i = 0; i < kProcs; ++i) {
    pid_t p = ::fork();
    // contender ends in _exit, so a child never goes on to fork children of its own.
    if (p == 0) contender(i, blocking, shm, duration, file);
    kids.push_back(p);
  }
  const auto t0 = std::chrono::steady_clock::now();
  // Opens the gate the contenders poll, so the ones forked first get no head start.
  shm->start = 1;
  for (pid_t p : kids) {
    int st;
    ::waitpid(p, &st, 0);
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) std::fprintf(stderr, "contender failed (%d)\n", st);
  }
  // Measured after the last child has exited, which includes any overrun past the deadline in the
  // rate.
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  ContentionResult r;
  std::int64_t total = 0;
  r.min_proc = INT64_MAX;
  for (int i = 0; i < kProcs; ++i) {
    total += shm->writes[i];
    r.min_proc = std::min<std::int64_t>(r.min_proc, shm->writes[i]);
    r.max_proc = std::max<std::int64_t>(r.max_proc, shm->writes[i]);
  }
  r.writes_per_s = static_cast<double>(total) / secs;
  // The counter may have run past the array, so only the slots that were filled are copied.
  const int n = std::min(shm->handoffs.load(), kMaxSamples);
  r.handoff.assign(shm->handoff_ms, shm->handoff_ms + n);
  const int w = std::min(shm->waits.load(), kMaxSamples);
  r.wait.assign(shm->wait_ms, shm->wait_ms + w);
  ::munmap(shm, sizeof(ContentionShm));
  return r;
}

}  // namespace

// Sets up a private runtime directory, forks the writer, measures both watcher modes, then both
// lock modes. `--quick` lowers the change counts and durations.
int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
  // mkdtemp replaces the X's in place, so tmpl holds the real directory name afterwards.
  std::string tmpl = (std::filesystem::temp_directory_path() / "pelkor-session-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return 1;
  // Exported before the first fork, so the child processes inherit the same session directory.
  const std::filesystem::path dir = std::filesystem::path(tmpl) / "runtime";
  ::setenv("PELKOR_SESSION_RUNTIME_DIR", dir.c_str(), 1);
  std::filesystem::create_directories(dir);

  // Fork the writer before any thread exists in this process.
  int go[2], ack[2];
  if (::pipe(go) != 0 || ::pipe(ack) != 0) return 1;
  auto* wshm = static_cast<WriterShm*>(
      ::mmap(nullptr, sizeof(WriterShm), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  new (wshm) WriterShm();
  pid_t writer = ::fork();
  // The child must close its copy of go[1]: while it held a write end itself, its read loop would
  // never see end of file.
  if (writer == 0) {
    ::close(go[1]);
    ::close(ack[0]);
    writer_child(go[0], ack[1], wshm);
  }
  ::close(go[0]);
  ::close(ack[1]);

  const int fast_changes = quick ? 50 : 300;
  // Fewer changes than above, because a poll-only round can take seconds for the gap and the wait
  // together.
  const int poll_changes = quick ? 3 : 10;
  std::printf("== (a) change by another process -> \"pelkor-session-changed\"\n");
  auto fast = measure_watcher(true, fast_changes, go[1], ack[0], wshm, std::chrono::milliseconds(20));
  // Gaps of up to 2000 ms spread the writes over a whole poll period; the inotify run gets by with
  // 20 ms.
  auto slow = measure_watcher(false, poll_changes, go[1], ack[0], wshm, std::chrono::milliseconds(2000));
  ::close(go[1]);
  ::waitpid(writer, nullptr, 0);
  const double fast_med = pct(fast.from_start_ms, 50), slow_med = pct(slow.from_start_ms, 50);
  std::printf("  inotify + 2 s poll : n=%zu missed=%d  median %.2f ms  p99 %.2f ms  max %.2f ms\n",
              fast.from_start_ms.size(), fast.missed, fast_med, pct(fast.from_start_ms, 99),
              pct(fast.from_start_ms, 100));
  std::printf("  2 s poll alone     : n=%zu missed=%d  median %.1f ms  p99 %.1f ms\n", slow.from_start_ms.size(),
              slow.missed, slow_med, pct(slow.from_start_ms, 99));
  std::printf("  (latency counted from the start of the writer's locked write; its write itself took median %.2f ms)\n",
              pct(fast.write_ms, 50));
  std::printf("  median speed-up vs poll alone: %.0fx   target median <= 100 ms: %s\n",
              fast_med > 0 ? slow_med / fast_med : 0.0, fast_med <= 100 ? "met" : "NOT met");

  const auto duration = std::chrono::milliseconds(quick ? 1000 : 3000);
  std::printf("\n== (b) %d processes, read-compare-write under the lock, %.0f s each, 1 ms off-lock work\n", kProcs,
              std::chrono::duration<double>(duration).count());
  auto ours = run_contention(false, duration);
  auto ref = run_contention(true, duration);
  auto line = [](const char* name, const ContentionResult& r) {
    std::printf("  %-28s: %6.0f writes/s, per process min %lld max %lld\n", name, r.writes_per_s,
                static_cast<long long>(r.min_proc), static_cast<long long>(r.max_proc));
    std::printf("  %-28s  hand-off to another process (release -> acquire): n=%zu median %.2f ms p99 %.2f ms\n", "",
                r.handoff.size(), pct(r.handoff, 50), pct(r.handoff, 99));
    std::printf("  %-28s  wait to acquire: median %.2f ms p99 %.2f ms max %.2f ms\n", "", pct(r.wait, 50),
                pct(r.wait, 99), pct(r.wait, 100));
  };
  line("session lock (50 ms retry)", ours);
  line("reference: blocking flock", ref);
  // Throughput above 1 favours the session lock; for the other two ratios, above 1 means it is
  // slower than the blocking one.
  std::printf("  ratios session/blocking: throughput %.2f, hand-off median %.1fx, wait p99 %.1fx\n",
              ref.writes_per_s > 0 ? ours.writes_per_s / ref.writes_per_s : 0.0,
              pct(ref.handoff, 50) > 0 ? pct(ours.handoff, 50) / pct(ref.handoff, 50) : 0.0,
              pct(ref.wait, 99) > 0 ? pct(ours.wait, 99) / pct(ref.wait, 99) : 0.0);
  std::printf("  (each write is fsynced, file and directory: the disk sets the throughput ceiling)\n");

  std::error_code ec;
  // The error_code overload keeps a failed clean-up from throwing and losing the finished run's
  // exit status.
  std::filesystem::remove_all(tmpl, ec);
  return 0;
}
