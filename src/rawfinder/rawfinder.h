// The raw layout finder: which byte layout, width, stride and header offset
// make an unknown dump a picture, ranked so the likeliest comes first.
#pragma once

#include "files/rawlayout.h"

#include <array>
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

// The figures the finder ranks by, for the tests that hold its faster loops
// to the plain ones: the width scans and the code length of every reading it
// tries, over its quick and its full sample.
struct RawCodeLength {
    double bitsPerByte = 0;
    std::size_t bytes = 0;
    std::array<double, 4> laneSameAsLeft{}; // for 16- and 32-bit pixels: how constant each byte lane is
    std::array<double, 4> laneBits{};       // bits per pixel of each lane under its best predictor
};
struct RawReadingFigures {
    RawFormat format;
    std::size_t width, stride, phase;
    RawCodeLength quick, full;
};
struct RawFinderFigures {
    std::vector<double> vertical;                    // mean |p - up| by stride in bytes
    std::array<std::vector<double>, 5> gradient;     // [bytes per pixel]: mean |(p - up) - (left - upleft)|
    std::array<std::vector<double>, 5> laneVertical; // [bytes per pixel]: of the smoothest byte lane
    std::vector<RawReadingFigures> readings;
};
RawFinderFigures rawFinderFigures(const std::uint8_t* bytes, std::size_t length, std::string_view fileName);
// The same by the plain loops, stride by stride and pixel by pixel as the
// figures are defined: the reference the faster loops are tested against.
RawFinderFigures rawFinderFiguresReference(const std::uint8_t* bytes, std::size_t length, std::string_view fileName);

// The evidence the finder ranks a dump's readings by, for fitting its weights
// offline (scripts/fit_raw_finder.py): every reading given the full look, its
// figures named by rawEvidenceNames(), and for a reading whose red and blue
// may trade places the figures of rawRedBlueEvidenceNames() in its own order.
struct RawReadingEvidence {
    RawFormat format;
    std::size_t width, stride, phase;
    std::vector<double> evidence;
    std::vector<double> redBlue; // empty when red and blue cannot trade places
    double cost = 0;             // under the weights now built in, name hints left out
};
std::vector<RawReadingEvidence> rawFinderEvidence(const std::uint8_t* bytes, std::size_t length);
std::vector<std::string> rawEvidenceNames();
std::vector<std::string> rawRedBlueEvidenceNames();

// What a candidate's reason says when the bytes hardly tell red from blue.
inline constexpr const char* kRedBlueOrderUncertain = "red/blue order uncertain";

// The format of the same pixels with red and blue trading places (rgb24 and
// bgr24, rgb565be and rgb565be-bgr, ...); nothing for a format without one.
std::optional<RawFormat> redBlueCounterpart(RawFormat format);

// `600x400 rgb565le offset 0 stride 1200 score 0.97 (name hint, rows continue)`
std::string rawCandidateLine(const RawCandidate& candidate);
// One JSON object: {"width":600,"height":400,"format":"rgb565le",...}
std::string rawCandidateJson(const RawCandidate& candidate);

} // namespace quorvel
