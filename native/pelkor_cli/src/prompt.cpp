/*
 * Prompts on the controlling terminal through /dev/tty, which works even when standard input or
 * output is redirected, and separately reads a secret from standard input. For a hidden answer,
 * ask saves the terminal mode in globals, installs signal handlers, turns echo off, and undoes
 * these steps after the read. The globals hold a single saved mode, so hidden prompts must not
 * overlap.
 */
#include "prompt.hpp"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace pelkor_cli::prompt {

namespace {

// The terminal settings to put back if a signal ends the process while echo
// is off; written before the handlers are installed, read only by them.
int g_restore_fd = -1;
termios g_restore_mode{};
// Set after the descriptor and mode are filled in, so a handler never applies a half-written
// record.
std::atomic<bool> g_restore_armed{false};

// The signal is blocked while its handler runs, so the raised one takes its default effect once
// the handler returns.
extern "C" void restore_and_reraise(int sig) {
  if (g_restore_armed.load()) ::tcsetattr(g_restore_fd, TCSAFLUSH, &g_restore_mode);
  std::signal(sig, SIG_DFL);
  ::raise(sig);
}

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

bool write_all(int fd, std::string_view text) {
  // A write may take only part of the text; the rest goes out on the next pass.
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::expected<Terminal, std::string> Terminal::open() {
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(std::string("没有可用的终端: ") + std::strerror(errno));
  return Terminal(fd);
}

Terminal::~Terminal() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<std::string, std::string> Terminal::ask(const std::string& label, bool echo) {
  if (!write_all(fd_, label)) return std::unexpected(std::string("写终端失败: ") + std::strerror(errno));

  termios saved{};
  bool quiet = false;
  struct sigaction old_actions[std::size(kSignals)];
  if (!echo) {
    if (::tcgetattr(fd_, &saved) != 0) return std::unexpected(std::string("读终端设置失败: ") + std::strerror(errno));
    g_restore_fd = fd_;
    g_restore_mode = saved;
    g_restore_armed = true;
    struct sigaction sa {};
    sa.sa_handler = restore_and_reraise;
    sigemptyset(&sa.sa_mask);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &sa, &old_actions[i]);
    termios silent = saved;
    silent.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHOE | ECHOK | ECHONL));
    // Line mode stays on so that the terminal still handles backspace.
    silent.c_lflag |= ICANON;
    // TCSAFLUSH also drops unread typing, so keys pressed before echo went off do not enter the
    // answer.
    if (::tcsetattr(fd_, TCSAFLUSH, &silent) != 0) {
      g_restore_armed = false;
      for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &old_actions[i], nullptr);
      return std::unexpected(std::string("关闭终端回显失败: ") + std::strerror(errno));
    }
    quiet = true;
  }

  std::string line;
  std::string error;
  for (;;) {
    char c = 0;
    ssize_t n = ::read(fd_, &c, 1);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = std::string("读终端失败: ") + std::strerror(errno);
      break;
    }
    // End of input after some characters still counts as an answer; before any, it is an error.
    if (n == 0) {
      if (line.empty()) error = "输入已结束";
      break;
    }
    if (c == '\n') break;
    line.push_back(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();

  if (quiet) {
    ::tcsetattr(fd_, TCSAFLUSH, &saved);
    g_restore_armed = false;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &old_actions[i], nullptr);
    // The user's Enter was not echoed either.
    write_all(fd_, "\n");
  }
  if (!error.empty()) return std::unexpected(error);
  return line;
}

std::expected<std::string, std::string> read_stdin_secret() {
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(std::string("读标准输入失败: ") + std::strerror(errno));
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    // The limit includes the line break: 65536 bytes pass, 65537 do not.
    if (out.size() > 64 * 1024) return std::unexpected(std::string("标准输入过长"));
  }
  // Removes one break only: "pw\r\n" gives "pw", while "pw\n\n" keeps a newline.
  if (out.ends_with('\n')) {
    out.pop_back();
    if (out.ends_with('\r')) out.pop_back();
  }
  return out;
}

}  // namespace pelkor_cli::prompt
