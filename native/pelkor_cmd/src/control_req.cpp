/*
 * Decodes the JSON body of a control request into a ControlReq and offers two checks for its
 * surroundings, on the content type and the token. Decoding stops at the first problem: syntax,
 * then a non-object root, then repeated members, then missing or mistyped ones.
 */
#include "pelkor_cmd/daemon/control_req.hpp"

#include <array>
#include <cctype>

#include "pelkor_cmd/json_read.hpp"

namespace pelkor_cmd::daemon {

namespace {

DecodeError data_error(std::string detail) { return DecodeError{DecodeErrorKind::Data, std::move(detail)}; }

// Declaration order of the members; checks and messages follow it.
constexpr std::array<const char*, 7> kMembers = {"token", "kind", "target", "args", "method", "path", "body"};

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::variant<ControlReq, DecodeError> decode_control_req(std::string_view body) {
  auto parsed = json_read::parse(body);
  if (!parsed.value) return DecodeError{DecodeErrorKind::Syntax, parsed.error};
  Json& doc = *parsed.value;
  if (!doc.is_object()) {
    return data_error("invalid type: " + json_read::kind_name(doc) + ", expected struct ControlReq");
  }
  // Looked up in declaration order, since the set is sorted: with both "args" and "token"
  // repeated, the message names `token`.
  for (const char* name : kMembers) {
    if (parsed.repeated_top_level.count(name) != 0) return data_error(std::string("duplicate field `") + name + "`");
  }
  // A repeat of a member we do not read is still a malformed request.
  if (!parsed.repeated_top_level.empty()) {
    return data_error("duplicate field `" + *parsed.repeated_top_level.begin() + "`");
  }

  ControlReq req;
  // Moves one string member into the request. An absent optional member keeps its default, but a
  // present null is a type error.
  auto text = [&](const char* name, std::string& into, bool required) -> std::optional<DecodeError> {
    auto it = doc.find(name);
    if (it == doc.end()) {
      if (required) return data_error(std::string("missing field `") + name + "`");
      return std::nullopt;
    }
    if (!it->is_string()) {
      return data_error("invalid type: " + json_read::kind_name(*it) + ", expected a string at `" + name + "`");
    }
    // Moving out of the document is fine, as it is local and each member is read once.
    into = std::move(it->get_ref<std::string&>());
    return std::nullopt;
  };
  // Takes a value of whatever type; if absent, the field keeps its default.
  auto any = [&](const char* name, Json& into) {
    if (auto it = doc.find(name); it != doc.end()) into = std::move(*it);
  };
  if (auto e = text("token", req.token, true)) return *e;
  if (auto e = text("kind", req.kind, true)) return *e;
  if (auto e = text("target", req.target, false)) return *e;
  any("args", req.args);
  if (auto e = text("method", req.method, false)) return *e;
  if (auto e = text("path", req.path, false)) return *e;
  any("body", req.body);
  return req;
}

bool is_json_content_type(std::string_view value) {
  // Parameters after the semicolon are ignored: "Application/Problem+JSON; charset=utf-8" is
  // reduced to application and problem+json, and accepted.
  auto essence = trim(value.substr(0, value.find(';')));
  auto slash = essence.find('/');
  if (slash == std::string_view::npos) return false;
  auto type = lower(trim(essence.substr(0, slash)));
  auto subtype = lower(trim(essence.substr(slash + 1)));
  if (type != "application") return false;
  if (subtype == "json") return true;
  // More than five characters, so a bare "+json" with nothing before it is refused.
  return subtype.size() > 5 && subtype.ends_with("+json");
}

// Collects the differences of all bytes instead of stopping at the first, so the time taken does
// not tell how much of a guess matched. Unequal lengths return at once.
bool token_equals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  volatile unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    diff = diff | static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return diff == 0;
}

}  // namespace pelkor_cmd::daemon
