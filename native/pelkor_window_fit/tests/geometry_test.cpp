/*
 * Checks the fit arithmetic against exact numbers. Each table row feeds a work area, an inner and
 * outer size and a scale to fit_geometry and compares the whole plan at once, so a wrong position
 * fails as surely as a wrong size. The rows run from ordinary windows to odd scales and 32-bit
 * limits. A separate test covers the rounding and clamping of to_physical.
 */
#include "pelkor_window_fit/geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace pelkor_window_fit::geometry {

// Lives in the namespace of FitPlan so that GoogleTest finds it by argument-dependent lookup and
// prints readable plans on a mismatch.
std::ostream& operator<<(std::ostream& os, const FitPlan& p) {
  return os << "size " << p.size.width << "x" << p.size.height << ", min " << p.min_size.width << "x"
            << p.min_size.height << ", at (" << p.position.x << "," << p.position.y << ")";
}

namespace {

constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

struct Case {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  std::string name;
  Rect area;
  Size base;
  // Outer minus base is the frame; equal sizes mean no frame.
  Size outer;
  double scale;
  FitPlan expected;
};

class FitGeometry : public testing::TestWithParam<Case> {};

TEST_P(FitGeometry, Plans) {
  const Case& c = GetParam();
  EXPECT_EQ(fit_geometry(c.area, c.base, c.outer, c.scale), c.expected);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// 1000 x 800 with a window far too large: at scale 1 the minimum height is
// capped at 560, at any larger scale it is the new height (720), so these
// rows show which scale was used.
const Rect kSmallScreen{0, 0, 1000, 800};
// Larger than the screen both ways, so the limits alone decide the size.
const Size kHuge{2000, 2000};
// Nine tenths of 1000 x 800 is 900 x 720, tighter than the margins' 968 x 768; half of the
// remaining 100 and 80 gives (50, 40).
const FitPlan kSmallScreenAtScale1{{900, 720}, {900, 560}, {50, 40}};

// Traces for the less obvious rows. Room one: an area 20 wide minus two margins of 16 floors at 0,
// the room becomes 1, and x is 10 + 19 / 2 = 19. Frame larger than limit: 1 + 100 occupies more
// than 100, so the offset is 0. Frame counts: 900 - 10 = 890 and 900 - 40 = 860, centred with the
// frame at (1000 - 900) / 2 = 50. Int max: the offset is 2147483647, so the sum passes the limit
// and is cut to it.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitGeometry,
    testing::Values(
        // 56-pixel title bar on a 2x screen below a menu bar: height shrinks, width stays.
        Case{"worked_example",
             {0, 50, 2880, 1750},
             {2560, 1600},
             {2560, 1656},
             2.0,
             {{2560, 1519}, {1800, 1120}, {160, 137}}},
        Case{"small_window_keeps_size",
             {0, 0, 1920, 1080},
             {1280, 800},
             {1280, 800},
             1.0,
             {{1280, 800}, {900, 560}, {320, 140}}},
        Case{"min_size_never_exceeds_size",
             {0, 0, 1920, 1080},
             {640, 480},
             {640, 480},
             1.0,
             {{640, 480}, {640, 480}, {640, 300}}},
        Case{"zero_size_becomes_one", {0, 0, 1920, 1080}, {0, 0}, {0, 0}, 1.0, {{1, 1}, {1, 1}, {959, 539}}},
        Case{"scale_one", kSmallScreen, kHuge, kHuge, 1.0, kSmallScreenAtScale1},
        Case{"scale_two_for_contrast", kSmallScreen, kHuge, kHuge, 2.0, {{900, 720}, {900, 720}, {50, 40}}},
        Case{"scale_zero_is_one", kSmallScreen, kHuge, kHuge, 0.0, kSmallScreenAtScale1},
        Case{"scale_negative_is_one", kSmallScreen, kHuge, kHuge, -2.0, kSmallScreenAtScale1},
        Case{"scale_nan_is_one", kSmallScreen, kHuge, kHuge, kNaN, kSmallScreenAtScale1},
        Case{"scale_infinite_is_one", kSmallScreen, kHuge, kHuge, kInf, kSmallScreenAtScale1},
        // 16.5 -> margin 17, 928.125 -> 928, 577.5 -> 578: halves round away from zero.
        Case{"margin_and_caps_round_half_up",
             {0, 0, 100, 2000},
             {500, 5000},
             {500, 5000},
             1.03125,
             {{66, 1800}, {66, 578}, {17, 100}}},
        Case{"area_below_twice_margin_gives_room_one",
             {10, 20, 20, 31},
             {500, 500},
             {500, 500},
             1.0,
             {{1, 1}, {1, 1}, {19, 35}}},
        Case{"frame_larger_than_limit_gives_room_one",
             {0, 0, 100, 100},
             {50, 50},
             {150, 150},
             1.0,
             {{1, 1}, {1, 1}, {0, 0}}},
        Case{"frame_counts_against_room_and_centring",
             {0, 0, 1000, 1000},
             {2000, 2000},
             {2010, 2040},
             1.0,
             {{890, 860}, {890, 560}, {50, 50}}},
        Case{"outer_smaller_than_base_means_no_frame",
             {0, 0, 1920, 1080},
             {800, 600},
             {700, 500},
             1.0,
             {{800, 600}, {800, 560}, {560, 240}}},
        Case{"negative_origin_monitor",
             {-1920, -200, 1920, 1080},
             {800, 600},
             {800, 600},
             1.0,
             {{800, 600}, {800, 560}, {-1360, 40}}},
        Case{"largest_extents_do_not_wrap",
             {0, 0, kMax, kMax},
             {kMax, kMax},
             {kMax, kMax},
             1.0,
             {{3865470565u, 3865470565u}, {900, 560}, {214748365, 214748365}}},
        Case{"largest_frame_does_not_wrap", {0, 0, kMax, kMax}, {0, 0}, {kMax, kMax}, 1.0, {{1, 1}, {1, 1}, {0, 0}}},
        Case{
            "huge_scale_clamps_margin", {0, 0, 1920, 1080}, {800, 600}, {800, 600}, 1e12, {{1, 1}, {1, 1}, {959, 539}}},
        Case{"position_saturates_at_int_max",
             {kIntMax - 10, 0, kMax, 1000},
             {0, 100},
             {0, 100},
             1.0,
             {{1, 100}, {1, 100}, {kIntMax, 450}}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// The scale is used as given here; to_physical does not pass it through effective_scale.
TEST(ToPhysical, RoundsAndClamps) {
  EXPECT_EQ(to_physical(1280, 2.0), 2560u);
  EXPECT_EQ(to_physical(100.25, 2.0), 201u);  // 200.5 rounds up
  EXPECT_EQ(to_physical(-5, 1.0), 0u);
  EXPECT_EQ(to_physical(kNaN, 1.0), 0u);
  // Above the 32-bit range, so the result is the largest value and not a wrapped one.
  EXPECT_EQ(to_physical(1e12, 1.0), kMax);
}

}  // namespace
}  // namespace pelkor_window_fit::geometry
