#include "app_lib/commands.hpp"

namespace app_lib {
namespace {

using runtime::CommandResult;
using runtime::Json;

// Unwraps a decoded argument or returns its error from the enclosing lambda.
#define TRY_ARG(var, expr)                                   \
  auto var##_r = (expr);                                      \
  if (!var##_r) return CommandResult(std::unexpected(var##_r.error())); \
  auto var = std::move(*var##_r)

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
  (void)access_token, (void)refresh_token, (void)id_token, (void)expires_at, (void)org_id, (void)user_key,
      (void)scopes, (void)updated_by, (void)expected;
  return std::unexpected(std::string("session store is not available in this build"));
}

}  // namespace

runtime::CommandHandler command_handler() {
  return [](const std::string& name, const Json& args, const runtime::AppHandle&) -> std::optional<CommandResult> {
    if (name == kReadSessionCredential) return Json(nullptr);
    if (name == kWriteSessionCredential) return write_session_credential(args);
    if (name == kClearSessionCredential) return std::unexpected(std::string("session store is not available in this build"));
    if (name == kSetDaemonUserToken) {
      const std::string cmd = kSetDaemonUserToken;
      TRY_ARG(token, runtime::args::required_string(cmd, args, "token"));
      TRY_ARG(api_base, runtime::args::required_string(cmd, args, "apiBase"));
      TRY_ARG(org_id, runtime::args::optional_string(cmd, args, "orgId"));
      (void)token, (void)api_base, (void)org_id;
      return Json(nullptr);
    }
    return std::nullopt;
  };
}

}  // namespace app_lib
