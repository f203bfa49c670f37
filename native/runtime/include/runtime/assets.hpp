#pragma once
// Compiled-in web assets: every file of the web build, Brotli-compressed at
// build time (see native/tools/embed_assets) and decompressed when served.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

struct EmbeddedAsset {
  std::string_view path;  // relative, no leading '/', e.g. "assets/index-abc.js"
  std::string_view mime;
  const std::uint8_t* data;  // Brotli stream
  std::size_t size;
  std::size_t original_size;
};

class AssetTable {
 public:
  AssetTable() = default;
  explicit AssetTable(std::span<const EmbeddedAsset> assets);

  const EmbeddedAsset* find(std::string_view path) const;
  std::size_t size() const { return assets_.size(); }

  // The serving rule: strip one leading '/', empty means "index.html"; try the
  // path, then path + ".html", then path + "/index.html", then "index.html".
  // Returns nullptr only when even "index.html" is missing.
  const EmbeddedAsset* resolve(std::string_view request_path, bool* fell_back = nullptr) const;

 private:
  std::vector<const EmbeddedAsset*> assets_;  // sorted by path
};

std::expected<std::string, std::string> decompress(const EmbeddedAsset& asset);

// Guess a MIME type from the file name, used by the generator.
std::string_view mime_for(std::string_view path);

}  // namespace runtime
