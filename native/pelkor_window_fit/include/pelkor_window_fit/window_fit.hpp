#pragma once
// Keeps a window inside the work area of its monitor: fitted once when
// installed, and again when it moves to another monitor or its scale changes.

#include <cstdint>
#include <memory>
#include <optional>

#include "pelkor_window_fit/geometry.hpp"
#include "runtime/window.hpp"

namespace pelkor_window_fit {

struct LogicalSize {
  double width = 0;
  double height = 0;
};

// Identifies the monitor a window is on. The scale is kept as its bit
// pattern so that keys compare exactly.
struct MonitorKey {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t scale_bits = 0;
  bool operator==(const MonitorKey&) const = default;
};

MonitorKey monitor_key_of(const runtime::Monitor& monitor);

// The window's current monitor, else the primary one; none when neither is
// known. Query errors count as "not known".
std::optional<MonitorKey> monitor_key(runtime::Window& window);

// Fits the window to its monitor. Maximised and full-screen windows, and
// windows without any monitor information, are left alone.
runtime::Status fit_window(runtime::Window& window, std::optional<LogicalSize> preferred = std::nullopt);

// Fits once, starts refitting on monitor and scale changes, then shows the
// window. The handler holds the window weakly: the window owns its handlers.
runtime::Status install(std::shared_ptr<runtime::Window> window);

}  // namespace pelkor_window_fit
