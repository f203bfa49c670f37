// A tiny application on the runtime with test pages compiled in, driven by
// window_test.py through WebKitWebDriver.

#include <chrono>
#include <cstring>
#include <iostream>
#include <span>
#include <thread>
#include <vector>

#include "runtime/acl.hpp"
#include "runtime/app.hpp"

// Runs one window whose page calls a small set of commands, each exercising one path through the
// runtime: a returned value, an error, a delay, or events sent from other threads. The handler
// picks the branch by command name and answers with JSON, an error string, or nullopt for a name
// it does not know. It keeps no state between calls, so commands can come in any order.
std::span<const runtime::EmbeddedAsset> runtime_test_assets();

int main(int argc, char** argv) {
  runtime::RunOptions options;
  // Starts at 1 to skip the program name; unrecognised arguments are ignored.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;

  runtime::AppConfig cfg;
  cfg.product_name = "runtime-test";
  cfg.version = "9.8.7";
  cfg.identifier = "test.runtime";
  cfg.scheme = "quorin";
  cfg.windows.push_back({"main", "index.html", "runtime test", 800, 600, std::pair{640.0, 480.0}});

  runtime::Builder builder;
  builder.options(options);
  builder.invoke_handler([](const std::string& name, const runtime::Json& args,
                            const runtime::AppHandle& app) -> std::optional<runtime::CommandResult> {
    if (name == "echo") return args;
    if (name == "fail") return std::unexpected(std::string("session lock busy"));
    if (name == "granted_builtins") {
      runtime::Json names = runtime::Json::array();
      for (auto n : runtime::acl::allowed()) names.push_back(std::string(n));
      return names;
    }
    if (name == "sleep") {
      std::this_thread::sleep_for(std::chrono::milliseconds(args.value("ms", 0)));
      // A JSON null is still a result, unlike the nullopt at the end.
      return runtime::Json(nullptr);
    }
    if (name == "emit") {
      // Emitted from another thread on purpose: the handle must marshal it.
      std::string event = args.value("event", "");
      runtime::Json payload = args.value("payload", runtime::Json());
      std::thread([app, event, payload] { (void)app.emit(event, payload); }).join();
      return runtime::Json(nullptr);
    }
    if (name == "emit_burst") {
      // Several threads at once, each its share in order: {"n": thread, "i": k}.
      std::string event = args.value("event", "");
      const int threads = args.value("threads", 1), count = args.value("count", 0);
      std::vector<std::thread> emitters;
      for (int t = 0; t < threads; ++t) {
        // Captures by value give each thread its own t. With threads 2 and count 3, six events go
        // out; i rises 0, 1, 2 within each n, but the two sequences may interleave.
        emitters.emplace_back([app, event, t, count] {
          for (int k = 0; k < count; ++k) (void)app.emit(event, runtime::Json{{"n", t}, {"i", k}});
        });
      }
      // Destroying a joinable std::thread terminates the process, so all are joined before the
      // vector goes.
      for (auto& e : emitters) e.join();
      return runtime::Json(nullptr);
    }
    return std::nullopt;
  });
  auto r = builder.run({cfg, runtime::AssetTable(runtime_test_assets())});
  if (!r) {
    std::cerr << r.error() << std::endl;
    return 101;
  }
  return 0;
}
