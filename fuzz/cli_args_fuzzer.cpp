// quorvel-cli's option parser on any argument list (the input split at NUL
// bytes): the options or a usage error, never a crash. Parsing only: no file
// is read or written.
#include "cli/command.h"
#include "cli/options.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel::cli;
    static const std::vector<std::string> kAllOptions = {
        "--in-bits", "--out-bits", "--size", "--autosize", "--clicks", "--graph",
        "--angle", "--algorithm", "--position", "--interpolation"};
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back() += static_cast<char>(data[i]);
    }
    try {
        parseOptions(args, kAllOptions);
    } catch (const UsageError&) {
    }
    return 0;
}
