/*
 * Checks how a combo box with the items 8, 16 and 24 completes typed text. Each key turns one
 * ComboText into the next: the text, the selection's start and length, and the index of the
 * matching item, or -1 for none.
 */
#include "app/completion.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

const std::vector<std::string> kDepths = {"8", "16", "24"};

struct TypeCase {
    const char* desc;
    ComboText before;
    char typed;
    ComboText after;
    bool reported;
};
// GoogleTest finds this by its name and prints the description in place of the parameter's raw
// bytes.
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.desc; }

class TypeIntoCombo : public ::testing::TestWithParam<TypeCase> {};

TEST_P(TypeIntoCombo, CompletesOrTypes) {
    const TypeCase& c = GetParam();
    const ComboKeyResult r = typeIntoCombo(c.before, c.typed, kDepths);
    EXPECT_EQ(r.after, c.after);
    EXPECT_EQ(r.changeReported, c.reported);
}

// Typing 1 finds 16 and selects the added 6. Typing 6 then replaces that selection and gives 16
// again, so nothing is reported; typing 2 gives 12, which starts no item. The descriptions become
// test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, TypeIntoCombo,
    ::testing::Values(
        TypeCase{"one_chooses_16", {"", 0, 0, -1}, '1', {"16", 1, 1, 1}, true},
        TypeCase{"two_chooses_24", {"", 0, 0, -1}, '2', {"24", 1, 1, 2}, true},
        TypeCase{"eight_chooses_8", {"", 0, 0, -1}, '8', {"8", 1, 0, 0}, true},
        TypeCase{"nine_stays_typed", {"", 0, 0, -1}, '9', {"9", 1, 0, -1}, true},
        TypeCase{"three_stays_typed", {"", 0, 0, -1}, '3', {"3", 1, 0, -1}, true},
        TypeCase{"zero_stays_typed", {"", 0, 0, -1}, '0', {"0", 1, 0, -1}, true},
        TypeCase{"letter_stays_typed", {"", 0, 0, -1}, 'a', {"a", 1, 0, -1}, true},
        TypeCase{"six_after_completed_1_is_no_change", {"16", 1, 1, 1}, '6', {"16", 2, 0, 1}, false},
        TypeCase{"two_after_completed_1_replaces_the_selection", {"16", 1, 1, 1}, '2', {"12", 2, 0, -1}, true},
        TypeCase{"eight_again_on_chosen_8_is_no_change", {"8", 0, 1, 0}, '8', {"8", 1, 0, 0}, false},
        TypeCase{"whole_text_counts_without_a_selection", {"1", 1, 0, -1}, '6', {"16", 2, 0, 1}, true},
        TypeCase{"typed_after_a_full_item", {"8", 1, 0, 0}, '4', {"84", 2, 0, -1}, true}),
    [](const auto& info) { return std::string(info.param.desc); });

// Deleting does not complete again: 16 with its 6 selected becomes a plain 1 without an item.
TEST(BackspaceInCombo, DeletesAndAlwaysReports) {
    const ComboKeyResult selected = backspaceInCombo({"16", 1, 1, 1});
    EXPECT_EQ(selected.after, (ComboText{"1", 1, 0, -1}));
    EXPECT_TRUE(selected.changeReported);
    EXPECT_EQ(backspaceInCombo({"24", 2, 0, 2}).after, (ComboText{"2", 1, 0, -1}));
    const ComboKeyResult empty = backspaceInCombo({"", 0, 0, -1});
    EXPECT_EQ(empty.after.text, "");
    EXPECT_TRUE(empty.changeReported);
}

} // namespace
} // namespace quorvel
