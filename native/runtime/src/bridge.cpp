/*
 * Carries calls from page script to native commands and sends replies and events back. The
 * injected script posts a JSON text with a key, a command name and arguments; parse_call checks it
 * and yields a Call, dispatch finds the handler, and the reply functions encode the outcome that
 * the script's promise resolves or rejects with. Events go the other way, as a line of script that
 * calls the injected object. The member names in the JSON and the name of that object must agree
 * between the script text and the C++ code.
 */
#include "runtime/bridge.hpp"

#include <set>
#include <vector>

#include "runtime/acl.hpp"
#include "runtime/builtins.hpp"

namespace runtime::bridge {
namespace {

// SAX pass that finds an object carrying the same member twice (the DOM
// parser would silently keep the last one). It reads on past a duplicate so
// that the call's command name is known when the duplicate sits in its
// arguments.
class DuplicateCheck : public nlohmann::json_sax<Json> {
 public:
  struct Duplicate {
    std::string member;
    std::string argument;  // the argument it sits in; empty outside "args"
  };

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override {
    // The new container goes on the stack before its keys arrive, so open_.back() is the object
    // that a key belongs to. Arrays are pushed too, to keep the depth right.
    open_.push_back({true, {}, {}});
    return true;
  }
  bool key(string_t& k) override {
    Container& c = open_.back();
    // Must be set before note runs, because note reads the argument name from last_key.
    c.last_key = k;
    if (!c.keys.insert(k).second) note(k);
    return true;
  }
  bool end_object() override {
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    open_.push_back({false, {}, {}});
    return true;
  }
  bool end_array() override {
    open_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    error_ = e.what();
    return false;
  }

  // These two are filled separately because parse_call reports them at different points: the first
  // at once, the second after the command name is known.
  std::optional<Duplicate> in_message_;    // outside the arguments
  std::optional<Duplicate> in_arguments_;  // inside "args"
  std::optional<std::string> error_;

 private:
  struct Container {
    bool is_object;
    std::set<std::string> keys;
    std::string last_key;
  };

  // open_[0] is the message and open_[1] the value of its current member. In
  // {"args":{"opts":{"x":1,"x":2}}} the second x is recorded as member x in argument opts. A
  // repeated "args" itself is found at depth one and counts as outside. Only the first duplicate
  // of each kind is kept.
  void note(const std::string& member) {
    const bool in_args = open_.size() >= 2 && open_[0].last_key == "args" && open_[1].is_object;
    auto& slot = in_args ? in_arguments_ : in_message_;
    if (!slot) slot = Duplicate{member, in_args ? open_[1].last_key : std::string()};
  }

  std::vector<Container> open_;
};

}  // namespace

// The checks run in a fixed order: syntax, duplicates outside the arguments, key, command,
// arguments. The key is compared before the command is read, so a message with the wrong key gets
// the same refusal whatever it asks for.
std::expected<Call, std::string> parse_call(std::string_view message, std::string_view expected_key) {
  DuplicateCheck check;
  // The final true makes text after the JSON value an error.
  bool ok = Json::sax_parse(message.begin(), message.end(), &check, nlohmann::json::input_format_t::json, true);
  if (!ok) return std::unexpected("invalid bridge message: " + check.error_.value_or("malformed JSON"));
  if (check.in_message_)
    return std::unexpected("invalid bridge message: duplicate member `" + check.in_message_->member + "`");
  Json msg = Json::parse(message.begin(), message.end(), nullptr, false);
  if (!msg.is_object()) return std::unexpected(std::string("invalid bridge message: not an object"));
  auto key = msg.find("key");
  if (key == msg.end() || !key->is_string() || key->get_ref<const std::string&>() != expected_key) {
    return std::unexpected(std::string("bridge call refused: untrusted caller"));
  }
  auto cmd = msg.find("cmd");
  if (cmd == msg.end() || !cmd->is_string()) {
    return std::unexpected(std::string("invalid bridge message: `cmd` must be a string"));
  }
  Call call{cmd->get<std::string>(), Json::object()};
  // Absent or null args become an empty object, so a command without arguments can be called
  // either way.
  if (auto a = msg.find("args"); a != msg.end() && !a->is_null()) {
    if (!a->is_object()) return std::unexpected("invalid args for command `" + call.cmd + "`: expected an object");
    call.args = std::move(*a);
  }
  // Named like the other argument errors: the argument, then the command.
  if (const auto& dup = check.in_arguments_) {
    return std::unexpected("invalid args `" + dup->argument + "` for command `" + call.cmd + "`: duplicate member `" +
                           dup->member + "`");
  }
  return call;
}

// The dump escapes everything outside ASCII and replaces invalid UTF-8 instead of throwing, so a
// bad byte in a value cannot lose the reply. OrderedJson keeps the members of value in the order
// they were inserted.
std::string reply_ok(const OrderedJson& value) {
  return OrderedJson{{"ok", true}, {"value", value}}.dump(-1, ' ', true, OrderedJson::error_handler_t::replace);
}

std::string reply_error(const std::string& text) {
  return Json{{"ok", false}, {"error", text}}.dump(-1, ' ', true, Json::error_handler_t::replace);
}

std::string page_script(std::string_view key) {
  // Captures the message port at document start, so later page code cannot
  // swap it; the key proves the call comes from this script.
  std::string key_literal = Json(std::string(key)).dump();
  // The first line makes a second run harmless. A handler is stored under the id that event.listen
  // returns, and unlisten drops it locally before telling the native side, ignoring a failure
  // there. deliver walks a copy of the handlers, so one may unlisten during the walk, and rethrows
  // a handler's exception from a timer so that the rest still run.
  return R"JS((function () {
  if (window.__PELKOR_BRIDGE__) return;
  var handlers = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.pelkor;
  if (!handlers) return;
  var post = handlers.postMessage.bind(handlers);
  var KEY = )JS" +
         key_literal +
         R"JS(;
  var listeners = new Map();
  function invoke(cmd, args) {
    var message;
    try {
      message = JSON.stringify({ key: KEY, cmd: String(cmd), args: args === undefined ? {} : args });
    } catch (e) {
      return Promise.reject("invalid args for command `" + cmd + "`: " + e);
    }
    return post(message).then(function (text) {
      var reply = JSON.parse(text);
      if (reply.ok) return reply.value;
      throw reply.error;
    });
  }
  function listen(event, handler) {
    return invoke("event.listen", { event: event }).then(function (id) {
      var set = listeners.get(event);
      if (!set) { set = new Map(); listeners.set(event, set); }
      set.set(id, handler);
      return function unlisten() {
        set.delete(id);
        return invoke("event.unlisten", { event: event, id: id }).then(function () {}, function () {});
      };
    });
  }
  function deliver(event, payload) {
    var set = listeners.get(event);
    if (!set) return;
    Array.from(set.values()).forEach(function (h) {
      try { h(payload); } catch (e) { setTimeout(function () { throw e; }); }
    });
  }
  Object.defineProperty(window, "__PELKOR_BRIDGE__", {
    value: Object.freeze({ invoke: invoke, listen: listen, __deliver: deliver }),
    writable: false, configurable: false, enumerable: false
  });
})();)JS";
}

// The && guard makes the line do nothing in a page where the bridge object is absent. Both values
// are dumped as ASCII JSON, which is also a valid script expression.
std::string event_script(const std::string& event, const Json& payload) {
  auto enc = [](const Json& j) { return j.dump(-1, ' ', true, Json::error_handler_t::replace); };
  return "window.__PELKOR_BRIDGE__&&window.__PELKOR_BRIDGE__.__deliver(" + enc(Json(event)) + "," + enc(payload) + ");";
}

// An empty optional from a handler means "not mine" and lets the search go on; an error inside it
// is a final answer. Application commands are asked first, so one can take over a builtin's name.
CommandResult dispatch(const Call& call, const CommandHandler& commands, const BuiltinHandler& builtins,
                       const AppHandle& app) {
  if (commands) {
    if (auto r = commands(call.cmd, call.args, app)) return std::move(*r);
  }
  if (acl::is_builtin(call.cmd)) {
    // Checked before the builtin handler runs, so a command that is not granted has no effect.
    if (auto granted = acl::check(call.cmd); !granted) return std::unexpected(granted.error());
    if (builtins) {
      if (auto r = builtins(call.cmd, call.args)) return std::move(*r);
    }
    // Reached when the name is a known builtin but no handler took it; the reason is added if
    // there is one.
    std::string text = "Command " + call.cmd + " is not available in this runtime";
    if (auto why = builtins::unavailable_reason(call.cmd)) text += ": " + std::string(*why);
    return std::unexpected(text);
  }
  return std::unexpected("Command " + call.cmd + " not found");
}

}  // namespace runtime::bridge
