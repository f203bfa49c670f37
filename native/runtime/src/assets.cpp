/*
 * Looks up files compiled into the program, unpacks them and names their MIME type. The table is a
 * sorted list of pointers, so lookups are binary searches, and a request path is tried in several
 * spellings before the start page is served instead. Unpacking and MIME lookup do not depend on
 * the table.
 */
#include "runtime/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>

namespace runtime {

// Stores pointers into the span, not copies, so the assets must outlive the table. The sort is by
// path, the same order the search in find relies on.
AssetTable::AssetTable(std::span<const EmbeddedAsset> assets) {
  assets_.reserve(assets.size());
  for (const auto& a : assets) assets_.push_back(&a);
  std::sort(assets_.begin(), assets_.end(), [](auto* a, auto* b) { return a->path < b->path; });
}

const EmbeddedAsset* AssetTable::find(std::string_view path) const {
  auto it = std::lower_bound(assets_.begin(), assets_.end(), path,
                             [](const EmbeddedAsset* a, std::string_view p) { return a->path < p; });
  if (it != assets_.end() && (*it)->path == path) return *it;
  return nullptr;
}

// For "/docs" the tries are "docs", "docs.html" and "docs/index.html", in that order. After that
// index.html is returned with fell_back set, and the result is null if even that is absent.
// fell_back itself may be null.
const EmbeddedAsset* AssetTable::resolve(std::string_view request_path, bool* fell_back) const {
  if (fell_back) *fell_back = false;
  std::string_view path = request_path;
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) path = "index.html";
  if (auto* a = find(path)) return a;
  std::string candidate(path);
  candidate += ".html";
  if (auto* a = find(candidate)) return a;
  candidate.assign(path);
  candidate += "/index.html";
  if (auto* a = find(candidate)) return a;
  if (fell_back) *fell_back = true;
  return find("index.html");
}

std::expected<std::string, std::string> decompress(const EmbeddedAsset& asset) {
  std::string out(asset.original_size, '\0');
  size_t decoded = out.size();
  // decoded goes in as the buffer's capacity and comes back as the bytes written, so a stream
  // shorter than original_size is caught as well.
  auto rc = BrotliDecoderDecompress(asset.size, asset.data, &decoded, reinterpret_cast<uint8_t*>(out.data()));
  if (rc != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.original_size) {
    return std::unexpected("corrupt compiled-in asset: " + std::string(asset.path));
  }
  return out;
}

std::string_view mime_for(std::string_view path) {
  struct Entry {
    std::string_view ext, mime;
  };
  static constexpr Entry table[] = {
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain"},
      {".map", "application/json"},
      {".wasm", "application/wasm"},
      {".webmanifest", "application/manifest+json"},
  };
  for (const auto& e : table) {
    // The comparison is case-sensitive and includes the dot, so "a.mjs" does not match ".js".
    if (path.size() >= e.ext.size() && path.substr(path.size() - e.ext.size()) == e.ext) return e.mime;
  }
  return "application/octet-stream";
}

}  // namespace runtime
