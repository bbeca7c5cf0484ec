/*
 * Walks a command's arguments once, from left to right, and hands each option it knows to the
 * matching rule's take function. The rules store the values themselves, so the result holds just
 * what was not taken. A take that throws ends the walk, with the options before it already
 * applied.
 */
#include "cli/option_table.h"

#include "cli/command.h"

#include <algorithm>

namespace quorvel::cli {

std::vector<std::string> parseOptionTable(const std::vector<std::string>& args, const std::vector<OptionRule>& rules,
                                          const OptionSyntax& syntax) {
    std::vector<std::string> others;
    const bool leftInPlace = syntax.others == OtherArguments::LeftInPlace;
    const auto looksLikeOption = [&](const std::string& a) {
        return syntax.singleDash ? a.size() > 1 && a[0] == '-' : a.rfind("--", 0) == 0;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            // After "--" every argument is a file, even one that starts with dashes.
            if (leftInPlace) {
                others.insert(others.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
                break;
            }
            others.insert(others.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        // Rules are matched before the dash test and by the whole argument, so "--size=4x4" does
        // not match "--size".
        const auto rule = std::find_if(rules.begin(), rules.end(), [&](const OptionRule& r) { return r.name == a; });
        if (rule == rules.end()) {
            if (!leftInPlace && looksLikeOption(a)) throw UsageError(syntax.unknownOption + a);
            others.push_back(a);
            continue;
        }
        if (!rule->takesValue) {
            rule->take("");
            continue;
        }
        if (i + 1 == args.size()) throw UsageError(a + " needs a value");
        // The next argument is the value whatever it looks like, even "--" or another option's
        // name.
        rule->take(args[++i]);
    }
    return others;
}

} // namespace quorvel::cli
