/*
 * Turns a work area, a window's inner and outer size and a scale into a new size, minimum size and
 * position. The scale fixes the margin and the caps, the frame thickness is taken off the room
 * that is left, and the clamped size then decides where the frame is centred. Sums run in 64 bits
 * and are narrowed only after clamping.
 */
#include "pelkor_window_fit/geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pelkor_window_fit::geometry {
namespace {

constexpr std::uint64_t kU32Max = std::numeric_limits<std::uint32_t>::max();

// Work in 64 bits so sums and doubled margins of 32-bit values cannot wrap.
std::uint64_t sat_sub(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

std::uint32_t round_clamp(double v) {
  if (std::isnan(v) || v <= 0) return 0;
  // Infinity ends here too; casting a double beyond the 32-bit range would be undefined.
  if (v >= static_cast<double>(kU32Max)) return static_cast<std::uint32_t>(kU32Max);
  return static_cast<std::uint32_t>(std::round(v));
}

std::uint32_t limit_for(std::uint32_t extent, std::uint32_t margin) {
  // The margins are the tighter limit only below 20 margins: at margin 16, extent 100 gives
  // min(90, 68) = 68.
  const std::uint64_t nine_tenths = std::uint64_t{extent} * 9 / 10;
  const std::uint64_t inside_margins = sat_sub(extent, 2 * std::uint64_t{margin});
  return static_cast<std::uint32_t>(std::min(nine_tenths, inside_margins));
}

std::int32_t place(std::int32_t origin, std::uint32_t extent, std::uint64_t occupied) {
  // The offset is never negative, so only the upper end needs a clamp.
  const std::int64_t p = std::int64_t{origin} + static_cast<std::int64_t>(sat_sub(extent, occupied) / 2);
  // Only a work area at the very edge of the coordinate space gets here.
  return static_cast<std::int32_t>(std::min<std::int64_t>(p, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

double effective_scale(double scale_factor) {
  return std::isfinite(scale_factor) && scale_factor > 0 ? scale_factor : 1.0;
}

std::uint32_t to_physical(double logical, double scale_factor) { return round_clamp(logical * scale_factor); }

FitPlan fit_geometry(Rect work_area, Size base, Size outer, double scale_factor) {
  const double s = effective_scale(scale_factor);
  const std::uint32_t margin = round_clamp(kMargin * s);
  const std::uint32_t cap_w = round_clamp(kMinWidthCap * s);
  const std::uint32_t cap_h = round_clamp(kMinHeightCap * s);

  const std::uint64_t frame_w = sat_sub(outer.width, base.width);
  const std::uint64_t frame_h = sat_sub(outer.height, base.height);

  // At least 1, since std::clamp below needs its low bound not to exceed its high bound.
  const std::uint64_t room_w = std::max<std::uint64_t>(sat_sub(limit_for(work_area.width, margin), frame_w), 1);
  const std::uint64_t room_h = std::max<std::uint64_t>(sat_sub(limit_for(work_area.height, margin), frame_h), 1);

  FitPlan plan;
  plan.size.width = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(base.width, 1, room_w));
  plan.size.height = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(base.height, 1, room_h));
  plan.min_size = {std::min(plan.size.width, cap_w), std::min(plan.size.height, cap_h)};
  plan.position.x = place(work_area.x, work_area.width, frame_w + plan.size.width);
  plan.position.y = place(work_area.y, work_area.height, frame_h + plan.size.height);
  return plan;
}

}  // namespace pelkor_window_fit::geometry
