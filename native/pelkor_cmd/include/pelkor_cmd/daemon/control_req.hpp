#pragma once
// The control request body and its decoder. Pure: no sockets, no state.
// Kept free of <expected> so the fuzzing build (clang) can compile it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace pelkor_cmd::daemon {

using Json = nlohmann::json;

// Largest request body accepted (2 MiB).
inline constexpr std::uint64_t kMaxBodyBytes = 2'097'152;

struct ControlReq {
  std::string token;
  std::string kind;
  std::string target;
  Json args;  // null when absent
  std::string method;
  std::string path;
  Json body;  // null when absent: no body for a platform call
};

enum class DecodeErrorKind {
  Syntax,  // not JSON at all: 400
  Data,    // JSON, but not a control request: 422
};

struct DecodeError {
  DecodeErrorKind kind;
  std::string detail;
};

// Unknown members are ignored; a member given twice is refused.
std::variant<ControlReq, DecodeError> decode_control_req(std::string_view body);

// "application/json", "application/<x>+json", parameters allowed, case-insensitive.
bool is_json_content_type(std::string_view value);

// Equal length and identical bytes, in time independent of where they differ.
bool token_equals(std::string_view a, std::string_view b);

}  // namespace pelkor_cmd::daemon
