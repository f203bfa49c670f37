// Runs the real control server with a handler that only answers, for wrk.
//   control_bench_server ENDPOINT_DIR THREADS [shared|spread]
// shared: one io_context run by THREADS threads (how the desktop runs it);
// spread: THREADS single-threaded io_contexts, connections spread over them.
// Announces itself as "bench" in ENDPOINT_DIR; prints the port; runs until
// its standard input closes.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "pelkor_cmd/daemon.hpp"
#include "runtime/executor.hpp"

namespace {

class NoopHandler final : public pelkor_cmd::daemon::ControlHandler {
 public:
  boost::asio::awaitable<pelkor_cmd::daemon::HandleResult> handle(std::string, std::string, nlohmann::json) override {
    co_return nlohmann::json{{"ok", true}};
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: control_bench_server ENDPOINT_DIR THREADS [shared|spread]\n";
    return 2;
  }
  unsigned threads = static_cast<unsigned>(std::max(1, std::atoi(argv[2])));
  runtime::Executor executor(threads, 1);
  pelkor_cmd::daemon::ServeOptions options;
  options.executor = executor.async_executor();
  options.endpoint_dir = argv[1];
  std::vector<std::unique_ptr<runtime::Executor>> spread;
  if (argc == 4 && std::string(argv[3]) == "spread") {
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
