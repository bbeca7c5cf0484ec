// The raw size rules: whether a size accounts for a file, the eight spin
// steps and the Autosize search, as plain operations on numbers.
#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

// Whether width x height x bytesPerPixel equals the file's length.
bool rawSizeFits(std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel, std::int64_t fileLength);

// The arrows of the four spin pairs, in layout order.
enum class SizeStep {
    WidthUp10,   // CSpinButton1 up
    WidthDown10, // CSpinButton1 down
    WidthUp1,    // CSpinButton2 up
    WidthDown1,  // CSpinButton2 down
    HeightUp10,  // CSpinButton3 up
    HeightDown10,
    HeightUp1,   // CSpinButton4 up
    HeightDown1,
};

// Whether the step moves Width (otherwise Height).
bool stepsWidth(SizeStep step);

// The field after the step: moved when that keeps it inside 10..1300 (Width)
// or 10..1000 (Height), never by a shorter step; otherwise unchanged.
std::int32_t steppedSize(std::int32_t value, SizeStep step);

struct AutosizeProposal {
    enum class Kind { InRange, OutOfRange, NoDivisor };
    Kind kind = Kind::NoDivisor;
    std::int32_t width = 0;  // AutoWidth
    std::int32_t height = 0; // AutoHeight
    float root = 0.0f;       // AutoRoot: the square root the search last started from
};

// One click of Autosize for a file of `fileLength` bytes at `bytesPerPixel`:
// a new search from just above the 32-bit float square root of the pixel
// count, unless `last` accounts for the whole file, in which case the search
// goes on above it. In range means 10..1300 x 10..1000. NoDivisor keeps the
// last height and the width the search ended at. A file of 2^31 - 1 bytes or
// more, past the 32-bit search and longer than any size the controls allow,
// throws Error(rawFileTooLongMessage(fileLength)) without a search.
AutosizeProposal proposeSize(std::int64_t fileLength, std::int32_t bytesPerPixel, const AutosizeProposal& last);

std::string rawFileTooLongMessage(std::int64_t length);

// Where one click's search ends for the pixel count P from the last width
// (P, last >= 0): the first width above `last` that divides P, or last + 1
// when no width up to P does. widthAfterSearch takes at most about 2 sqrt(P)
// steps; the Reference tries every width in turn, as the search is defined.
std::int64_t widthAfterSearch(std::int64_t p, std::int64_t last);
std::int64_t widthAfterSearchReference(std::int64_t p, std::int64_t last);

} // namespace quorvel
