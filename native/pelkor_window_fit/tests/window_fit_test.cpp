/*
 * Runs the window fitting against a fake window that records its calls and can be told to fail a
 * named one. The first tests call fit_window and monitor_key directly, checking both the resulting
 * geometry and the order of the calls. The install tests cover showing, failures and ownership.
 * The Handler fixture installs a window, clears the call log and then fires events, so what it
 * sees afterwards comes from the handler alone.
 */
#include "pelkor_window_fit/window_fit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "runtime/fake_window.hpp"

namespace pelkor_window_fit {
namespace {

using runtime::FakeWindow;
using runtime::Monitor;
using runtime::PhysicalPosition;
using runtime::PhysicalSize;
using runtime::WindowEvent;
using runtime::WindowEventKind;

// The full bounds are set equal to the work area; the fit and the key read only the work area and
// the scale.
Monitor monitor(std::string name, runtime::WorkArea area, double scale) {
  Monitor m;
  m.name = std::move(name);
  m.position = area.position;
  m.size = area.size;
  m.work_area = area;
  m.scale_factor = scale;
  return m;
}

// The worked example's 2x laptop screen below a 50-pixel menu bar.
const Monitor kLaptop = monitor("laptop", {{0, 50}, {2880, 1750}}, 2.0);
// Starts at the laptop's right edge, so expected x positions here begin at 2880.
const Monitor kExternal = monitor("external", {{2880, 0}, {1920, 1080}}, 1.0);

// Drops the queries and keeps the order, so a test can compare the exact sequence of changes.
std::vector<std::string> setters(const FakeWindow& w) {
  std::vector<std::string> out;
  std::copy_if(w.calls.begin(), w.calls.end(), std::back_inserter(out),
               [](const std::string& c) { return c.starts_with("set_") || c == "show"; });
  return out;
}

// Slightly too tall for its screen: the outer height is 1656 and the limit is 1575, so a fit must
// resize it.
std::shared_ptr<FakeWindow> laptop_window() {
  auto w = std::make_shared<FakeWindow>();
  w->current = kLaptop;
  w->primary = kLaptop;
  w->inner = {2560, 1600};
  w->frame = {0, 56};
  return w;
}

// --- fit_window -----------------------------------------------------------

TEST(FitWindow, ShrinksAndCentresTooLargeWindow) {
  auto w = laptop_window();
  ASSERT_TRUE(fit_window(*w));
  EXPECT_EQ(w->min_size, (PhysicalSize{1800, 1120}));
  // 1750 * 9 / 10 = 1575, less the 56-pixel frame, is 1519; the width of 2560 is under its limit
  // of 2592.
  EXPECT_EQ(w->inner, (PhysicalSize{2560, 1519}));
  // x is (2880 - 2560) / 2 = 160; y is 50 + (1750 - 1575) / 2 = 137, with the division rounding
  // down.
  EXPECT_EQ(w->position, (PhysicalPosition{160, 137}));
  EXPECT_EQ(setters(*w), (std::vector<std::string>{"set_min_size", "set_size", "set_position"}));
}

TEST(FitWindow, WindowThatFitsIsNotResized) {
  auto w = laptop_window();
  w->inner = {1280, 800};
  ASSERT_TRUE(fit_window(*w));
  EXPECT_EQ(setters(*w), (std::vector<std::string>{"set_min_size", "set_position"}));
  EXPECT_EQ(w->inner, (PhysicalSize{1280, 800}));
  // The caps at scale 2 are 1800 x 1120, so the smaller window size becomes the minimum.
  EXPECT_EQ(w->min_size, (PhysicalSize{1280, 800}));
  // The frame counts in the height: 50 + (1750 - 856) / 2 = 497.
  EXPECT_EQ(w->position, (PhysicalPosition{800, 497}));
}

TEST(FitWindow, MaximisedFullScreenOrMonitorlessWindowsAreLeftAlone) {
  auto maximized = laptop_window();
  maximized->maximized = true;
  auto fullscreen = laptop_window();
  fullscreen->fullscreen = true;
  auto no_monitor = laptop_window();
  // Both must go, or the fit would fall back to the remaining one.
  no_monitor->current.reset();
  no_monitor->primary.reset();
  for (auto* w : {maximized.get(), fullscreen.get(), no_monitor.get()}) {
    ASSERT_TRUE(fit_window(*w));
    EXPECT_TRUE(setters(*w).empty());
    EXPECT_EQ(w->inner, (PhysicalSize{2560, 1600}));
  }
}

TEST(FitWindow, FallsBackToPrimaryMonitor) {
  auto w = laptop_window();
  w->current.reset();
  w->primary = kExternal;
  w->inner = {1280, 800};
  w->frame = {0, 0};
  ASSERT_TRUE(fit_window(*w));
  // The offsets are (1920 - 1280) / 2 = 320 and (1080 - 800) / 2 = 140.
  EXPECT_EQ(w->position, (PhysicalPosition{2880 + 320, 140}));
  // Uncapped at scale 2 this would be 1280 x 800, so the result also shows that the primary
  // monitor's scale was used.
  EXPECT_EQ(w->min_size, (PhysicalSize{900, 560}));
}

TEST(FitWindow, PreferredLogicalSizeUsesMonitorScale) {
  auto w = laptop_window();
  w->inner = {1000, 700};
  // 1280 x 800 logical at scale 2 is the worked example's base size.
  ASSERT_TRUE(fit_window(*w, LogicalSize{1280, 800}));
  EXPECT_EQ(w->inner, (PhysicalSize{2560, 1519}));
  EXPECT_EQ(w->position, (PhysicalPosition{160, 137}));

  // A preferred size that needs no shrinking is still applied.
  auto small = laptop_window();
  small->inner = {1000, 700};
  // 640 x 400 logical is 1280 x 800 physical: it fits, but differs from the present 1000 x 700.
  ASSERT_TRUE(fit_window(*small, LogicalSize{640, 400}));
  EXPECT_EQ(small->inner, (PhysicalSize{1280, 800}));
}

TEST(FitWindow, EveryFailingOperationFailsTheFitAndStopsThere) {
  for (const std::string op : {"is_maximized", "is_fullscreen", "current_monitor", "primary_monitor", "inner_size",
                               "outer_size", "set_min_size", "set_size", "set_position"}) {
    SCOPED_TRACE(op);
    // A fresh window for each operation; this one needs shrinking, otherwise set_size would not be
    // reached.
    auto w = laptop_window();
    w->failures[op] = op + " broke";
    auto r = fit_window(*w);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), op + " broke");
    // The failing call is the last one logged, so nothing ran after it.
    EXPECT_EQ(w->calls.back(), op);
  }
}

TEST(FitWindow, PrimaryMonitorIsAskedEvenWhenCurrentIsKnown) {
  auto w = laptop_window();
  w->primary.reset();
  // The current monitor would be enough for the fit, yet the error still ends it before the first
  // setter.
  w->failures["primary_monitor"] = "no primary";
  EXPECT_FALSE(fit_window(*w));
  EXPECT_TRUE(setters(*w).empty());
}

// --- monitor_key ----------------------------------------------------------

TEST(MonitorKey, PrefersCurrentThenPrimaryAndIgnoresErrors) {
  FakeWindow w;
  EXPECT_EQ(monitor_key(w), std::nullopt);

  w.primary = kExternal;
  EXPECT_EQ(monitor_key(w), monitor_key_of(kExternal));

  w.current = kLaptop;
  const auto key = monitor_key(w);
  ASSERT_TRUE(key);
  // The last field is the bit pattern of the double 2.0, the laptop's scale.
  EXPECT_EQ(*key, (MonitorKey{0, 50, 2880, 1750, 0x4000000000000000ull}));

  // An error is treated like a missing monitor here, whereas fit_window would return it.
  w.failures["current_monitor"] = "gone";
  EXPECT_EQ(monitor_key(w), monitor_key_of(kExternal));
  w.failures["primary_monitor"] = "gone";
  EXPECT_EQ(monitor_key(w), std::nullopt);
}

TEST(MonitorKey, ScaleComparesBitForBit) {
  const Monitor a = monitor("a", {{0, 0}, {100, 100}}, 1.5);
  // The next double above 1.5, the smallest difference the key has to notice.
  const Monitor b = monitor("b", {{0, 0}, {100, 100}}, std::nextafter(1.5, 2.0));
  // The name is not part of the key, so renaming a monitor causes no refit.
  const Monitor renamed = monitor("renamed", {{0, 0}, {100, 100}}, 1.5);
  const Monitor nan_a = monitor("n", {{0, 0}, {100, 100}}, std::numeric_limits<double>::quiet_NaN());
  EXPECT_NE(monitor_key_of(a), monitor_key_of(b));
  EXPECT_EQ(monitor_key_of(a), monitor_key_of(renamed));
  // NaN != NaN as a double, but the same NaN is the same monitor.
  EXPECT_EQ(monitor_key_of(nan_a), monitor_key_of(nan_a));
}

// --- install and the event handler ----------------------------------------

TEST(Install, FitsThenShows) {
  auto w = laptop_window();
  ASSERT_TRUE(install(w));
  EXPECT_EQ(setters(*w), (std::vector<std::string>{"set_min_size", "set_size", "set_position", "show"}));
  EXPECT_TRUE(w->visible);
}

TEST(Install, ReturnsFitOrShowFailure) {
  auto fit_fails = laptop_window();
  // The last step of the fit, so the failure comes just before the window would be shown.
  fit_fails->failures["set_position"] = "cannot move";
  auto r = install(fit_fails);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "cannot move");
  EXPECT_FALSE(fit_fails->visible);

  auto show_fails = laptop_window();
  show_fails->failures["show"] = "cannot show";
  r = install(show_fails);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "cannot show");

  EXPECT_FALSE(install(nullptr));
}

TEST(Install, HandlerDoesNotKeepWindowAlive) {
  auto w = laptop_window();
  std::weak_ptr<FakeWindow> weak = w;
  ASSERT_TRUE(install(w));
  // Drops the test's only strong reference; a handler holding another would form a cycle through
  // the window.
  w.reset();
  EXPECT_TRUE(weak.expired());
}

class Handler : public testing::Test {
 protected:
  void SetUp() override {
    window = laptop_window();
    ASSERT_TRUE(install(window));
    // Removes the calls made by install, leaving the window fitted at 2560 x 1519 with the
    // laptop's key stored.
    window->calls.clear();
  }
  // The payload is filler, since the handler looks only at the kind and asks the window for the
  // rest.
  void fire(WindowEventKind kind) { window->fire(WindowEvent{kind, {}, {}, 1.0}); }
  // Also clears the log, so each call reports only what happened since the previous one.
  bool refitted() {
    bool any = !setters(*window).empty();
    window->calls.clear();
    return any;
  }
  std::shared_ptr<FakeWindow> window;
};

TEST_F(Handler, MoveWithinMonitorDoesNothing) {
  // Set directly on the fake, so that only the event can cause logged calls.
  window->position = {10, 60};
  fire(WindowEventKind::Moved);
  EXPECT_FALSE(refitted());
}

// Width is 1920 * 9 / 10 = 1728 and height 1080 * 9 / 10 - 56 = 916. Centred, that leaves 96 at
// the left and 54 at the top.
TEST_F(Handler, MoveToAnotherMonitorRefitsOnce) {
  window->current = kExternal;
  fire(WindowEventKind::Moved);
  EXPECT_EQ(setters(*window), (std::vector<std::string>{"set_min_size", "set_size", "set_position"}));
  // 2560 x 1519 does not fit 1920 x 1080 at scale 1.
  EXPECT_EQ(window->inner, (PhysicalSize{1728, 916}));
  EXPECT_EQ(window->min_size, (PhysicalSize{900, 560}));
  EXPECT_EQ(window->position, (PhysicalPosition{2880 + 96, 54}));
  window->calls.clear();

  // The key now matches the external monitor, so a second move changes nothing.
  fire(WindowEventKind::Moved);
  EXPECT_FALSE(refitted());
}

TEST_F(Handler, WorkAreaChangeCountsAsAnotherMonitor) {
  Monitor smaller = kLaptop;
  // Position and scale stay the same; the height alone makes the key differ.
  smaller.work_area.size.height = 1600;
  window->current = smaller;
  fire(WindowEventKind::Moved);
  EXPECT_TRUE(refitted());
}

TEST_F(Handler, ScaleChangeAlwaysRefits) {
  // The key is unchanged, so the event kind alone causes this refit. The size already fits, but
  // the minimum size and position are set again.
  fire(WindowEventKind::ScaleFactorChanged);
  EXPECT_TRUE(refitted());

  // Dragged onto a monitor of another scale: the move stores the new key and
  // refits; the scale event that follows refits again.
  window->current = kExternal;
  fire(WindowEventKind::Moved);
  EXPECT_TRUE(refitted());
  fire(WindowEventKind::ScaleFactorChanged);
  EXPECT_TRUE(refitted());
}

TEST_F(Handler, OtherEventsAreIgnoredAndLeaveTheKey) {
  window->current = kExternal;
  for (auto kind : {WindowEventKind::Resized, WindowEventKind::Focused, WindowEventKind::CloseRequested,
                    WindowEventKind::Destroyed}) {
    fire(kind);
  }
  // Not even a query is logged: these kinds return before the monitor is looked up.
  EXPECT_TRUE(window->calls.empty());
  // The stored key is still the laptop's, so the next move sees a change.
  fire(WindowEventKind::Moved);
  EXPECT_TRUE(refitted());
}

TEST_F(Handler, LosingAllMonitorsThenRegainingOneRefits) {
  window->current.reset();
  window->primary.reset();
  fire(WindowEventKind::Moved);
  // A missing key is never a change, and the handler stops before the fit.
  EXPECT_FALSE(refitted());
  // No key was stored, so any known monitor counts as a change, even the same one.
  window->current = kLaptop;
  fire(WindowEventKind::Moved);
  EXPECT_TRUE(refitted());
}

TEST_F(Handler, MaximisedWindowIsNotResizedOnScaleChange) {
  window->maximized = true;
  window->current = kExternal;
  fire(WindowEventKind::ScaleFactorChanged);
  // The handler does call fit_window, which returns success at the maximised check without
  // touching the window.
  EXPECT_FALSE(refitted());
  EXPECT_EQ(window->inner, (PhysicalSize{2560, 1519}));
}

TEST_F(Handler, FailedRefitIsOnlyReportedAndNotRetriedOnSameMonitor) {
  window->current = kExternal;
  window->failures["set_min_size"] = "compositor said no";
  testing::internal::CaptureStderr();
  fire(WindowEventKind::Moved);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[window-fit] compositor said no\n");
  // The minimum size is set first, so its failure leaves the size as it was.
  EXPECT_EQ(window->inner, (PhysicalSize{2560, 1519}));

  // With the failure gone a refit would succeed, so the absence of setters below shows that none
  // was attempted: the key was stored before the failed fit.
  window->failures.clear();
  window->calls.clear();
  fire(WindowEventKind::Moved);
  EXPECT_FALSE(refitted());
}

}  // namespace
}  // namespace pelkor_window_fit
