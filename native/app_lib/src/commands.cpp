/*
 * Turns a command name and its JSON arguments into a call on the session store, the daemon's auth
 * store or the agent runtime. The returned handler tries the four native names first, then passes
 * the rest to the agent handler if one was configured, and gives nullopt for a name nobody took.
 * Arguments are decoded before the command runs, so a bad one returns its error with nothing
 * changed.
 */
#include "app_lib/commands.hpp"

#include "app_lib/daemon_control/daemon_control.hpp"
#include "app_lib/openclaw.hpp"
#include "pelkor_session/ipc.hpp"

namespace app_lib {
namespace {

using runtime::CommandResult;
using runtime::Json;

// Unwraps a decoded argument or returns its error from the enclosing lambda.
#define TRY_ARG(var, expr)                                              \
  auto var##_r = (expr);                                                \
  if (!var##_r) return CommandResult(std::unexpected(var##_r.error())); \
  auto var = std::move(*var##_r)

// TRY_ARG expands to several statements with a return among them, so it needs a block of its own
// and cannot be the single statement of an if.
CommandResult write_session_credential(const Json& a) {
  const std::string cmd = kWriteSessionCredential;
  TRY_ARG(access_token, runtime::args::required_string(cmd, a, "accessToken"));
  TRY_ARG(refresh_token, runtime::args::required_string(cmd, a, "refreshToken"));
  TRY_ARG(id_token, runtime::args::optional_string(cmd, a, "idToken"));
  TRY_ARG(expires_at, runtime::args::required_i64(cmd, a, "expiresAt"));
  TRY_ARG(org_id, runtime::args::optional_string(cmd, a, "orgId"));
  TRY_ARG(user_key, runtime::args::optional_string(cmd, a, "userKey"));
  TRY_ARG(scopes, runtime::args::required_string_array(cmd, a, "scopes"));
  TRY_ARG(updated_by, runtime::args::required_string(cmd, a, "updatedBy"));
  TRY_ARG(expected, runtime::args::optional_object(cmd, a, "expectedSession"));
  std::optional<pelkor_session::ipc::SessionWriteGuard> guard;
  // Without expectedSession the guard stays empty and is passed on that way; one that does not
  // parse stops the call before the write.
  if (expected) {
    auto parsed = pelkor_session::ipc::parse_write_guard(*expected);
    if (!parsed) {
      return std::unexpected("invalid args `expectedSession` for command `" + cmd + "`: " + parsed.error());
    }
    guard = std::move(*parsed);
  }
  // The values are matched by position, and neighbours such as the access and refresh tokens are
  // both strings, so a swapped pair would still compile.
  pelkor_session::ipc::WriteCredentialArgs args{
      std::move(access_token), std::move(refresh_token), std::move(id_token), expires_at,
      std::move(org_id),       std::move(user_key),      std::move(scopes),   std::move(updated_by)};
  return pelkor_session::ipc::write_session_credential(args, guard);
}

}  // namespace

runtime::CommandHandler command_handler() {
  // The agent runtime's commands exist only when a setting names its gateway.
  std::optional<runtime::CommandHandler> agent;
  // The environment is read once, when the handler is built; a gateway named later has no effect
  // on it. Copies of the handler share one Runtime through the shared pointer.
  if (auto settings = openclaw::settings_from_env()) {
    agent = openclaw::command_handler(std::make_shared<openclaw::Runtime>(std::move(*settings)));
  }
  return [agent](const std::string& name, const Json& args,
                 const runtime::AppHandle& app) -> std::optional<CommandResult> {
    if (name == kReadSessionCredential) {
      TRY_ARG(after_writer, runtime::args::optional_bool(kReadSessionCredential, args, "afterWriter"));
      return pelkor_session::ipc::read_session_credential(after_writer.value_or(false));
    }
    if (name == kWriteSessionCredential) return write_session_credential(args);
    if (name == kClearSessionCredential) return pelkor_session::ipc::clear_session_credential();
    if (name == kSetDaemonUserToken) {
      const std::string cmd = kSetDaemonUserToken;
      TRY_ARG(token, runtime::args::required_string(cmd, args, "token"));
      TRY_ARG(api_base, runtime::args::required_string(cmd, args, "apiBase"));
      TRY_ARG(org_id, runtime::args::optional_string(cmd, args, "orgId"));
      // Looked up after decoding, so a bad argument is reported ahead of a store that was not
      // registered.
      auto auth = app.state<daemon_control::QuorinDaemonAuth>();
      if (!auth) return CommandResult(std::unexpected(std::string("daemon auth store is not registered")));
      auto r = daemon_control::set_daemon_user_token(*auth, std::move(token), std::move(api_base), std::move(org_id));
      if (!r) return CommandResult(std::unexpected(r.error()));
      return Json(nullptr);
    }
    if (agent) return (*agent)(name, args, app);
    return std::nullopt;
  };
}

}  // namespace app_lib
