#include "pelkor_cmd/json_read.hpp"

namespace pelkor_cmd::json_read {

namespace {

struct TooDeep {};

// nlohmann prefixes its messages with "[json.exception.parse_error.N] ".
std::string strip_exception_tag(std::string text) {
  if (!text.empty() && text.front() == '[') {
    if (auto end = text.find("] "); end != std::string::npos) text.erase(0, end + 2);
  }
  return text;
}

}  // namespace

Parsed parse(std::string_view text) {
  Parsed out;
  std::set<std::string> seen;
  auto callback = [&](int depth, Json::parse_event_t event, Json& parsed) -> bool {
    switch (event) {
      case Json::parse_event_t::object_start:
      case Json::parse_event_t::array_start:
        if (depth + 1 > kMaxDepth) throw TooDeep{};
        break;
      case Json::parse_event_t::key:
        if (depth == 1) {
          const auto& key = parsed.get_ref<const std::string&>();
          if (!seen.insert(key).second) out.repeated_top_level.insert(key);
        }
        break;
      default:
        break;
    }
    return true;
  };
  try {
    out.value = Json::parse(text.begin(), text.end(), callback, /*allow_exceptions=*/true);
  } catch (const TooDeep&) {
    out.value.reset();
    out.error = "recursion limit exceeded (more than " + std::to_string(kMaxDepth) + " nested levels)";
  } catch (const Json::exception& e) {
    out.value.reset();
    out.error = strip_exception_tag(e.what());
  }
  if (!out.value) out.repeated_top_level.clear();
  return out;
}

std::string kind_name(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "boolean";
    case Json::value_t::string:
      return "string";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer";
    case Json::value_t::number_float:
      return "floating point";
    case Json::value_t::object:
      return "map";
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::binary:
      return "bytes";
    case Json::value_t::discarded:
      return "discarded";
  }
  return "value";
}

}  // namespace pelkor_cmd::json_read
