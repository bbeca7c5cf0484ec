/*
 * Sorts the command line into one action with its files or problem, and builds the texts the
 * program shows. The parser reads the whole list before it picks an action, so --help still wins
 * when it comes after an unknown option. Once "--" has been seen, nothing later counts as an
 * option.
 */
#include "app/program_arguments.h"

#include <filesystem>
#include <system_error>

namespace quorvel {

ProgramArguments parseProgramArguments(const std::vector<std::string>& args) {
    ProgramArguments result;
    bool help = false;
    bool version = false;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            help = true;
        } else if (!optionsEnded && arg == "--version") {
            version = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            // Only the first unknown option is kept, so "-x -y" reports -x. A lone "-" fails the
            // length test and is taken as a file.
            if (result.problem.empty()) result.problem = "unknown option '" + arg + "'";
        } else {
            result.files.push_back(arg);
        }
    }
    // The files gathered so far are left out of these three results; only Run carries them.
    if (help) return {ProgramArguments::Action::Help, {}, {}};
    if (version) return {ProgramArguments::Action::Version, {}, {}};
    if (!result.problem.empty()) return {ProgramArguments::Action::UsageError, {}, result.problem};
    return result;
}

bool platformNamed(const std::vector<std::string>& args) {
    // The loop stops one short of the end, so a trailing "-platform" with no value does not count.
    // Writing i + 1 instead of size() - 1 keeps an empty list from wrapping round.
    for (std::size_t i = 0; i + 1 < args.size() && args[i] != "--"; ++i)
        if (args[i] == "-platform" || args[i] == "--platform") return true;
    return false;
}

std::string programHelpText() {
    return "Usage: quorvel [FILE]...\n"
           "Shows a picture and converts it between BMP, JPEG and raw files.\n"
           "\n"
           "  FILE        opened at start as File > Open opens it: a BMP or JPEG file is\n"
           "              shown, a raw file asks for its depth; of several files the\n"
           "              first is opened and the others are named in a message\n"
           "  -h, --help  print this help and exit\n"
           "  --version   print the version and exit\n"
           "  --          every later argument is a file name\n"
           "\n"
           "Qt's own options (-platform NAME, -style NAME, ...) are accepted too.\n"
           "quorvel-cli runs the same operations from scripts: quorvel-cli --help\n";
}

std::string programVersionText() { return std::string("quorvel ") + QUORVEL_VERSION + "\n"; }

std::string fullPath(const std::string& path) {
    std::error_code failed;
    const std::filesystem::path absolute = std::filesystem::absolute(path, failed);
    if (failed) return path;
    // This works on the text alone: "/a/b/../c.bmp" becomes "/a/c.bmp" without a look at the disk,
    // so symbolic links are not followed.
    return absolute.lexically_normal().string();
}

std::string filesNotOpenedMessage(const std::vector<std::string>& notOpened) {
    std::string text = "Quorvel shows one picture at a time, so ";
    text += notOpened.size() == 1 ? "this file was not opened:" : "these files were not opened:";
    for (const std::string& path : notOpened) text += "\n" + path;
    return text;
}

} // namespace quorvel
