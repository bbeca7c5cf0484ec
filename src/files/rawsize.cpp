#include "files/rawsize.h"

#include <cmath>

namespace quorvel {

namespace {

void failSizeCheck(MainWindowState& state) {
    state.editMenusEnabled = false;
    state.refreshEnabled = false;
}

struct StepRule {
    bool width;
    int change;
};

StepRule ruleOf(SizeStep step) {
    switch (step) {
    case SizeStep::WidthUp10: return {true, 10};
    case SizeStep::WidthDown10: return {true, -10};
    case SizeStep::WidthUp1: return {true, 1};
    case SizeStep::WidthDown1: return {true, -1};
    case SizeStep::HeightUp10: return {false, 10};
    case SizeStep::HeightDown10: return {false, -10};
    case SizeStep::HeightUp1: return {false, 1};
    case SizeStep::HeightDown1: return {false, -1};
    }
    return {true, 0};
}

} // namespace

bool CheckRawSize(const WorkingState& working, MainWindowState& state) {
    const PictureSettings& s = working.settings;
    const std::int64_t bytes = std::int64_t{s.Width} * s.Height * s.RawInBytesPerPixel;
    if (bytes == working.RawFileSize) {
        state.refreshEnabled = true;
        return true;
    }
    failSizeCheck(state);
    return false;
}

void stepSize(WorkingState& working, MainWindowState& state, SizeStep step) {
    const StepRule rule = ruleOf(step);
    std::int32_t& field = rule.width ? working.settings.Width : working.settings.Height;
    const std::int32_t largest = rule.width ? kGridColumns : kGridRows;
    const std::int32_t moved = field + rule.change;
    if (moved >= 10 && moved <= largest) field = moved;
    (rule.width ? state.widthShown : state.heightShown) = field;
    CheckRawSize(working, state);
}

AutosizeProposal Autosize(WorkingState& working, MainWindowState& state) {
    const std::int32_t b = working.settings.RawInBytesPerPixel;
    const std::int32_t n = working.RawFileSize;
    const std::int32_t p = b != 0 ? n / b : 0;
    if (std::int64_t{working.AutoWidth} * working.AutoHeight * b != n) {
        working.AutoRoot = static_cast<float>(std::sqrt(static_cast<long double>(p)));
        working.AutoWidth = static_cast<std::int32_t>(std::floor(working.AutoRoot));
    }
    AutosizeProposal proposal{AutosizeProposal::Kind::NoDivisor, 0, 0};
    for (;;) {
        ++working.AutoWidth;
        if (p % working.AutoWidth == 0) {
            working.AutoHeight = p / working.AutoWidth;
            const bool inRange = working.AutoWidth >= 10 && working.AutoWidth <= kGridColumns &&
                                 working.AutoHeight >= 10 && working.AutoHeight <= kGridRows;
            if (inRange) {
                working.settings.Width = working.AutoWidth;
                working.settings.Height = working.AutoHeight;
                CheckRawSize(working, state);
                proposal.kind = AutosizeProposal::Kind::InRange;
            } else {
                failSizeCheck(state);
                proposal.kind = AutosizeProposal::Kind::OutOfRange;
            }
            break;
        }
        if (p <= working.AutoWidth) break;
    }
    proposal.width = working.AutoWidth;
    proposal.height = working.AutoHeight;
    state.widthShown = working.AutoWidth;
    state.heightShown = working.AutoHeight;
    return proposal;
}

} // namespace quorvel
