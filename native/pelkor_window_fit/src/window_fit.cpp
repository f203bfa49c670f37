/*
 * Applies the fit arithmetic to a live window and repeats it when the window changes monitor or
 * scale. install fits first, records the monitor key, registers the handler and shows the window
 * last. Later events reach on_event, which compares the current key with the one in the shared
 * FitState and calls fit_window when a refit is due. Errors go back to the caller from install,
 * but only to stderr from the handler.
 */
#include "pelkor_window_fit/window_fit.hpp"

#include <algorithm>
#include <bit>
#include <iostream>
#include <limits>
#include <mutex>
#include <string>
#include <utility>

namespace pelkor_window_fit {
namespace {

using runtime::PhysicalPosition;
using runtime::PhysicalSize;
using runtime::Status;

// Shared by install and the event handler: the monitor the window was last
// seen on, so moves within one monitor cost nothing.
struct FitState {
  // Guards last; held only for the compare and store, never during a fit.
  std::mutex mutex;
  std::optional<MonitorKey> last;
};

std::uint32_t add_capped(std::uint32_t a, std::uint32_t b) {
  const std::uint64_t sum = std::uint64_t{a} + b;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, std::numeric_limits<std::uint32_t>::max()));
}

std::uint32_t sub_floor0(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : 0; }

void on_event(const std::weak_ptr<runtime::Window>& weak, FitState& state, const runtime::WindowEvent& event) {
  using Kind = runtime::WindowEventKind;
  if (event.kind != Kind::Moved && event.kind != Kind::ScaleFactorChanged) return;
  // The strong reference keeps the window alive until this call is done.
  auto window = weak.lock();
  if (!window) return;

  const std::optional<MonitorKey> key = monitor_key(*window);
  bool changed = false;
  {
    std::lock_guard lock(state.mutex);
    changed = key && (!state.last || *state.last != *key);
    // Stored before the fit and whatever its result, so a failed fit is not tried again on further
    // moves within the same monitor. An unknown monitor clears the key.
    state.last = key;
  }
  if (event.kind != Kind::ScaleFactorChanged && !changed) return;

  if (auto fitted = fit_window(*window); !fitted) {
    // One write per line so concurrent loggers cannot split it.
    std::cerr << ("[window-fit] " + fitted.error() + "\n") << std::flush;
  }
}

}  // namespace

MonitorKey monitor_key_of(const runtime::Monitor& monitor) {
  const auto& area = monitor.work_area;
  return MonitorKey{area.position.x, area.position.y, area.size.width, area.size.height,
                    std::bit_cast<std::uint64_t>(monitor.scale_factor)};
}

std::optional<MonitorKey> monitor_key(runtime::Window& window) {
  // Two checks: the query succeeded, and it found a monitor.
  if (auto current = window.current_monitor(); current && *current) return monitor_key_of(**current);
  if (auto primary = window.primary_monitor(); primary && *primary) return monitor_key_of(**primary);
  return std::nullopt;
}

Status fit_window(runtime::Window& window, std::optional<LogicalSize> preferred) {
  auto maximized = window.is_maximized();
  if (!maximized) return std::unexpected(maximized.error());
  if (*maximized) return {};
  auto fullscreen = window.is_fullscreen();
  if (!fullscreen) return std::unexpected(fullscreen.error());
  if (*fullscreen) return {};

  // Both are asked even when the first answers: either failing fails the fit.
  auto current = window.current_monitor();
  if (!current) return std::unexpected(current.error());
  auto primary = window.primary_monitor();
  if (!primary) return std::unexpected(primary.error());
  // Refers into the local results above, which outlive its use.
  const std::optional<runtime::Monitor>& monitor = *current ? *current : *primary;
  if (!monitor) return {};

  auto inner = window.inner_size();
  if (!inner) return std::unexpected(inner.error());
  auto outer = window.outer_size();
  if (!outer) return std::unexpected(outer.error());

  geometry::Size base{inner->width, inner->height};
  if (preferred) {
    const double scale = geometry::effective_scale(monitor->scale_factor);
    base = {geometry::to_physical(preferred->width, scale), geometry::to_physical(preferred->height, scale)};
  }
  // The frame is measured on the real window and then added to the base, so a preferred size gets
  // the same frame: 1280 x 800 with a 56-pixel title bar becomes 1280 x 856 outside.
  const std::uint32_t frame_w = sub_floor0(outer->width, inner->width);
  const std::uint32_t frame_h = sub_floor0(outer->height, inner->height);
  const geometry::Size outer_for_base{add_capped(base.width, frame_w), add_capped(base.height, frame_h)};

  const auto& area = monitor->work_area;
  const geometry::FitPlan plan =
      geometry::fit_geometry({area.position.x, area.position.y, area.size.width, area.size.height}, base,
                             outer_for_base, monitor->scale_factor);

  // Lowered before the resize, as an old, larger minimum could hold the new size back.
  if (auto r = window.set_min_size(PhysicalSize{plan.min_size.width, plan.min_size.height}); !r) return r;
  // Compared with the window's actual size, so that a preferred size is
  // applied even when it needs no shrinking.
  if (plan.size.width != inner->width || plan.size.height != inner->height) {
    if (auto r = window.set_size(PhysicalSize{plan.size.width, plan.size.height}); !r) return r;
  }
  return window.set_position(PhysicalPosition{plan.position.x, plan.position.y});
}

Status install(std::shared_ptr<runtime::Window> window) {
  if (!window) return std::unexpected(std::string("window fitting needs a window"));
  // On failure the window stays unshown and has no handler.
  if (auto fitted = fit_window(*window); !fitted) return fitted;

  auto state = std::make_shared<FitState>();
  // Read after the fit, so the first move on the same monitor is no change.
  state->last = monitor_key(*window);
  std::weak_ptr<runtime::Window> weak = window;
  // The lambda shares ownership of the state, which therefore outlives install.
  window->on_window_event([weak, state](const runtime::WindowEvent& event) { on_event(weak, *state, event); });

  return window->show();
}

}  // namespace pelkor_window_fit
