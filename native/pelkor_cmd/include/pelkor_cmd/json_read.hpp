#pragma once
// Strict JSON reading for untrusted input: one document, nothing after it,
// nesting bounded so that neither the reader nor a later dump can exhaust the
// stack. Kept free of <expected> so the fuzzing build (clang) can compile it.

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pelkor_cmd::json_read {

using Json = nlohmann::json;

// Deepest nesting of arrays and objects accepted.
inline constexpr int kMaxDepth = 128;

struct Parsed {
  std::optional<Json> value;  // set on success
  std::string error;          // reader's detail on failure
  // Top-level object members that appeared more than once (first repeat each).
  std::set<std::string> repeated_top_level;
};

Parsed parse(std::string_view text);

// Short name of a JSON value's kind for messages ("string", "integer", ...).
std::string kind_name(const Json& v);

}  // namespace pelkor_cmd::json_read
