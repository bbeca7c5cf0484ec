// The raw layout finder: which byte layout, width, stride and header offset
// make an unknown dump a picture, ranked so the likeliest comes first.
#pragma once

#include "files/rawlayout.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

struct RawCandidate {
    RawLayout layout;
    double score = 0;         // 0..1; the scores of all candidates add up to at most 1
    double bitsPerByte = 0;   // code length of the tail sample under this layout
    bool nameHint = false;    // the file name named its size or format
    std::string reason;       // one line: "name hint, rows continue"
};

// What a file name says: "640x480", "640X480", "_w640_h480", and format
// tokens ("gray", "y8", "rgb565", "rgb565le", "bgr24", "rgba", ...).
struct RawNameHints {
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    std::vector<RawFormat> formats; // empty: no format named
};
RawNameHints rawNameHints(std::string_view fileName);

// Widths the finder tries.
inline constexpr std::int64_t kFinderMinWidth = 8;
inline constexpr std::int64_t kFinderMaxWidth = 4096;

// The best `top` candidates for the dump, best first; `fileName` (may be empty)
// gives name hints. Reads only inside [bytes, bytes + length); a dump too short
// for two rows of the narrowest width gives no candidates.
std::vector<RawCandidate> findRawLayouts(const std::uint8_t* bytes, std::size_t length, std::string_view fileName,
                                         int top);

// `600x400 rgb565le offset 0 stride 1200 score 0.97 (name hint, rows continue)`
std::string rawCandidateLine(const RawCandidate& candidate);
// One JSON object: {"width":600,"height":400,"format":"rgb565le",...}
std::string rawCandidateJson(const RawCandidate& candidate);

} // namespace quorvel
