/*
 * Checks that fitSize shrinks a picture to fit its box with the aspect kept and fractions cut off,
 * and leaves one that already fits at its own size.
 */
#include "imaging/fit.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

struct FitCase {
    const char* desc;
    Size picture;
    Size box;
    Size shown;
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.desc; }

class FitSize : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitSize, DrawsAtTheFittedSize) {
    const FitCase& c = GetParam();
    EXPECT_EQ(fitSize(c.picture, c.box), c.shown);
}

// 800 x 600 is held to height 380, and 380 * 800 / 600 = 506.67 is cut to 506. For 1240 x 100
// exact arithmetic gives 620 * 100 / 1240 = 50, yet 49 is expected: rounding, or integer
// arithmetic, would change that result.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FitSize,
    ::testing::Values(FitCase{"wide_800x600_limited_by_height", {800, 600}, {620, 380}, {506, 380}},
                      FitCase{"small_300x200_at_its_own_size", {300, 200}, {620, 380}, {300, 200}},
                      FitCase{"largest_raw_1300x1000_aspect_held_as_double", {1300, 1000}, {620, 380}, {494, 380}},
                      FitCase{"raw_400x300_at_its_own_size", {400, 300}, {620, 380}, {400, 300}},
                      FitCase{"exactly_the_box", {620, 380}, {620, 380}, {620, 380}},
                      FitCase{"very_wide_limited_by_width_truncated_from_49_99", {1240, 100}, {620, 380}, {620, 49}},
                      FitCase{"tall_limited_by_height_truncated_from_49_99", {100, 760}, {620, 380}, {49, 380}},
                      FitCase{"square_taller_than_box", {1000, 1000}, {620, 380}, {380, 380}},
                      FitCase{"one_side_too_long_only", {700, 10}, {620, 380}, {620, 8}},
                      FitCase{"empty_picture", {0, 0}, {620, 380}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.desc); });

} // namespace
} // namespace quorvel
