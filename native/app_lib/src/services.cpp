/*
 * Connects the session, daemon and window libraries to the application's start-up. make_services
 * registers the process-wide token source and creates one auth store; manage passes that store to
 * the builder as managed state, and setup_steps wraps the start-up work in callbacks for
 * run_setup. The control server is given the same store that the managed state holds.
 */
#include "app_lib/services.hpp"

#include "app_lib/daemon_control/daemon_control.hpp"
#include "pelkor_cmd/cli_install.hpp"
#include "pelkor_cmd/daemon.hpp"
#include "pelkor_cmd/registry.hpp"
#include "pelkor_session/refresh.hpp"
#include "pelkor_session/watch.hpp"
#include "pelkor_window_fit/window_fit.hpp"

#ifndef QUORIN_PROJECT_DIR
#define QUORIN_PROJECT_DIR "."
#endif

namespace app_lib {

using daemon_control::QuorinDaemonAuth;

struct Services::Impl {
  pelkor_cmd::daemon::SharedAuthStore auth = pelkor_cmd::daemon::new_auth_store();
};

Services make_services() {
  // Control requests of kind "api" without a token of their own renew the
  // shared session natively.
  pelkor_cmd::registry::set_token_source([](const std::string& label,
                                            const std::string& api_base) -> std::expected<std::string, std::string> {
    // A failed renewal goes back as display text, since this callback's error type is a plain
    // string.
    auto token = pelkor_session::refresh::get_valid_token(label, api_base, pelkor_session::refresh::refresh_via_core);
    if (!token) return std::unexpected(token.error().display());
    return *token;
  });
  return Services{std::make_shared<Services::Impl>()};
}

void Services::manage(runtime::Builder& builder) {
  builder.manage(std::make_shared<QuorinDaemonAuth>(QuorinDaemonAuth{impl->auth}));
}

SetupSteps Services::setup_steps() const {
  SetupSteps steps;
  steps.fit_window = [](std::shared_ptr<runtime::Window> w) { return pelkor_window_fit::install(std::move(w)); };
  steps.start_watcher = [](const runtime::AppHandle& app) {
    // Emission failures are ignored, as for every emitter.
    pelkor_session::watch::spawn_session_watcher(
        pelkor_session::watch::kDefaultInterval,
        [app](const std::string& event, const runtime::Json& payload) { (void)app.emit(event, payload); });
  };
  // Copied out of impl so the callback does not capture this and can run after the Services object
  // is gone.
  auto auth = impl->auth;
  steps.start_control_server = [auth](const runtime::AppHandle& app) {
    daemon_control::spawn_control_server(app, auth);
  };
  steps.install_cli = [](const std::optional<std::string>& resource_dir) {
    std::optional<std::filesystem::path> dir;
    // Without a resource directory dir stays nullopt and the install is still attempted.
    if (resource_dir) dir = *resource_dir;
    (void)pelkor_cmd::cli_install::install_pelkor_cli(dir, QUORIN_PROJECT_DIR);
  };
  return steps;
}

}  // namespace app_lib
