#pragma once
// Commands called from the page through the bridge, and the helpers that
// decode their arguments. A handler returns std::nullopt to decline a name
// (the bridge then answers "Command X not found"). Handlers run on a worker
// thread, never on the event loop, so a command may block (a lock wait).

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/app_handle.hpp"

namespace runtime {

// Success: any JSON value (null for "nothing"). Failure: the bare text the
// page receives as the rejection reason. The value is ordered so that a reply
// with a fixed key order reaches the page in that order; a Json value converts
// with its keys sorted, as before.
using CommandResult = std::expected<OrderedJson, std::string>;

using CommandHandler =
    std::function<std::optional<CommandResult>(const std::string& command, const Json& args, const AppHandle& app)>;

namespace args {

// Each decoder names the command and the key in its error text.
// Required: missing or null fails. Optional: missing or null gives nullopt.
std::expected<std::string, std::string> required_string(const std::string& command, const Json& args, const char* key);
std::expected<std::optional<std::string>, std::string> optional_string(const std::string& command, const Json& args,
                                                                       const char* key);
std::expected<std::optional<bool>, std::string> optional_bool(const std::string& command, const Json& args,
                                                              const char* key);
std::expected<std::int64_t, std::string> required_i64(const std::string& command, const Json& args, const char* key);
std::expected<std::vector<std::string>, std::string> required_string_array(const std::string& command, const Json& args,
                                                                           const char* key);
std::expected<double, std::string> required_f64(const std::string& command, const Json& args, const char* key);
std::expected<std::uint32_t, std::string> required_u32(const std::string& command, const Json& args, const char* key);
// An array of numbers 0 to 255.
std::expected<std::vector<std::uint8_t>, std::string> required_bytes(const std::string& command, const Json& args,
                                                                     const char* key);
// Returns the raw member when present and not null.
std::expected<std::optional<Json>, std::string> optional_object(const std::string& command, const Json& args,
                                                                const char* key);

}  // namespace args
}  // namespace runtime
