/*
 * Checks the text fields of the raw finder window, which are kept as strings. For typing, the new
 * text is written into the fields first and then reported through rawFinderFieldTyped, which also
 * takes a change of format; rawFinderFieldStepped changes the text itself. Both recompute the
 * stride as width times bytes per pixel when the width changes, unless strideByHand is set.
 */
#include "app/raw_finder.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The finder window's fields, edit by edit: the stride follows the width
// (rows of whole pixels) until it is set by hand.
TEST(RawFinderFields, TheStrideFollowsTheWidthUntilSetByHand) {
    // A row of 203 pixels at 2 bytes is 406 bytes, so a stride of 408 holds 2 bytes of padding.
    RawFinderFields f = rawFinderFieldsOf(RawLayout{RawFormat::Rgb565le, 203, 141, 54, 408});
    EXPECT_EQ(f, (RawFinderFields{"203", "54", "408", false})); // a candidate's padding stays until the width changes
    f.width = "202";
    rawFinderFieldTyped(f, RawFinderField::Width, RawFormat::Rgb565le);
    // 202 x 2 = 404: the padding is not carried over to the new width.
    EXPECT_EQ(f.stride, "404");
    rawFinderFieldTyped(f, std::nullopt, RawFormat::Rgb24); // another format
    // 202 x 3 = 606, with the width untouched.
    EXPECT_EQ(f.stride, "606");
    f.width = "20x"; // no number: the stride stays
    rawFinderFieldTyped(f, RawFinderField::Width, RawFormat::Rgb24);
    EXPECT_EQ(f.stride, "606");
    // Too large for a 64-bit integer, and treated like text that is no number.
    f.width = "99999999999999999999";
    rawFinderFieldTyped(f, RawFinderField::Width, RawFormat::Rgb24);
    EXPECT_EQ(f.stride, "606");
    f.offset = "3";
    rawFinderFieldTyped(f, RawFinderField::Offset, RawFormat::Rgb24);
    EXPECT_EQ(f.stride, "606");
    f.width = "100";
    f.stride = "512";
    rawFinderFieldTyped(f, RawFinderField::Stride, RawFormat::Rgb24);
    // From here the stride is the user's: width 120 would give 360, but 512 stays.
    EXPECT_TRUE(f.strideByHand);
    f.width = "120";
    rawFinderFieldTyped(f, RawFinderField::Width, RawFormat::Rgb24);
    EXPECT_EQ(f.stride, "512");
    EXPECT_FALSE(rawFinderFieldsOf(RawLayout{RawFormat::Gray8, 10, 10, 0, 10}).strideByHand);
}

TEST(RawFinderFields, KeysStepTheNumbersWithinTheirFloors) {
    struct Case {
        RawFinderField field;
        int step;
        RawFinderFields before;
        RawFinderFields after;
    };
    // A step stops at a floor instead of being refused: width and stride at 1, offset at 0. Width
    // 5 by -10 becomes 1, and the stride follows to 1 x 2 = 2. Stepping the stride itself counts
    // as setting it by hand.
    const Case cases[] = {
        {RawFinderField::Width, 1, {"100", "0", "200", false}, {"101", "0", "202", false}},
        {RawFinderField::Width, -10, {"100", "0", "200", false}, {"90", "0", "180", false}},
        {RawFinderField::Width, -10, {"5", "0", "10", false}, {"1", "0", "2", false}},
        {RawFinderField::Width, 10, {"100", "0", "256", true}, {"110", "0", "256", true}},
        {RawFinderField::Offset, -1, {"100", "0", "200", false}, {"100", "0", "200", false}},
        {RawFinderField::Offset, 10, {"100", "54", "200", false}, {"100", "64", "200", false}},
        {RawFinderField::Stride, 1, {"100", "0", "200", false}, {"100", "0", "201", true}},
        {RawFinderField::Stride, -10, {"100", "0", "3", false}, {"100", "0", "1", true}},
        {RawFinderField::Width, 1, {"abc", "0", "200", false}, {"abc", "0", "200", false}}, // no number: left alone
    };
    for (const Case& c : cases) {
        RawFinderFields f = c.before;
        rawFinderFieldStepped(f, c.field, c.step, RawFormat::Rgb565le);
        EXPECT_EQ(f, c.after) << c.before.width << " " << c.before.offset << " " << c.before.stride << " by " << c.step;
    }
}

} // namespace
} // namespace quorvel
