#pragma once
// Pure window-fit arithmetic: no window system here, only numbers, so every
// corner (tiny screens, odd scales, 32-bit limits) can be tested directly.

#include <cstdint>

namespace pelkor_window_fit::geometry {

// Physical pixels throughout.
struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const Size&) const = default;
};

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const Point&) const = default;
};

struct Rect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const Rect&) const = default;
};

struct FitPlan {
  Size size;       // new inner size
  Size min_size;   // new minimum inner size
  Point position;  // new outer position
  bool operator==(const FitPlan&) const = default;
};

// Logical pixels, multiplied by the scale factor.
inline constexpr double kMargin = 16.0;
inline constexpr double kMinWidthCap = 900.0;
inline constexpr double kMinHeightCap = 560.0;

// The factor when it is finite and positive, else 1.
double effective_scale(double scale_factor);

// Physical pixels for a logical length: rounded half away from zero and
// clamped to 0 ... 4294967295 (not-a-number gives 0).
std::uint32_t to_physical(double logical, double scale_factor);

// Shrinks `base` (the inner size; `outer` is its outer size) to leave the
// margin and at most nine tenths of `work_area`, caps the minimum size and
// centres the outer frame on the work area.
FitPlan fit_geometry(Rect work_area, Size base, Size outer, double scale_factor);

}  // namespace pelkor_window_fit::geometry
