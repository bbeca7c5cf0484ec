// A candidate as a line of text and as a JSON object.
#include "rawfinder/rawfinder.h"

#include "rawfinder/stages.h"

#include <cstdio>

namespace quorvel {

// Turns a ranked candidate into display text or JSON, and looks up a format's red/blue partner in
// the swap table, matching either side of a pair; a format in no pair gives nullopt, which equals
// no format when scores are shared between twins.
std::optional<RawFormat> redBlueCounterpart(RawFormat format) {
    for (const rawfinder_detail::Swap& s : rawfinder_detail::kRedBlueSwaps) {
        if (format == s.from) return s.to;
        if (format == s.to) return s.from;
    }
    return std::nullopt;
}

std::string rawCandidateLine(const RawCandidate& c) {
    char score[16];
    // Two decimals: 0.987 prints as 0.99, and scores under 0.005 as 0.00.
    std::snprintf(score, sizeof score, "%.2f", c.score);
    return std::to_string(c.layout.width) + "x" + std::to_string(c.layout.height) + " " + rawFormatName(c.layout.format) +
           " offset " + std::to_string(c.layout.offset) + " stride " + std::to_string(c.layout.stride) +
           (c.layout.bottomUp ? " bottom-up" : "") + " score " + score +
           " (" + c.reason + ")";
}

std::string rawCandidateJson(const RawCandidate& c) {
    // Scores up to 1 and single-digit bits need 38 bytes with the terminator; snprintf would cut
    // longer text, breaking the JSON.
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "\"score\":%.4f,\"bits_per_byte\":%.4f", c.score, c.bitsPerByte);
    // The reason goes in unescaped, so it must hold no quotes or backslashes; bottom_up is written
    // only when true.
    return "{\"width\":" + std::to_string(c.layout.width) + ",\"height\":" + std::to_string(c.layout.height) +
           ",\"format\":\"" + rawFormatName(c.layout.format) + "\",\"offset\":" + std::to_string(c.layout.offset) +
           ",\"stride\":" + std::to_string(c.layout.stride) + ",\"layout\":\"" + rawLayoutText(c.layout) + "\"," + numbers +
           ",\"name_hint\":" + (c.nameHint ? "true" : "false") + (c.layout.bottomUp ? ",\"bottom_up\":true" : "") +
           ",\"reason\":\"" + c.reason + "\"}";
}

} // namespace quorvel
