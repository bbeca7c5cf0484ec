// The desktop program's command line: files to open at start, --help and
// --version. Qt removes its own options (-platform, -style, ...) before the
// files are read.
#pragma once

#include <string>
#include <vector>

namespace quorvel {

struct ProgramArguments {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    // Run: the files named, in their order.
    std::vector<std::string> files;
    // UsageError: what is wrong, for standard error.
    std::string problem;
};

// `args` without the program's name. --help (or -h) wins over --version, and
// both over an unknown option; after "--" every argument is a file.
ProgramArguments parseProgramArguments(const std::vector<std::string>& args);

// Whether Qt is told its platform on the command line (-platform NAME, also
// spelt --platform), so the program needs no display variable.
bool platformNamed(const std::vector<std::string>& args);

// The texts --help and --version print, each ending in a line break.
std::string programHelpText();
std::string programVersionText();

// `path` made absolute against the working folder and cleaned of "." and
// "..", as a file dialog gives it.
std::string fullPath(const std::string& path);

// The one message naming the files given after the first, which are not
// opened: the program holds one picture at a time.
std::string filesNotOpenedMessage(const std::vector<std::string>& notOpened);

} // namespace quorvel
