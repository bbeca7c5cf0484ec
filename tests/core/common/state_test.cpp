/*
 * Pins gridIndex to its first argument times 1000 plus its second: (2, 5) gives 2005.
 */
#include "common/state.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(GridLayout, GridsAreStoredByColumns) {
    EXPECT_EQ(gridIndex(2, 5), 2005u);
    EXPECT_EQ(gridIndex(0, 999), 999u);
    EXPECT_EQ(gridIndex(1, 0), 1000u);
    EXPECT_EQ(gridIndex(1299, 999), 1'299'999u);
}

} // namespace
} // namespace quorvel
