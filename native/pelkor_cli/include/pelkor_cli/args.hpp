#pragma once
// Command line of the `pelkor` tool: what the user asked for, decoded without
// touching files, the network or the terminal.

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pelkor_cli {

// Stable exit codes; scripts rely on them.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitSignedOut = 4;

enum class Command { Help, Version, Login, Logout, Status, Token, Api, ConsoleEmit, ConsolePanel };

struct Invocation {
  Command command = Command::Help;
  bool json = false;
  std::optional<std::string> api_base;
  // Help: "" for the overview, else a command path ("login", "console emit").
  std::string help_topic;

  // login
  std::optional<std::string> company;
  std::optional<std::string> user;
  bool password_stdin = false;

  // api
  std::string method;
  std::string path;
  // Inline JSON already checked; "@file" is read when the command runs.
  std::optional<nlohmann::json> data;
  std::optional<std::string> data_file;

  // console emit / console panel
  std::string event;
  nlohmann::json payload;  // null when not given
  std::string panel;

  bool operator==(const Invocation&) const = default;
};

struct UsageError {
  std::string message;
  std::string topic;  // the command whose help to point at ("" for the overview)
  bool operator==(const UsageError&) const = default;
};

// argv without the program name.
std::expected<Invocation, UsageError> parse_args(std::span<const std::string> args);

// Help text of a topic (the overview for ""), or none for an unknown one.
std::optional<std::string> help_text(std::string_view topic);

}  // namespace pelkor_cli
