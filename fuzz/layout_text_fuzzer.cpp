// The --layout text on any bytes: refused, or a layout whose printed text
// reads back as the same layout, and whose problem with a file of any length
// is worked out without overflow (the sanitizers stop at any).
#include "files/rawlayout.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel;
    // The first 8 bytes, where there are, give the file length to check against.
    std::uint64_t length = 0;
    if (size >= 8) {
        std::memcpy(&length, data, 8);
        data += 8;
        size -= 8;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<RawLayout> layout = parseRawLayout(text);
    if (!layout) return 0;
    const std::string printed = rawLayoutText(*layout);
    if (parseRawLayout(printed) != layout) std::abort();
    if (rawLayoutText(*parseRawLayout(printed)) != printed) std::abort();
    const std::string problem = rawLayoutProblem(*layout, length);
    const std::optional<std::int64_t> needed = rawLayoutBytesNeeded(*layout);
    // A layout without a problem fits the file.
    if (problem.empty() && (!needed || static_cast<std::uint64_t>(*needed) > length)) std::abort();
    return 0;
}
