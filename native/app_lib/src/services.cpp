#include "app_lib/services.hpp"

#include "pelkor_session/watch.hpp"
#include "pelkor_window_fit/window_fit.hpp"

namespace app_lib {

struct Services::Impl {};

Services make_services() { return Services{std::make_shared<Services::Impl>()}; }

void Services::manage(runtime::Builder&) {}

SetupSteps Services::setup_steps() const {
  SetupSteps steps;
  steps.fit_window = [](std::shared_ptr<runtime::Window> w) { return pelkor_window_fit::install(std::move(w)); };
  steps.start_watcher = [](const runtime::AppHandle& app) {
    // Emission failures are ignored, as for every emitter.
    pelkor_session::watch::spawn_session_watcher(
        pelkor_session::watch::kDefaultInterval,
        [app](const std::string& event, const runtime::Json& payload) { (void)app.emit(event, payload); });
  };
  return steps;
}

}  // namespace app_lib
