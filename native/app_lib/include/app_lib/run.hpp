#pragma once

#include <functional>
#include <optional>
#include <string>

#include "runtime/app.hpp"

namespace app_lib {

struct RunOptions {
  bool automation = false;
};

// Assembles and runs the application; returns only when the last window has
// closed. Fatal start-up errors end the process with status 101.
void run(const RunOptions& options = {});

// Builds the context on its own thread with an 8 MiB stack and waits for it.
// Fails with "unable to create thread with 8MiB stack: <os error>".
std::expected<runtime::Context, std::string> build_context_on_thread(std::function<runtime::Context()> make);

// The setup hook's five steps, each behind a seam so the order and the
// "only the first step can fail" rule are testable without a display.
struct SetupSteps {
  std::function<std::expected<void, std::string>(std::shared_ptr<runtime::Window>)> fit_window;
  std::function<void(const runtime::AppHandle&)> start_watcher;
  std::function<void(const runtime::AppHandle&)> start_control_server;
  std::function<void(const std::optional<std::string>& resource_dir)> install_cli;
};

SetupSteps default_setup_steps();

std::expected<void, std::string> run_setup(runtime::App& app, const SetupSteps& steps);

}  // namespace app_lib
