// quorvel-cli: the commands and what they share.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel::cli {

// A command line that cannot be carried out as written; exit status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr int kSuccess = 0;
inline constexpr int kFailure = 1;
inline constexpr int kUsage = 2;

struct Command {
    const char* name;
    const char* synopsis; // arguments after the name
    const char* help;     // what it does, for "COMMAND --help"
    // Runs with the arguments after the name; returns the exit status, throws
    // UsageError or quorvel::Error (status 1, message on standard error).
    int (*run)(const std::vector<std::string>& args);
};

const Command& infoCommand();
const Command& convertCommand();
const Command& autosizeCommand();
const Command& filterCommand();
const Command& equalizeCommand();
const Command& histogramCommand();
const Command& exportCommand();
const Command& rotateCommand();
const Command& zoomCommand();
const Command& guessCommand();
const Command& importCCommand();

} // namespace quorvel::cli
