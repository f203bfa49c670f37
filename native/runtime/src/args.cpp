/*
 * Reads typed arguments for a command out of its JSON args. The readers look their key up through
 * one shared helper, check the JSON type, and return either the C++ value or an error text that
 * names the argument and the command. An absent key and an explicit null count as the same thing:
 * the required readers turn it into an error, the optional ones into an empty optional. Text is
 * not parsed into numbers, so "5" is refused where a number is wanted.
 */
#include <limits>

#include "runtime/command.hpp"

namespace runtime::args {
namespace {

std::string missing(const std::string& command, const char* key) {
  return "invalid args `" + std::string(key) + "` for command `" + command + "`: command " + command +
         " missing required key " + key;
}

// Only the JSON type name of got goes into the text, not its value. An integer that is merely out
// of range therefore reads as "invalid type: number, expected i64".
std::string invalid(const std::string& command, const char* key, const char* expected, const Json& got) {
  return "invalid args `" + std::string(key) + "` for command `" + command +
         "`: invalid type: " + std::string(got.type_name()) + ", expected " + expected;
}

// Null stands for three cases: args is not an object, the key is absent, or its value is null.
// Otherwise the pointer leads into args, so it is good only while args lives unchanged.
const Json* member(const Json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return nullptr;
  return &*it;
}

}  // namespace

std::expected<std::string, std::string> required_string(const std::string& command, const Json& args, const char* key) {
  const Json* v = member(args, key);
  if (!v) return std::unexpected(missing(command, key));
  if (!v->is_string()) return std::unexpected(invalid(command, key, "a string", *v));
  return v->get<std::string>();
}

// Callers have two layers to test: an error means a value of the wrong type, while an absent one
// succeeds with an empty optional.
std::expected<std::optional<std::string>, std::string> optional_string(const std::string& command, const Json& args,
                                                                       const char* key) {
  const Json* v = member(args, key);
  if (!v) return std::optional<std::string>{};
  if (!v->is_string()) return std::unexpected(invalid(command, key, "a string", *v));
  return std::optional<std::string>{v->get<std::string>()};
}

std::expected<std::optional<bool>, std::string> optional_bool(const std::string& command, const Json& args,
                                                              const char* key) {
  const Json* v = member(args, key);
  if (!v) return std::optional<bool>{};
  if (!v->is_boolean()) return std::unexpected(invalid(command, key, "a boolean", *v));
  return std::optional<bool>{v->get<bool>()};
}

std::expected<std::int64_t, std::string> required_i64(const std::string& command, const Json& args, const char* key) {
  const Json* v = member(args, key);
  if (!v) return std::unexpected(missing(command, key));
  if (v->is_number_integer()) {
    // is_number_integer also holds for unsigned values, and those above the signed maximum would
    // wrap on conversion: 9223372036854775808 would come out negative. They are refused before the
    // get below.
    if (v->is_number_unsigned() &&
        v->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::unexpected(invalid(command, key, "i64", *v));
    }
    return v->get<std::int64_t>();
  }
  // Floats end up here too, even whole ones: 1.0 is refused, 1 is accepted.
  return std::unexpected(invalid(command, key, "i64", *v));
}

std::expected<std::vector<std::string>, std::string> required_string_array(const std::string& command, const Json& args,
                                                                           const char* key) {
  const Json* v = member(args, key);
  if (!v) return std::unexpected(missing(command, key));
  if (!v->is_array()) return std::unexpected(invalid(command, key, "a sequence", *v));
  std::vector<std::string> out;
  out.reserve(v->size());
  for (const auto& item : *v) {
    // One wrong item fails the whole array, and the error names that item's type, not the array's.
    // An empty array is valid and gives an empty vector.
    if (!item.is_string()) return std::unexpected(invalid(command, key, "a sequence of strings", item));
    out.push_back(item.get<std::string>());
  }
  return out;
}

std::expected<double, std::string> required_f64(const std::string& command, const Json& args, const char* key) {
  const Json* v = member(args, key);
  if (!v) return std::unexpected(missing(command, key));
  // Integers pass as well, so 2 gives 2.0; beyond 2^53 they may be rounded.
  if (!v->is_number()) return std::unexpected(invalid(command, key, "f64", *v));
  return v->get<double>();
}

std::expected<std::uint32_t, std::string> required_u32(const std::string& command, const Json& args, const char* key) {
  const Json* v = member(args, key);
  if (!v) return std::unexpected(missing(command, key));
  // Unsigned values are compared as unsigned, so a huge one cannot wrap into range; signed ones
  // need the extra test against zero. 4294967295 fits, 4294967296 and -1 do not.
  const bool fits = v->is_number_unsigned() ? v->get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()
                                            : v->is_number_integer() && v->get<std::int64_t>() >= 0 &&
                                                  v->get<std::int64_t>() <= std::numeric_limits<std::uint32_t>::max();
  if (!fits) return std::unexpected(invalid(command, key, "u32", *v));
  return static_cast<std::uint32_t>(v->get<std::int64_t>());
}

std::expected<std::vector<std::uint8_t>, std::string> required_bytes(const std::string& command, const Json& args,
                                                                     const char* key) {
  const Json* v = member(args, key);
  if (!v) return std::unexpected(missing(command, key));
  if (!v->is_array()) return std::unexpected(invalid(command, key, "a sequence", *v));
  std::vector<std::uint8_t> out;
  out.reserve(v->size());
  for (const auto& item : *v) {
    // An unsigned item too large for int64 wraps to a negative number, which the first comparison
    // catches: 18446744073709551615 reads as -1 and is refused.
    if (!item.is_number_integer() || item.get<std::int64_t>() < 0 || item.get<std::int64_t>() > 255)
      return std::unexpected(invalid(command, key, "a sequence of u8", item));
    out.push_back(static_cast<std::uint8_t>(item.get<std::int64_t>()));
  }
  return out;
}

std::expected<std::optional<Json>, std::string> optional_object(const std::string& command, const Json& args,
                                                                const char* key) {
  const Json* v = member(args, key);
  if (!v) return std::optional<Json>{};
  if (!v->is_object()) return std::unexpected(invalid(command, key, "an object", *v));
  return std::optional<Json>{*v};
}

}  // namespace runtime::args
