#include "files/rawsize.h"

#include "common/error.h"
#include "common/state.h"

#include <cmath>
#include <string>

namespace quorvel {

namespace {

std::int32_t stepChange(SizeStep step) {
    switch (step) {
    case SizeStep::WidthUp10:
    case SizeStep::HeightUp10: return 10;
    case SizeStep::WidthDown10:
    case SizeStep::HeightDown10: return -10;
    case SizeStep::WidthUp1:
    case SizeStep::HeightUp1: return 1;
    case SizeStep::WidthDown1:
    case SizeStep::HeightDown1: return -1;
    }
    return 0;
}

} // namespace

bool rawSizeFits(std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel, std::int64_t fileLength) {
    return std::int64_t{width} * height * bytesPerPixel == fileLength;
}

bool stepsWidth(SizeStep step) {
    return step == SizeStep::WidthUp10 || step == SizeStep::WidthDown10 || step == SizeStep::WidthUp1 ||
           step == SizeStep::WidthDown1;
}

std::int32_t steppedSize(std::int32_t value, SizeStep step) {
    const std::int32_t largest = stepsWidth(step) ? kGridColumns : kGridRows;
    const std::int32_t moved = value + stepChange(step);
    return moved >= 10 && moved <= largest ? moved : value;
}

std::string rawFileTooLongMessage(std::int64_t length) {
    return "The raw file holds " + std::to_string(length) + " bytes; a raw picture of at most " +
           std::to_string(kGridColumns) + " x " + std::to_string(kGridRows) + " pixels holds at most " +
           std::to_string(kRawBufferBytes);
}

std::int64_t widthAfterSearchReference(std::int64_t p, std::int64_t last) {
    std::int64_t width = last;
    for (;;) {
        ++width;
        if (p % width == 0 || p <= width) return width;
    }
}

std::int64_t widthAfterSearch(std::int64_t p, std::int64_t last) {
    // The plain search stops at the first divisor of P above `last`, or at
    // last + 1 once that reaches P. P = 0 is divisible by every width, and
    // P itself always divides P, so only a search starting at P or beyond ends
    // without a divisor.
    if (p == 0 || last >= p) return last + 1;
    // Divisors up to the integer square root are tried one by one; a divisor
    // d above it is P / e for a divisor e below it, and d grows as e falls:
    // d > m exactly when e * m < P, so e is tried from (P - 1) / m down to 1.
    std::int64_t width = last + 1;
    for (; width <= p / width; ++width)
        if (p % width == 0) return width;
    const std::int64_t m = width - 1;
    for (std::int64_t e = (p - 1) / m; e >= 1; --e)
        if (p % e == 0) return p / e;
    return p; // not reached: e = 1 divides P
}

AutosizeProposal proposeSize(std::int64_t fileLength, std::int32_t bytesPerPixel, const AutosizeProposal& last) {
    // The search runs in 32-bit widths: from 2^31 - 1 bytes on, the width would
    // pass the largest int. No size the controls allow fits such a file anyway.
    if (fileLength >= std::int64_t{INT32_MAX}) throw Error(rawFileTooLongMessage(fileLength));
    const std::int32_t b = bytesPerPixel;
    const auto n = static_cast<std::int32_t>(fileLength);
    const std::int32_t p = b != 0 ? n / b : 0;
    AutosizeProposal proposal{AutosizeProposal::Kind::NoDivisor, last.width, last.height, last.root};
    if (std::int64_t{last.width} * last.height * b != n) {
        proposal.root = static_cast<float>(std::sqrt(static_cast<long double>(p)));
        proposal.width = static_cast<std::int32_t>(std::floor(proposal.root));
    }
    proposal.width = static_cast<std::int32_t>(widthAfterSearch(p, proposal.width));
    if (p % proposal.width == 0) {
        proposal.height = p / proposal.width;
        const bool inRange = proposal.width >= 10 && proposal.width <= kGridColumns && proposal.height >= 10 &&
                             proposal.height <= kGridRows;
        proposal.kind = inRange ? AutosizeProposal::Kind::InRange : AutosizeProposal::Kind::OutOfRange;
    }
    return proposal;
}

} // namespace quorvel
