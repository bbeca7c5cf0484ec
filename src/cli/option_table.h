// quorvel-cli: the one option parser every command reads its options with,
// driven by a table of the options it takes.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quorvel::cli {

// An option a command takes: its name ("--size"), whether a value follows
// it, and what taking it does (for a flag, `take` is given "").
struct OptionRule {
    std::string name;
    bool takesValue = false;
    std::function<void(const std::string& value)> take;
};

// What the parser does with an argument no rule names.
enum class OtherArguments {
    // A file, unless it looks like an option: then a UsageError of
    // `unknownOption` and the argument. The first "--" is dropped and every
    // argument after it is a file.
    Refused,
    // Left in place for a later parse, as are "--" and everything after it.
    LeftInPlace,
};

struct OptionSyntax {
    OtherArguments others = OtherArguments::Refused;
    // Whether "-x" looks like an option ("-" alone is always a file);
    // otherwise only what starts with "--" does.
    bool singleDash = false;
    std::string unknownOption = "unknown option ";
};

// Goes through `args` in order, taking each option a rule names (a value
// option with nothing after it: "<name> needs a value"); the rules' own
// errors leave as they are thrown. Returns the other arguments in order:
// the files, or with LeftInPlace everything not taken.
std::vector<std::string> parseOptionTable(const std::vector<std::string>& args, const std::vector<OptionRule>& rules,
                                          const OptionSyntax& syntax = {});

} // namespace quorvel::cli
