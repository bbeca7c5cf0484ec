// The option parser every command reads its options with.
#include "cli/command.h"
#include "cli/option_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvel::cli {
namespace {

// What a parse gave. After a refusal others stays empty, error holds the message, and value and
// flags keep whatever was taken before it.
struct Parsed {
    std::vector<std::string> others;
    std::optional<std::string> value;
    int flags = 0;
    std::string error;
};

// Parses with one option that takes a value and one that does not. The handlers write straight
// into p, and a UsageError from a handler or from the parser ends up in p.error.
Parsed parsed(const std::vector<std::string>& args, const OptionSyntax& syntax = {}) {
    Parsed p;
    const std::vector<OptionRule> rules = {
        {"--value", true,
         [&](const std::string& v) {
             if (v == "bad") throw UsageError("--value takes anything but bad");
             p.value = v;
         }},
        {"--flag", false, [&](const std::string&) { ++p.flags; }},
    };
    try {
        p.others = parseOptionTable(args, rules, syntax);
    } catch (const UsageError& e) {
        p.error = e.what();
    }
    return p;
}

using Args = std::vector<std::string>;

TEST(OptionTable, TakesOptionsAnywhereAndKeepsTheFilesInOrder) {
    const Parsed p = parsed({"a", "--flag", "--value", "x", "b", "--flag"});
    EXPECT_EQ(p.others, (Args{"a", "b"}));
    EXPECT_EQ(p.value, "x");
    EXPECT_EQ(p.flags, 2);
    EXPECT_EQ(p.error, "");
    // A value is the next argument, whatever it looks like.
    EXPECT_EQ(parsed({"--value", "--flag"}).value, "--flag");
    // The second word was used up as the value, so it is not counted as a flag too.
    EXPECT_EQ(parsed({"--value", "--flag"}).flags, 0);
}

// Arguments are handled from left to right and the first refusal ends the parse: "bad" is reported
// although an unknown option follows it.
TEST(OptionTable, RefusesWhatItCannotTake) {
    struct Case {
        Args args;
        OptionSyntax syntax;
        std::string error;
    };
    // With single dashes as options, the given text replaces "unknown option " in front of the
    // refused argument.
    const OptionSyntax singleDash{OtherArguments::Refused, true, "import-c does not take "};
    for (const Case& c : {Case{{"a", "--value"}, {}, "--value needs a value"},
                          Case{{"--other", "a"}, {}, "unknown option --other"},
                          Case{{"--value", "bad", "--other"}, {}, "--value takes anything but bad"},
                          Case{{"-x"}, singleDash, "import-c does not take -x"},
                          Case{{"--other"}, singleDash, "import-c does not take --other"}})
        EXPECT_EQ(parsed(c.args, c.syntax).error, c.error) << c.args.front();
}

// Only the first double dash is dropped; a second one is a file name like any other.
TEST(OptionTable, AfterTheFirstDoubleDashEveryArgumentIsAFile) {
    const Parsed p = parsed({"a", "--", "--flag", "--", "--other"});
    EXPECT_EQ(p.others, (Args{"a", "--flag", "--", "--other"}));
    EXPECT_EQ(p.flags, 0);
    EXPECT_EQ(p.error, "");
    // "-" and "" are files, and "-x" too unless single dashes make options.
    EXPECT_EQ(parsed({"-x", "-", ""}).others, (Args{"-x", "-", ""}));
    EXPECT_EQ(parsed({"-", ""}, {OtherArguments::Refused, true, ""}).others, (Args{"-", ""}));
}

// The double dash itself is kept here, so the next parse stops taking options at the same place.
// The --value behind it is not an option and needs no value.
TEST(OptionTable, LeftInPlaceKeepsWhatItDoesNotTakeForTheNextParse) {
    const Parsed p = parsed({"a", "--other", "--flag", "v", "--", "--flag", "--value"}, {OtherArguments::LeftInPlace});
    EXPECT_EQ(p.others, (Args{"a", "--other", "v", "--", "--flag", "--value"}));
    EXPECT_EQ(p.flags, 1);
    EXPECT_EQ(p.error, "");
    // Leaving unknown options alone does not excuse a known one that lacks its value.
    EXPECT_EQ(parsed({"a", "--value"}, {OtherArguments::LeftInPlace}).error, "--value needs a value");
}

} // namespace
} // namespace quorvel::cli
