#pragma once
// Per-user locations shared with the command-line tool.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace pelkor_cmd::paths {

// "$HOME" when set and non-empty, else the password database's entry.
std::optional<std::filesystem::path> home_dir();

// Text used when the home directory cannot be determined.
inline constexpr const char* kHomeUnavailable = "OS user home directory is unavailable";

// ~/.pelkor
std::expected<std::filesystem::path, std::string> pelkor_dir();

// ~/.pelkor/runtime: where the control server announces itself. Fixed; it does
// not follow the session directory override.
std::expected<std::filesystem::path, std::string> runtime_dir();

}  // namespace pelkor_cmd::paths
