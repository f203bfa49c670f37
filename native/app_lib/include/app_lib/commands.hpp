#pragma once
// The four native commands the page may always call, with their argument
// decoding. Arguments are decoded in the listed order; the first missing or
// mistyped one ends the call before the command runs.

#include "runtime/command.hpp"

namespace app_lib {

inline constexpr const char* kReadSessionCredential = "read_session_credential";
inline constexpr const char* kWriteSessionCredential = "write_session_credential";
inline constexpr const char* kClearSessionCredential = "clear_session_credential";
inline constexpr const char* kSetDaemonUserToken = "set_daemon_user_token";

runtime::CommandHandler command_handler();

}  // namespace app_lib
