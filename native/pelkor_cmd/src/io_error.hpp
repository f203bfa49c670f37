#pragma once
// "<path>: <system message> (os error N)" — the path makes a failure findable.

#include <cstring>
#include <filesystem>
#include <string>

namespace pelkor_cmd::detail {

inline std::string io_error(const std::filesystem::path& path, int err) {
  return path.string() + ": " + std::strerror(err) + " (os error " + std::to_string(err) + ")";
}

}  // namespace pelkor_cmd::detail
