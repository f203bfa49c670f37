#pragma once
// The context a command runs in. The control server fills it from the
// signed-in user; the command-line tool fills it from its own flags.

#include <chrono>
#include <expected>
#include <functional>
#include <string>

namespace pelkor_cmd::registry {

// Supplies a valid access token for (writer label, normalised API base), or
// the display text of why there is none. It may block (lock wait, refresh
// call); the engine runs it on its platform pool. The desktop plugs in
// pelkor_session::refresh::get_valid_token here.
using TokenSource =
    std::function<std::expected<std::string, std::string>(const std::string& label, const std::string& api_base)>;

struct CommandCtx {
  std::string api_base;  // empty: the engine's default base
  std::string token;     // empty: ask the token source
  std::string daemon;    // daemon name; not read by the engine
  std::string extra;     // left empty by the control server; not read by the engine

  // Overrides the process-wide token source for this context (tests, tools).
  TokenSource token_source;
  // Bound on one platform call (connect + transfer).
  std::chrono::milliseconds platform_timeout{std::chrono::seconds(120)};
};

// Process-wide token source used when a context carries none. Set once at
// start-up, before the control server runs.
void set_token_source(TokenSource source);
TokenSource token_source();

}  // namespace pelkor_cmd::registry
