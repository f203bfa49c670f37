#include "app_lib/daemon_control/daemon_control.hpp"

#include <boost/asio/post.hpp>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <thread>
#include <vector>

namespace app_lib::daemon_control {

using pelkor_cmd::daemon::HandleResult;

boost::asio::awaitable<HandleResult> QuorinControlHandler::handle(std::string kind, std::string target, Json args) {
  // A coroutine: nothing below runs until the server awaits it.
  const runtime::AppHandle app = app_;
  const Json ok = {{"ok", true}};
  if (kind == "emit") {
    (void)app.emit(target, args);
    co_return ok;
  }
  if (kind == "invoke" && target == "emit") {
    std::string event = "app:custom";
    Json payload = nullptr;
    if (args.is_object()) {
      if (auto it = args.find("event"); it != args.end() && it->is_string()) event = it->get<std::string>();
      if (auto it = args.find("payload"); it != args.end()) payload = *it;
    }
    (void)app.emit(event, payload);
    co_return ok;
  }
  if (kind == "invoke" && target == "switch_panel") {
    (void)app.emit("app:switch-panel", args);
    co_return ok;
  }
  co_return std::unexpected("quorin daemon 不支持 " + kind + " " + target + "(白名单外)");
}

std::shared_ptr<pelkor_cmd::daemon::ControlHandler> make_control_handler(runtime::AppHandle app) {
  return std::make_shared<QuorinControlHandler>(std::move(app));
}

std::expected<void, std::string> set_daemon_user_token(QuorinDaemonAuth& auth, std::string token, std::string api_base,
                                                       std::optional<std::string> org_id) {
  std::optional<pelkor_cmd::daemon::UserAuth> next;
  if (!token.empty()) next = pelkor_cmd::daemon::UserAuth{std::move(token), std::move(api_base), std::move(org_id)};
  if (!auth.store) return std::unexpected(std::string("daemon auth store is not set"));
  return auth.store->replace(std::move(next));
}

std::vector<boost::asio::any_io_executor> control_connection_executors() {
  // One io_context shared by several threads funnels every completion through
  // one queue and one reactor; under many connections a few single-threaded
  // contexts serve far more. Created once, never destroyed (the server lives
  // as long as the process).
  struct Lane {
    boost::asio::io_context io{1};
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard{io.get_executor()};
    std::thread thread{[this] { runtime::run_until_stopped(io); }};
  };
  static const std::vector<boost::asio::any_io_executor> lanes = [] {
    // A quarter of the cores, rounded up: under a burst of clients each lane
    // keeps one core busy, and 13 to 15 cores then get four like 16 do.
    const unsigned n = std::clamp((std::thread::hardware_concurrency() + 3) / 4, 2u, 4u);
    std::vector<boost::asio::any_io_executor> out;
    for (unsigned i = 0; i < n; ++i) out.push_back((new Lane)->io.get_executor());
    return out;
  }();
  return lanes;
}

void spawn_control_server(runtime::AppHandle app, pelkor_cmd::daemon::SharedAuthStore store,
                          runtime::Executor& executor) {
  boost::asio::post(executor.io(), [app = std::move(app), store = std::move(store), &executor]() mutable {
    pelkor_cmd::daemon::ServeOptions options;
    options.executor = executor.async_executor();
    options.connection_executors = control_connection_executors();
    options.on_fault = [](std::string_view what) {
      std::cerr << "[daemon] quorin control connection failed: " << what << std::endl;
    };
    auto port = pelkor_cmd::daemon::serve("quorin", make_control_handler(std::move(app)), std::move(store), options);
    if (port) {
      std::cout << "[daemon] quorin control server on 127.0.0.1:" << *port << std::endl;
    } else {
      std::cerr << "[daemon] quorin control server 启动失败: " << port.error() << std::endl;
    }
  });
}

}  // namespace app_lib::daemon_control
