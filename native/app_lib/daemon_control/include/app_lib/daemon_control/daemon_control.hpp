#pragma once
// What local tools may make the running desktop do through the control
// server (push events into the page), and the page's hand-over of the
// signed-in user's token for the server's platform calls.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pelkor_cmd/daemon.hpp"
#include "runtime/app_handle.hpp"
#include "runtime/executor.hpp"

namespace app_lib::daemon_control {

using Json = nlohmann::json;

// Managed state: the one reference the page's command writes through.
struct QuorinDaemonAuth {
  pelkor_cmd::daemon::SharedAuthStore store;
};

// Allow-list, matched in this order (exact, case-sensitive):
//   emit   <any>         -> event <target>, payload args
//   invoke emit          -> event args.event (if text) else "app:custom", payload args.payload
//   invoke switch_panel  -> event "app:switch-panel", payload args
// Anything else is refused. Emission failures are ignored.
class QuorinControlHandler final : public pelkor_cmd::daemon::ControlHandler {
 public:
  explicit QuorinControlHandler(runtime::AppHandle app) : app_(std::move(app)) {}
  boost::asio::awaitable<pelkor_cmd::daemon::HandleResult> handle(std::string kind, std::string target,
                                                                  Json args) override;

 private:
  runtime::AppHandle app_;
};

std::shared_ptr<pelkor_cmd::daemon::ControlHandler> make_control_handler(runtime::AppHandle app);

// Empty token: clears the stored user. Otherwise replaces it whole (api_base
// as given, org_id absent unless given). Fails only on a poisoned lock.
std::expected<void, std::string> set_daemon_user_token(QuorinDaemonAuth& auth, std::string token, std::string api_base,
                                                       std::optional<std::string> org_id);

// A few single-threaded contexts the control server spreads its connections
// over (a quarter of the cores rounded up, 2 to 4); created on first use,
// live for the process.
std::vector<boost::asio::any_io_executor> control_connection_executors();

// The setup hook's control-server task: posts to the executor, calls serve
// with daemon name "quorin" (listener and connections on
// control_connection_executors()), and prints the outcome line. Detached.
void spawn_control_server(runtime::AppHandle app, pelkor_cmd::daemon::SharedAuthStore store,
                          runtime::Executor& executor = runtime::Executor::global());

}  // namespace app_lib::daemon_control
