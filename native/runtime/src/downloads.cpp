/*
 * Turns the name suggested for a download into a plain file name, picks the target directory and
 * creates an empty file there to hold the name. The name is cleaned first, then reserve tries it
 * as it is and after that with rising numbers until one is free. Failures come back as text, not
 * as exceptions from the file calls.
 */
#include "runtime/downloads.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace runtime::downloads {

namespace {

// Numbering adds at most 7 bytes, as in " (9999)", so a numbered name stays within 207.
constexpr std::size_t kMaxNameBytes = 200;
constexpr int kMaxNumbered = 9999;

// The byte length of s cut to at most max bytes without splitting a UTF-8 sequence.
std::size_t utf8_cut(std::string_view s, std::size_t max) {
  if (s.size() <= max) return s.size();
  std::size_t cut = max;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

}  // namespace

std::string safe_file_name(std::string_view suggested) {
  auto slash = suggested.find_last_of("/\\");
  if (slash != std::string_view::npos) suggested = suggested.substr(slash + 1);
  std::string out;
  for (char c : suggested) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) continue;
    out += c;
  }
  // Leading dots go as well, so ".profile" is saved as the visible "profile".
  auto first = out.find_first_not_of(". ");
  out = first == std::string::npos ? std::string() : out.substr(first);
  while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
  out.resize(utf8_cut(out, kMaxNameBytes));
  return out.empty() ? std::string("download") : out;
}

std::string numbered_name(std::string_view name, int n) {
  auto dot = name.rfind('.');
  std::string suffix = " (" + std::to_string(n) + ")";
  // "a.tar.gz" becomes "a.tar (1).gz"; a lone leading dot does not count as an extension.
  if (dot == std::string_view::npos || dot == 0) return std::string(name) + suffix;
  return std::string(name.substr(0, dot)) + suffix + std::string(name.substr(dot));
}

std::filesystem::path download_dir(const std::optional<std::string>& xdg_download_dir, const std::string& home) {
  // A download directory equal to home is how XDG marks it as disabled.
  if (xdg_download_dir && !xdg_download_dir->empty() && *xdg_download_dir != home) return *xdg_download_dir;
  return std::filesystem::path(home) / "Downloads";
}

std::expected<std::filesystem::path, std::string> reserve(const std::filesystem::path& dir, std::string_view name) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return std::unexpected("创建下载目录失败: " + ec.message());
  for (int n = 0; n <= kMaxNumbered; ++n) {
    auto path = dir / (n == 0 ? std::string(name) : numbered_name(name, n));
    // O_EXCL makes the check and the creation one step, so two downloads cannot get the same name.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) return std::unexpected("创建下载文件失败: " + std::string(std::strerror(errno)));
  }
  return std::unexpected(std::string("创建下载文件失败: 同名文件过多"));
}

}  // namespace runtime::downloads
