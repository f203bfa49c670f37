#pragma once
// Where a file the page downloads is saved: the user's download directory
// under a name taken from the page's suggestion, made safe and made unique
// by reserving it with an exclusive create, so no existing file is ever
// replaced.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace runtime::downloads {

/**
 * The last path element of a suggested name without control characters or
 * leading dots and spaces, at most 200 bytes (cut on a UTF-8 boundary);
 * "download" when nothing is left.
 */
std::string safe_file_name(std::string_view suggested);

/** "name.csv" → "name (n).csv"; a name without an extension gets the suffix at its end. */
std::string numbered_name(std::string_view name, int n);

/**
 * The download directory: the XDG one when configured, else "Downloads"
 * under the home directory.
 */
std::filesystem::path download_dir(const std::optional<std::string>& xdg_download_dir, const std::string& home);

/**
 * Creates the directory when missing and an empty file under the first free
 * name (the name itself, then "name (1).ext", …), and returns its path. The
 * caller writes the download over that file, which only it can have made.
 */
std::expected<std::filesystem::path, std::string> reserve(const std::filesystem::path& dir, std::string_view name);

}  // namespace runtime::downloads
