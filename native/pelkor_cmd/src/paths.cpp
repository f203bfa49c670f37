/*
 * Builds the per-user paths, each from the one before: the home directory, `.pelkor` under it,
 * then `runtime` under that; a missing home comes back as an error value, and no directory is
 * created here.
 */
#include "pelkor_cmd/paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace pelkor_cmd::paths {

std::optional<std::filesystem::path> home_dir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::filesystem::path(home);
  }
  long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf may give -1 for no fixed limit, hence the fallback size.
  std::vector<char> buf(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
  passwd pw{};
  passwd* out = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &out) == 0 && out != nullptr && out->pw_dir != nullptr &&
      *out->pw_dir != '\0') {
    return std::filesystem::path(out->pw_dir);
  }
  return std::nullopt;
}

std::expected<std::filesystem::path, std::string> pelkor_dir() {
  auto home = home_dir();
  if (!home) return std::unexpected(std::string(kHomeUnavailable));
  return *home / ".pelkor";
}

std::expected<std::filesystem::path, std::string> runtime_dir() {
  auto dir = pelkor_dir();
  if (!dir) return dir;
  return *dir / "runtime";
}

}  // namespace pelkor_cmd::paths
