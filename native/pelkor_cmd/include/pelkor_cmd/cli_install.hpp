#pragma once
// Installs the pelkor command-line tool into ~/.local/bin, replacing an older
// copy atomically and only when the content differs. Silent by design.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelkor_cmd::cli_install {

// "pelkor-<arch>-<os>" of the build target, plus the executable suffix.
std::string platform_tool_name();

// <home>/.local/bin/pelkor
std::filesystem::path target_path(const std::filesystem::path& home);

// Resource directory's "pelkor" (when known), then
// <project_dir>/binaries/<platform tool name>.
std::vector<std::filesystem::path> candidates(const std::optional<std::filesystem::path>& resource_dir,
                                              const std::filesystem::path& project_dir);

// True when the target ends up holding the first readable candidate's bytes.
// Once a candidate was read, later ones are not tried.
bool copy_first_existing(const std::vector<std::filesystem::path>& candidates, const std::filesystem::path& target);

// Temporary file in the target's directory (exclusive create, 0755, flushed),
// then rename over the target. On failure the temporary file is removed.
std::expected<void, std::string> atomic_replace(std::string_view bytes, const std::filesystem::path& target);

// The counter value the next atomic_replace attempt will use.
std::uint64_t peek_next_counter();

// ".pelkor-cli-install-<pid>-<n>.tmp"
std::string temp_name(std::uint64_t n);

// Target path when installed (or already identical), nothing otherwise.
std::optional<std::filesystem::path> install_pelkor_cli(const std::optional<std::filesystem::path>& resource_dir,
                                                        const std::filesystem::path& project_dir);

}  // namespace pelkor_cmd::cli_install
