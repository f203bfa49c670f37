/*
 * Parses JSON text into a document with a limit on nesting, and also reports which top-level names
 * occur more than once, which the finished document could no longer show. Failures come back as
 * text, not as exceptions.
 */
#include "pelkor_cmd/json_read.hpp"

namespace pelkor_cmd::json_read {

namespace {

// Not derived from the library's exception type, so parse can tell it from a syntax error.
struct TooDeep {};

// nlohmann prefixes its messages with "[json.exception.parse_error.N] ".
std::string strip_exception_tag(std::string text) {
  if (!text.empty() && text.front() == '[') {
    if (auto end = text.find("] "); end != std::string::npos) text.erase(0, end + 2);
  }
  return text;
}

// The plain DOM reader (far cheaper than the one with a per-event callback),
// plus the depth bound and the top-level member names.
class BoundedReader : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  // Keeps a reference to the caller's set, which must outlive the reader.
  BoundedReader(Json& root, std::set<std::string>& repeated) : json_sax_dom_parser(root), repeated_(repeated) {}
  bool start_object(std::size_t len) {
    enter();
    return json_sax_dom_parser::start_object(len);
  }
  bool start_array(std::size_t len) {
    enter();
    return json_sax_dom_parser::start_array(len);
  }
  bool end_object() {
    --depth_;
    return json_sax_dom_parser::end_object();
  }
  bool end_array() {
    --depth_;
    return json_sax_dom_parser::end_array();
  }
  bool key(std::string& name) {
    // Depth 1 is inside the root object: {"a":{"a":1},"a":2} reports "a" for its second top-level
    // use, not for the nested one.
    if (depth_ == 1 && !seen_.insert(name).second) repeated_.insert(name);
    return json_sax_dom_parser::key(name);
  }

 private:
  void enter() {
    // Checked before the level is opened: exactly kMaxDepth levels pass, one more stops the parse.
    if (depth_ + 1 > kMaxDepth) throw TooDeep{};
    ++depth_;
  }
  std::set<std::string>& repeated_;
  std::set<std::string> seen_;
  int depth_ = 0;
};

}  // namespace

Parsed parse(std::string_view text) {
  Parsed out;
  try {
    Json value;
    BoundedReader reader(value, out.repeated_top_level);
    if (Json::sax_parse(text.begin(), text.end(), &reader)) out.value = std::move(value);
  } catch (const TooDeep&) {
    out.value.reset();
    out.error = "recursion limit exceeded (more than " + std::to_string(kMaxDepth) + " nested levels)";
  } catch (const Json::exception& e) {
    out.value.reset();
    out.error = strip_exception_tag(e.what());
  }
  // Names gathered before a failure are dropped, so repeats are reported only along with a value.
  if (!out.value) out.repeated_top_level.clear();
  return out;
}

// Type names for error messages; signed and unsigned numbers both read "integer".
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
