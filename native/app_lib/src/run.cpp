#include "app_lib/run.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app_lib/commands.hpp"
#include "app_lib/config.hpp"
#include "app_lib/services.hpp"
#include "runtime/process.hpp"

namespace app_lib {
namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

[[noreturn]] void fatal(const std::string& text) {
  std::cerr << text << std::endl;
  std::exit(101);
}

}  // namespace

std::expected<runtime::Context, std::string> build_context_on_thread(std::function<runtime::Context()> make) {
  struct Job {
    std::function<runtime::Context()> make;
    std::optional<runtime::Context> result;
    bool failed = false;
  } job{std::move(make), std::nullopt};

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextStack);
  pthread_t thread;
  int rc = pthread_create(
      &thread, &attr,
      [](void* p) -> void* {
        auto* j = static_cast<Job*>(p);
        pthread_setname_np(pthread_self(), "quorin-context");
        try {
          j->result = j->make();
        } catch (...) {
          j->failed = true;
        }
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) return std::unexpected(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
  pthread_join(thread, nullptr);
  if (job.failed || !job.result) {
    // The context is compiled in; failing to build it is a broken build.
    std::cerr << "the generated application context failed during creation" << std::endl;
    std::_Exit(101);
  }
  return std::move(*job.result);
}

std::expected<void, std::string> run_setup(runtime::App& app, const SetupSteps& steps) {
  // 1. Window fitting: the only step whose failure stops start-up.
  if (auto main = app.get_webview_window(kMainWindow)) {
    if (steps.fit_window) {
      if (auto r = steps.fit_window(main); !r) return r;
    }
  }
  // 2-4 are best-effort: they log their own failures and never fail the hook.
  runtime::AppHandle handle = app.handle();
  if (steps.start_watcher) steps.start_watcher(handle);
  if (steps.start_control_server) steps.start_control_server(handle);
  if (steps.install_cli) {
    std::optional<std::string> resource_dir;
    if (auto dir = app.resource_dir()) resource_dir = dir->string();
    steps.install_cli(resource_dir);
  }
  return {};
}

void run(const RunOptions& options) {
  // Before anything opens files: every descriptor the hard limit allows, so
  // a flood of control connections cannot starve the session files.
  if (auto raised = runtime::raise_open_file_limit(); !raised) {
    std::cerr << "[runtime] open-file limit unchanged: " << raised.error() << std::endl;
  }
  auto services = make_services();  // 1. the daemon auth store, shared below

  runtime::Builder builder;                   // 2. runtime defaults, no plug-ins
  services.manage(builder);                   // 3. managed state
  builder.invoke_handler(command_handler());  // 4. the four native commands
  SetupSteps steps = services.setup_steps();
  builder.setup([steps](runtime::App& app) { return run_setup(app, steps); });  // 5.
  builder.options({.automation = options.automation});

  auto context = build_context_on_thread(make_context);  // 6.
  if (!context) fatal(context.error());

  if (auto r = builder.run(std::move(*context)); !r) {  // 7.
    // A failed setup hook is reported in its own words; anything else is
    // the runtime failing to start.
    if (r.error().starts_with("Failed to setup app:")) fatal(r.error());
    fatal("error while running the application: " + r.error());
  }
}

}  // namespace app_lib
