/*
 * Checks StrToInt on text it must turn into a 32-bit number and on text it must refuse with an
 * Error quoting that text.
 */
#include "app/integer_text.h"

#include "common/error.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(StrToInt, AcceptsTheFormsOfTheRule) {
    // Hex digits may fill all 32 bits, so $FFFFFFFF is -1, while decimal stops at 2147483647.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"8", 8},     {"16", 16},     {"  24", 24},    {"+9", 9},       {"-8", -8},          {"$10", 16},
        {"0x18", 24}, {"0X1f", 31},   {"-$8", -8},     {"007", 7},      {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},   {"$FFFFFFFF", -1}};
    for (auto [text, value] : cases) EXPECT_EQ(StrToInt(text), value) << text;
}

TEST(StrToInt, RefusesEverythingElseWithTheTextInTheMessage) {
    // Leading blanks pass but a trailing one does not; the last entry is a full-width digit, not
    // ASCII.
    for (const char* text : {"", " ", "a", "-", "+", "1a", "8 ", "1.5", "$", "0x", "2147483648", "$1FFFFFFFF", "１"}) {
        try {
            StrToInt(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("'") + text + "' is not a valid integer value");
        }
    }
}

} // namespace
} // namespace quorvel
