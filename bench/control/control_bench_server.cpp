// Runs the real control server for wrk.
//   control_bench_server ENDPOINT_DIR THREADS shared|spread
//   control_bench_server ENDPOINT_DIR THREADS page PAGE.br ORIGINAL_SIZE
// shared: one io_context run by THREADS threads, a handler that only answers;
// spread: THREADS single-threaded io_contexts, connections spread over them,
//   a handler that only answers;
// page: the desktop's wiring (its connection lanes, its control handler) in
//   a real GTK + WebKitGTK window showing the page (Brotli file, served as
//   the app's own index.html), so every "emit" is pushed into that page
//   (needs a display).
// Announces itself as "bench" in ENDPOINT_DIR; prints the port; runs until
// its standard input closes.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app_lib/daemon_control/daemon_control.hpp"
#include "pelkor_cmd/daemon.hpp"
#include "runtime/app.hpp"
#include "runtime/executor.hpp"

namespace {

class NoopHandler final : public pelkor_cmd::daemon::ControlHandler {
 public:
  boost::asio::awaitable<pelkor_cmd::daemon::HandleResult> handle(std::string, std::string, nlohmann::json) override {
    co_return nlohmann::json{{"ok", true}};
  }
};

void exit_when_stdin_closes() {
  std::thread([] {
    while (std::getchar() != EOF) {}
    std::_Exit(0);
  }).detach();
}

int run_page(const std::string& endpoint_dir, unsigned threads, const std::string& page_br, std::size_t original) {
  std::ifstream in(page_br, std::ios::binary);
  static const std::vector<std::uint8_t> page{std::istreambuf_iterator<char>(in), {}};
  if (page.empty()) {
    std::cerr << "[bench] cannot read " << page_br << "\n";
    return 1;
  }
  static const runtime::EmbeddedAsset asset{"index.html", "text/html", page.data(), page.size(), original};
  runtime::Executor executor(threads, 1);
  runtime::Context context;
  context.config.product_name = "control-bench";
  context.config.version = "0";
  context.config.identifier = "bench.control";
  context.assets = runtime::AssetTable(std::span(&asset, 1));
  context.config.windows.push_back({"main", "index.html", "control bench", 480, 320, std::nullopt});
  runtime::Builder builder;
  builder.setup([&](runtime::App& app) -> std::expected<void, std::string> {
    pelkor_cmd::daemon::ServeOptions options;
    options.executor = executor.async_executor();
    options.endpoint_dir = endpoint_dir;
    options.connection_executors = app_lib::daemon_control::control_connection_executors();
    auto port = pelkor_cmd::daemon::serve("bench", app_lib::daemon_control::make_control_handler(app.handle()),
                                          pelkor_cmd::daemon::new_auth_store(), options);
    if (!port) return std::unexpected("serve failed: " + port.error());
    std::cout << "port " << *port << std::endl;
    return {};
  });
  exit_when_stdin_closes();
  if (auto r = builder.run(std::move(context)); !r) {
    std::cerr << "[bench] " << r.error() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 6) {
    std::cerr << "usage: control_bench_server ENDPOINT_DIR THREADS shared|spread|page [PAGE.br ORIGINAL_SIZE]\n";
    return 2;
  }
  unsigned threads = static_cast<unsigned>(std::max(1, std::atoi(argv[2])));
  const std::string mode = argv[3];
  if (mode == "page") {
    if (argc != 6) return 2;
    return run_page(argv[1], threads, argv[4], static_cast<std::size_t>(std::atoll(argv[5])));
  }
  runtime::Executor executor(threads, 1);
  pelkor_cmd::daemon::ServeOptions options;
  options.executor = executor.async_executor();
  options.endpoint_dir = argv[1];
  std::vector<std::unique_ptr<runtime::Executor>> spread;
  if (mode == "spread") {
    for (unsigned i = 0; i < threads; ++i) {
      spread.push_back(std::make_unique<runtime::Executor>(1, 1));
      options.connection_executors.push_back(spread.back()->async_executor());
    }
  }
  auto port = pelkor_cmd::daemon::serve("bench", std::make_shared<NoopHandler>(), pelkor_cmd::daemon::new_auth_store(),
                                        options);
  if (!port) {
    std::cerr << "[bench] serve failed: " << port.error() << "\n";
    return 1;
  }
  std::cout << "port " << *port << std::endl;
  while (std::getchar() != EOF) {}
  return 0;
}
