/*
 * Runs errorDisplayText over a table of messages: a closing dot is added only when the last
 * character sorts after the dot itself, and an empty message stays empty.
 */
#include "common/error.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

struct DisplayCase {
    const char* desc;
    const char* message;
    const char* shown;
};
// GoogleTest finds this overload by argument-dependent lookup and names a failing case by its
// description.
void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.desc; }

class ErrorDisplayText : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(ErrorDisplayText, AddsTheClosingDotOnlyAfterCharactersSortingAfterIt) {
    EXPECT_EQ(errorDisplayText(GetParam().message), GetParam().shown);
}

// In ASCII the slash (0x2F) sorts just after the dot (0x2E), while the comma (0x2C) and closing
// parenthesis (0x29) sort before it.
INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorDisplayText,
    ::testing::Values(DisplayCase{"letter", "Bitmap image is not valid", "Bitmap image is not valid."},
                      DisplayCase{"digit", "JPEG error #53", "JPEG error #53."},
                      DisplayCase{"closing_parenthesis", "Unknown picture file extension (.bmp2)",
                                  "Unknown picture file extension (.bmp2)"},
                      DisplayCase{"dot_already", "Done.", "Done."}, DisplayCase{"empty", "", ""},
                      DisplayCase{"slash_sorts_after_dot", "path/", "path/."},
                      DisplayCase{"comma_sorts_before_dot", "a,", "a,"},
                      DisplayCase{"quote", "'x' is not a valid integer value", "'x' is not a valid integer value."}),
    [](const auto& info) { return std::string(info.param.desc); });

} // namespace
} // namespace quorvel
