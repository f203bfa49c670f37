#pragma once
// Asking the person at the terminal: lines with echo, the password without.

#include <expected>
#include <string>

namespace pelkor_cli::prompt {

// The controlling terminal, opened for reading and writing; the error says
// why there is none (no terminal: the caller asks for the flags instead).
class Terminal {
 public:
  static std::expected<Terminal, std::string> open();
  Terminal(Terminal&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  Terminal& operator=(Terminal&&) = delete;
  ~Terminal();

  // Shows `label` and reads one line (without its line break). With echo off
  // the typed characters are not shown, and the terminal's echo comes back
  // even when the read is interrupted by a signal.
  std::expected<std::string, std::string> ask(const std::string& label, bool echo);

 private:
  explicit Terminal(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// All of standard input, less one trailing line break ("\n" or "\r\n").
std::expected<std::string, std::string> read_stdin_secret();

}  // namespace pelkor_cli::prompt
