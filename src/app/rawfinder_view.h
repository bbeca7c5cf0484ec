// The raw layout finder's window as data: the ranked candidates of one dump,
// the layout its fields show, and the pictures it previews.
#pragma once

#include "files/rawfinder.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

struct RawFinderView {
    std::string path;
    std::shared_ptr<const MappedFile> bytes; // mapped: only the parts looked at are read
    std::vector<RawCandidate> candidates; // best first
    RawLayout chosen;                     // what the fields show; its height follows from the length
    std::string problem;                  // why `chosen` cannot be read, empty when it can
};

inline constexpr int kRawFinderCandidates = 9;

// Reads the file at `path` and ranks its layouts; the best is chosen. Throws
// Error when the file cannot be read. A dump no layout fits has no
// candidates and a problem saying so.
RawFinderView openRawFinderView(const std::string& path, int top = kRawFinderCandidates);

// A candidate's thumbnail clicked: its layout is chosen.
void chooseCandidate(RawFinderView& view, std::size_t index);

// A field's text as a whole number from 0 up: digits alone; nothing for
// any other text.
std::optional<std::int64_t> wholeNumber(const std::string& text);

// The fields edited: width, offset and stride as typed, the format as listed
// (bottom-up rows, which only a file's header tells, stay as chosen).
// The height is the most rows the file holds; a text that is no whole number,
// or a layout the file cannot hold, sets the problem (the fields keep what
// was typed, the preview shows nothing).
void editLayout(RawFinderView& view, RawFormat format, const std::string& width, const std::string& offset,
                const std::string& stride);

// `layout` of the view's dump drawn at most `maxSide` pixels a side, each
// pixel the one its top-left corner falls on: only the pixels shown are read.
// An empty bitmap for a layout the dump cannot hold.
Bitmap rawLayoutPreview(const RawFinderView& view, const RawLayout& layout, int maxSide);

// The chosen layout's whole picture. Throws Error with the problem when there is one.
Bitmap chosenRawPicture(const RawFinderView& view);

// "640x480+54\nrgb565le 0.97": a thumbnail's caption (the offset only when
// not 0; "bgr24 bottom-up 0.99" for bottom-up rows).
std::string rawCandidateCaption(const RawCandidate& candidate);

} // namespace quorvel
