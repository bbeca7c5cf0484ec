#include "files/rawsize.h"

#include "common/state.h"

#include <cmath>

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

AutosizeProposal proposeSize(std::int32_t fileLength, std::int32_t bytesPerPixel, const AutosizeProposal& last) {
    const std::int32_t b = bytesPerPixel;
    const std::int32_t n = fileLength;
    const std::int32_t p = b != 0 ? n / b : 0;
    AutosizeProposal proposal{AutosizeProposal::Kind::NoDivisor, last.width, last.height, last.root};
    if (std::int64_t{last.width} * last.height * b != n) {
        proposal.root = static_cast<float>(std::sqrt(static_cast<long double>(p)));
        proposal.width = static_cast<std::int32_t>(std::floor(proposal.root));
    }
    for (;;) {
        ++proposal.width;
        if (p % proposal.width == 0) {
            proposal.height = p / proposal.width;
            const bool inRange = proposal.width >= 10 && proposal.width <= kGridColumns && proposal.height >= 10 &&
                                 proposal.height <= kGridRows;
            proposal.kind = inRange ? AutosizeProposal::Kind::InRange : AutosizeProposal::Kind::OutOfRange;
            break;
        }
        if (p <= proposal.width) break;
    }
    return proposal;
}

} // namespace quorvel
