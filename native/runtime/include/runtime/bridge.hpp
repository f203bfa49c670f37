#pragma once
// The page <-> native call protocol, independent of the web view.
//
// The page posts one JSON text per call: {"key": <per-process secret>,
// "cmd": <name>, "args": <object>} and receives one JSON text back:
// {"ok": true, "value": ...} or {"ok": false, "error": "<bare text>"}.
// The page-side script turns the latter into a rejection with exactly the
// error text.

#include <functional>
#include <optional>
#include <string>

#include "runtime/app_handle.hpp"
#include "runtime/command.hpp"

namespace runtime::bridge {

struct Call {
  std::string cmd;
  Json args;  // always an object (null/absent args become {})
};

// Parses a call, refusing malformed JSON, a wrong key, duplicate members
// anywhere in the message, and a non-object "args".
std::expected<Call, std::string> parse_call(std::string_view message, std::string_view expected_key);

std::string reply_ok(const OrderedJson& value);
std::string reply_error(const std::string& text);

// The bridge's own script, injected at document start into trusted pages.
std::string page_script(std::string_view key);

// JavaScript that delivers one event to the page's listeners.
std::string event_script(const std::string& event, const Json& payload);

// Built-in operations answered by the backend; returns nullopt for names it
// does not implement.
using BuiltinHandler = std::function<std::optional<CommandResult>(const std::string& name, const Json& args)>;

// Routes one call: app commands first, then granted built-ins, then the
// refusals ("Command X not allowed by ACL", "Command X not found").
CommandResult dispatch(const Call& call, const CommandHandler& commands, const BuiltinHandler& builtins,
                       const AppHandle& app);

}  // namespace runtime::bridge
