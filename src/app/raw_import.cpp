/*
 * Runs a raw import from depth to picture. The chosen depth is stored and the file loaded;
 * stepping or Autosize then looks for a width and height whose byte count equals the file's, and
 * Refresh decodes at that size. WorkingState carries the numbers and the loaded bytes between
 * these calls, while MainWindowState is told of each outcome through the functions of
 * window_state.
 */
#include "app/raw_import.h"

#include "app/integer_text.h"
#include "common/error.h"
#include "files/raw.h"

namespace quorvel {

std::int32_t depthListNumber(const std::string& text, MainWindowState& state, void (*refused)(MainWindowState&)) {
    try {
        return StrToInt(text);
    } catch (...) {
        // Any exception type is caught and passed on unchanged; the caller's function picks which
        // list asks for the focus.
        refused(state);
        throw;
    }
}

DepthChoice rawInputDepthChosen(WorkingState& working, MainWindowState& state, const std::string& text,
                                const std::string& path) {
    // The depth is stored before it is checked: 24 becomes 3 and goes on, while 32 becomes 4,
    // stays in the settings and is answered with Invalid.
    working.settings.RawInBytesPerPixel = depthListNumber(text, state, rawInputDepthRefused) / 8;
    if (!validRawBytesPerPixel(working.settings.RawInBytesPerPixel)) {
        rawInputDepthRefused(state);
        return DepthChoice::Invalid;
    }
    try {
        LoadRawFile(working, path);
    } catch (...) {
        rawFileUnreadable(state);
        throw;
    }
    rawFileRead(state);
    // The note needs RawFileSize, so it is made after LoadRawFile has returned.
    rawFileNoted(state, rawFileNote(working.RawFileSize, working.settings.RawInBytesPerPixel));
    return DepthChoice::Accepted;
}

std::string rawFileNote(std::int64_t fileSize, int bytesPerPixel) {
    if (bytesPerPixel <= 0) return {};
    // Whole-number division: 2 bytes at 3 bytes a pixel give 0 pixels.
    if (fileSize / bytesPerPixel == 0) return "The file holds no whole pixel.";
    // The product is taken in 64 bits. At 3 bytes a pixel the limit is 3,900,000 bytes, and a file
    // of just that length gets no note.
    if (fileSize > std::int64_t{kGridColumns} * kGridRows * bytesPerPixel)
        return "The file is larger than the 1300 \u00D7 1000 pixels the import shows, so Refresh stays off. "
               "Tools \u203A \"Find raw layout...\" reads it.";
    return {};
}

bool CheckRawSize(const WorkingState& working, MainWindowState& state) {
    const PictureSettings& s = working.settings;
    const bool fits = rawSizeFits(s.Width, s.Height, s.RawInBytesPerPixel, working.RawFileSize);
    if (fits) sizeCheckPassed(state);
    else sizeCheckFailed(state);
    return fits;
}

void stepSize(WorkingState& working, MainWindowState& state, SizeStep step) {
    PictureSettings& s = working.settings;
    if (stepsWidth(step)) {
        s.Width = steppedSize(s.Width, step);
        widthStepped(state, s.Width);
    } else {
        s.Height = steppedSize(s.Height, step);
        heightStepped(state, s.Height);
    }
    // The check reads the settings, so it follows the step; each arrow click thereby decides anew
    // whether Refresh is enabled.
    CheckRawSize(working, state);
}

AutosizeProposal Autosize(WorkingState& working, MainWindowState& state) {
    // The proposal kept from the click before goes into proposeSize, which lets repeated clicks
    // move on from it.
    const AutosizeProposal last{AutosizeProposal::Kind::NoDivisor, working.AutoWidth, working.AutoHeight, working.AutoRoot};
    AutosizeProposal proposal;
    try {
        proposal = proposeSize(working.RawFileSize, working.settings.RawInBytesPerPixel, last);
    } catch (const Error&) {
        sizeCheckFailed(state); // a file no size fits
        throw;
    }
    // Reached when proposeSize has not thrown; the next click starts from these three, whichever
    // kind the proposal is.
    working.AutoRoot = proposal.root;
    working.AutoWidth = proposal.width;
    working.AutoHeight = proposal.height;
    switch (proposal.kind) {
    case AutosizeProposal::Kind::InRange:
        working.settings.Width = proposal.width;
        working.settings.Height = proposal.height;
        // Width and Height must be set first, since the check reads them from the settings.
        CheckRawSize(working, state);
        break;
    case AutosizeProposal::Kind::OutOfRange: proposalOutOfRange(state); break;
    case AutosizeProposal::Kind::NoDivisor: break;
    }
    // The edits get the numbers for every kind of proposal, so after one that is not in range they
    // can differ from the settings' Width and Height.
    sizeProposed(state, proposal.width, proposal.height);
    return proposal;
}

void refreshClicked(WorkingState& working, MainWindowState& state, Picture& shown) {
    // The decoder fills the grid that colorGridBitmap then reads, so the two calls cannot trade
    // places.
    DecodeRawToGrid(working, working.settings);
    shown = Picture(colorGridBitmap(working, working.settings));
    rawPictureShown(state);
}

} // namespace quorvel
