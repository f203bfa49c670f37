#pragma once
// The window and monitor interface the desktop modules program against.
// The GTK backend implements it for the real window; FakeWindow (fake_window.hpp)
// implements it in memory for tests.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace runtime {

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};

struct WorkArea {
  PhysicalPosition position;
  PhysicalSize size;
  bool operator==(const WorkArea&) const = default;
};

struct Monitor {
  std::string name;
  PhysicalPosition position;  // whole monitor, physical pixels
  PhysicalSize size;
  WorkArea work_area;  // the part not covered by panels and docks
  double scale_factor = 1.0;
};

enum class WindowEventKind {
  Moved,
  Resized,
  ScaleFactorChanged,
  Focused,
  CloseRequested,
  Destroyed,
};

struct WindowEvent {
  WindowEventKind kind;
  PhysicalPosition position;  // Moved
  PhysicalSize size;          // Resized
  double scale_factor = 1.0;  // ScaleFactorChanged
};

template <class T>
using Result = std::expected<T, std::string>;
using Status = std::expected<void, std::string>;

// All sizes and positions are physical pixels. Every call is made on the
// event-loop thread (window events are delivered there too).
class Window {
 public:
  virtual ~Window() = default;

  virtual std::string label() const = 0;
  virtual Result<std::string> title() = 0;
  virtual Result<bool> is_maximized() = 0;
  virtual Result<bool> is_fullscreen() = 0;
  virtual Result<bool> is_visible() = 0;
  virtual Result<double> scale_factor() = 0;
  virtual Result<std::optional<Monitor>> current_monitor() = 0;
  virtual Result<std::optional<Monitor>> primary_monitor() = 0;
  virtual Result<PhysicalSize> inner_size() = 0;
  virtual Result<PhysicalSize> outer_size() = 0;
  virtual Result<PhysicalPosition> inner_position() = 0;
  virtual Result<PhysicalPosition> outer_position() = 0;

  virtual Status set_min_size(PhysicalSize size) = 0;
  virtual Status set_size(PhysicalSize size) = 0;
  virtual Status set_position(PhysicalPosition position) = 0;
  virtual Status show() = 0;

  // Handlers live as long as the window; there is no removal.
  virtual void on_window_event(std::function<void(const WindowEvent&)> handler) = 0;
};

}  // namespace runtime
