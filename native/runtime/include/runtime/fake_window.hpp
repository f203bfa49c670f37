/*
 * Getters copy a public field into the result and setters write one, so a test arranges state
 * directly and reads back what the code under test changed. Both kinds go through a helper that
 * first appends the operation's name to the call log and then looks for an injected error, so a
 * failed call is logged too. Events are separate from state: firing one runs the registered
 * handlers and changes no field.
 */
#pragma once
// In-memory Window for tests: geometry is plain state, every setter is
// recorded, failures can be injected per operation, events are fired by hand.

#include <map>
#include <vector>

#include "runtime/window.hpp"

namespace runtime {

class FakeWindow : public Window {
 public:
  explicit FakeWindow(std::string label = "main") : label_(std::move(label)) {}

  // State a test sets up.
  bool maximized = false;
  bool fullscreen = false;
  bool visible = false;
  std::optional<Monitor> current;
  std::optional<Monitor> primary;
  PhysicalSize inner{1280, 800};
  PhysicalSize frame{0, 0};  // outer = inner + frame
  PhysicalPosition position{0, 0};
  PhysicalSize min_size{0, 0};
  std::string window_title = "Pelkor 启衡 控制台";

  // Operation name ("current_monitor", "set_size", "show", ...) -> error text.
  std::map<std::string, std::string> failures;
  // Every call, in order, with its name.
  std::vector<std::string> calls;

  // Runs the handlers synchronously in registration order. A test that fires Resized sets inner
  // beforehand if handlers read the size back. A handler must not register another one here,
  // because growing the vector would invalidate this loop.
  void fire(const WindowEvent& event) {
    for (auto& h : handlers_) h(event);
  }

  std::string label() const override { return label_; }
  Result<std::string> title() override { return guard("title", window_title); }
  Result<bool> is_maximized() override { return guard("is_maximized", maximized); }
  Result<bool> is_fullscreen() override { return guard("is_fullscreen", fullscreen); }
  Result<bool> is_visible() override { return guard("is_visible", visible); }
  Result<double> scale_factor() override { return guard("scale_factor", current ? current->scale_factor : 1.0); }
  // No monitor is a success holding nullopt, distinct from an injected failure.
  Result<std::optional<Monitor>> current_monitor() override { return guard("current_monitor", current); }
  Result<std::optional<Monitor>> primary_monitor() override { return guard("primary_monitor", primary); }
  Result<PhysicalSize> inner_size() override { return guard("inner_size", inner); }
  Result<PhysicalSize> outer_size() override {
    // With inner 1280x800 and frame 10x40 this gives 1290x840.
    return guard("outer_size", PhysicalSize{inner.width + frame.width, inner.height + frame.height});
  }
  Result<PhysicalPosition> inner_position() override { return guard("inner_position", position); }
  Result<PhysicalPosition> outer_position() override { return guard("outer_position", position); }

  Status set_min_size(PhysicalSize size) override {
    return apply("set_min_size", [&] { min_size = size; });
  }
  Status set_size(PhysicalSize size) override {
    // Stored as given: min_size does not clamp it, and no Resized event follows.
    return apply("set_size", [&] { inner = size; });
  }
  Status set_position(PhysicalPosition p) override {
    return apply("set_position", [&] { position = p; });
  }
  Status show() override {
    return apply("show", [&] { visible = true; });
  }
  void on_window_event(std::function<void(const WindowEvent&)> handler) override {
    handlers_.push_back(std::move(handler));
  }

 private:
  template <class T>
  Result<T> guard(const char* op, T value) {
    calls.emplace_back(op);
    if (auto it = failures.find(op); it != failures.end()) return std::unexpected(it->second);
    return value;
  }
  template <class F>
  Status apply(const char* op, F&& f) {
    calls.emplace_back(op);
    if (auto it = failures.find(op); it != failures.end()) return std::unexpected(it->second);
    // Reached only without an injected error, so a failed setter leaves the state as it was.
    f();
    return {};
  }

  std::string label_;
  std::vector<std::function<void(const WindowEvent&)>> handlers_;
};

}  // namespace runtime
