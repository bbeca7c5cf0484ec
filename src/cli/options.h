// quorvel-cli: the options the commands share, and reading a raw input file.
#pragma once

#include "app/state.h"
#include "files/picture.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvel::cli {

struct Options {
    std::vector<std::string> positional;
    std::optional<int> inBits;   // --in-bits 8|16|24
    std::optional<int> outBits;  // --out-bits 8|16|24
    std::optional<std::pair<int, int>> size; // --size WxH
    bool autosize = false;       // --autosize
    std::optional<long> clicks;  // --clicks K
};

// Parses the arguments after the command name; the options each command
// accepts are listed in `allowed` ("--in-bits", ...). Throws UsageError.
Options parseOptions(const std::vector<std::string>& args, const std::vector<std::string>& allowed);

// Reads a raw file into `working` at --in-bits, sized by --size (checked
// against the file length as the size check does) or by the first in-range
// Autosize proposal, and returns the picture Refresh shows. Throws Error for
// a file that cannot be read or a size that does not account for it.
Picture readRawPicture(WorkingState& working, const std::string& path, const Options& options);

// Prefixes the message with the path unless it already names the file.
std::string namingFile(const std::string& path, const std::string& message);

} // namespace quorvel::cli
