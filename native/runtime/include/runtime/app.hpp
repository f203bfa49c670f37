#pragma once
// The application builder and the running application, over GTK 3 and
// WebKitGTK 4.1. Only this header's implementation touches GTK or WebKit.

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/app_handle.hpp"
#include "runtime/assets.hpp"
#include "runtime/command.hpp"
#include "runtime/window.hpp"

namespace runtime {

struct WindowConfig {
  std::string label;
  std::string url;  // relative to the asset scheme, e.g. "index.html"
  std::string title;
  double width = 800;  // logical
  double height = 600;
  std::optional<std::pair<double, double>> min_size;  // logical
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string scheme = "quorin";       // pages live at <scheme>://localhost/
  std::optional<std::string> dev_url;  // when set, windows load it instead
  std::vector<WindowConfig> windows;
};

// What the builder runs with: configuration plus the compiled-in assets.
struct Context {
  AppConfig config;
  AssetTable assets;
};

class App;
using SetupHook = std::function<std::expected<void, std::string>(App&)>;

struct RunOptions {
  bool automation = false;  // allow WebKitWebDriver to drive the window
};

// The running application as the setup hook sees it.
class App {
 public:
  virtual ~App() = default;
  virtual AppHandle handle() const = 0;
  virtual std::shared_ptr<Window> get_webview_window(const std::string& label) = 0;
  virtual std::expected<std::filesystem::path, std::string> resource_dir() const = 0;
};

class Builder {
 public:
  Builder();
  ~Builder();
  Builder(Builder&&) noexcept;

  template <class T>
  Builder& manage(std::shared_ptr<T> state) {
    state_->put<T>(std::move(state));
    return *this;
  }
  Builder& invoke_handler(CommandHandler handler);
  Builder& setup(SetupHook hook);
  Builder& options(RunOptions options);

  // Creates the windows, calls the setup hook, runs the GTK main loop until
  // the last window closes. Fails when the application cannot start or when
  // the setup hook fails ("Failed to setup app: <error>").
  std::expected<void, std::string> run(Context context);

 private:
  std::shared_ptr<StateRegistry> state_;
  CommandHandler handler_;
  SetupHook setup_;
  RunOptions options_;
};

}  // namespace runtime
