// The raw layout decoder and finder on a dump of any length and content.
//
// Input: byte 0 picks the format and whether the name carries hints, bytes
// 1-8 the width, height, offset and stride (16 bits each, little-endian);
// the rest is the dump. Every candidate the finder gives must decode.
#include "common/error.h"
#include "rawfinder/rawfinder.h"
#include "files/rawlayout.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel;
    if (size < 9) return 0;
    const auto half = [data](std::size_t at) { return std::int64_t{data[at]} | (std::int64_t{data[at + 1]} << 8); };
    const RawLayout layout{kAllRawFormats[data[0] % kAllRawFormats.size()], half(1), half(3), half(5), half(7)};
    const std::uint8_t* dump = data + 9;
    const std::size_t length = size - 9;
    try {
        const Bitmap b = decodeRawLayout(dump, length, layout, "fuzz.raw");
        if (b.width() != layout.width || b.height() != layout.height) std::abort();
    } catch (const Error&) {
        if (rawLayoutProblem(layout, length).empty()) std::abort();
    }
    const char* name = (data[0] & 0x80) ? "shot_w40_h30_rgb565le.raw" : "dump.raw";
    for (const RawCandidate& c : findRawLayouts(dump, length, name, 3)) {
        if (!rawLayoutProblem(c.layout, length).empty() || c.score < 0 || c.score > 1) std::abort();
        decodeRawLayout(dump, length, c.layout, "fuzz.raw");
    }
    return 0;
}
