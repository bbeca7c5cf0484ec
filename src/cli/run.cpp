// quorvel-cli: the commands' dispatch, its exit status and the last guard
// against a failure no command named.
#include "cli/run.h"

#include "cli/command.h"
#include "cli/options.h"

#include "common/error.h"
#include "common/parallel.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>

namespace quorvel::cli {
namespace {

// Turns the argument vector into an exit status. runCli calls run, which takes out the thread
// option, answers general help and version requests itself and hands what remains to the command
// named by the first argument. The status then passes through afterFlushingOutput, which can turn
// it into a failure. Usage errors are caught inside run, while other exceptions travel up to
// runCli. The command table serves both the lookup and the usage text, so its order is the order
// of the listing.
const std::vector<const Command*>& allCommands() {
    static const std::vector<const Command*> commands = {&infoCommand(),     &convertCommand(),   &autosizeCommand(), &filterCommand(),
                                                          &equalizeCommand(), &histogramCommand(), &exportCommand(),
                                                          &rotateCommand(),   &zoomCommand(),
                                                          &guessCommand(),    &importCCommand()};
    return commands;
}

void printUsage(std::ostream& out) {
    out << "Usage: quorvel-cli COMMAND [OPTIONS] ARGS\n"
           "       quorvel-cli COMMAND --help\n"
           "       quorvel-cli --help | --version\n\nCommands:\n";
    for (const Command* c : allCommands()) out << "  " << c->name << ' ' << c->synopsis << '\n';
    out << "\n--threads N (anywhere before --) splits the pixel loops across N threads; the default is\n"
           "QUORVEL_THREADS from the environment, else every processor the program may use.\n";
    out << "\nAfter -- every argument is a file name, even one that starts with dashes.\n";
    out << "\nExit status: 0 done, 1 the operation failed (message on standard error), 2 usage error.\n";
}

// Takes --threads N out of the arguments before "--" and sets the count.
std::vector<std::string> takeThreadCount(const std::vector<std::string>& args) {
    // The whole text must be a number in range: "0", "1025" and "4x" each give no count and raise
    // UsageError, which run reports before it looks for a command.
    const auto takeCount = [](const std::string& value) {
        const std::optional<int> threads = threadCountFromText(value);
        if (!threads) throw UsageError("--threads takes 1 to " + std::to_string(kMaxThreads) + ", not '" + value + "'");
        setThreadCount(*threads);
    };
    return parseOptionTable(args, {{"--threads", true, takeCount}}, {OtherArguments::LeftInPlace});
}

int run(int argc, char** argv) {
    std::vector<std::string> args;
    try {
        args = takeThreadCount(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& e) {
        std::cerr << "quorvel-cli: " << e.what() << '\n';
        return kUsage;
    }
    // Also reached when --threads and its value were the only arguments. Usage goes to standard
    // error here because nothing was asked for; --help prints the same text to standard output and
    // succeeds.
    if (args.empty()) {
        printUsage(std::cerr);
        return kUsage;
    }
    if (args[0] == "--help" || args[0] == "-h") {
        printUsage(std::cout);
        return kSuccess;
    }
    if (args[0] == "--version") {
        std::cout << "quorvel-cli " << QUORVEL_VERSION << '\n';
        return kSuccess;
    }
    for (const Command* c : allCommands()) {
        if (args[0] != c->name) continue;
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        // Help is answered here only when it is the command's sole argument; beside others it is
        // passed on to the command.
        if (rest.size() == 1 && (rest[0] == "--help" || rest[0] == "-h")) {
            std::cout << "Usage: quorvel-cli " << c->name << ' ' << c->synopsis << "\n\n" << c->help << '\n';
            return kSuccess;
        }
        try {
            // Only UsageError is handled here, since its message needs this command's synopsis;
            // anything else leaves run and ends as status 1 in runCli.
            return c->run(rest);
        } catch (const UsageError& e) {
            std::cerr << "quorvel-cli: " << e.what() << "\nUsage: quorvel-cli " << c->name << ' ' << c->synopsis << '\n';
            return kUsage;
        }
    }
    std::cerr << "quorvel-cli: unknown command '" << args[0] << "'\n";
    printUsage(std::cerr);
    return kUsage;
}

// What was printed must have reached standard output, a full disk or
// /dev/full included: a lost write fails the run.
int afterFlushingOutput(int status) {
    // Cleared so that an errno left by earlier work is not reported as the reason for a failed
    // flush.
    errno = 0;
    std::cout.flush();
    std::fflush(stdout);
    // Saved at once, before later calls can change it.
    const int error = errno;
    // Both error states persist, so a write lost earlier in the run is noticed even if this flush
    // succeeds; errno may then be 0 and no reason is printed.
    if (!std::ferror(stdout) && std::cout) return status;
    std::cerr << "quorvel-cli: Cannot write standard output";
    if (error != 0) std::cerr << " (" << std::strerror(error) << ')';
    std::cerr << '\n';
    return kFailure;
}

} // namespace

int runCli(int argc, char** argv) {
    try {
        return afterFlushingOutput(run(argc, argv));
    } catch (const Error& e) {
        std::cerr << "quorvel-cli: " << failureText(e) << '\n';
    } catch (const std::bad_alloc&) {
        std::cerr << "quorvel-cli: Out of memory.\n";
    } catch (const std::exception& e) {
        std::cerr << "quorvel-cli: " << unexpectedFailureText(e.what()) << '\n';
    } catch (...) {
        std::cerr << "quorvel-cli: " << unexpectedFailureText("") << '\n';
    }
    // Output printed before the exception is still flushed; the status is kFailure either way.
    return afterFlushingOutput(kFailure);
}

} // namespace quorvel::cli
