// The raw layout finder's window as data: the ranked candidates of one dump,
// the layout its fields show, and the pictures it previews.
#pragma once

#include "rawfinder/rawfinder.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// The two readings of the same bytes with red and blue trading places, shown
// side by side when the finder cannot tell their order: candidates of the
// list, the higher ranked on the left.
struct RawRedBlueReadings {
    std::array<std::size_t, 2> candidates{};
    friend bool operator==(const RawRedBlueReadings&, const RawRedBlueReadings&) = default;
};

struct RawFinderView {
    std::string path;
    std::shared_ptr<const MappedFile> bytes; // mapped: only the parts looked at are read
    std::vector<RawCandidate> candidates; // best first
    RawLayout chosen;                     // what the fields show; its height follows from the length
    std::string problem;                  // why `chosen` cannot be read, empty when it can
    std::optional<std::size_t> chosenCandidate; // the candidate `chosen` is, until a field is edited
    // Both orders of red and blue, while the chosen candidate's is uncertain
    // and its counterpart is listed; one of the two is chosen.
    std::optional<RawRedBlueReadings> redBlue;
};

inline constexpr int kRawFinderCandidates = 9;

// Reads the file at `path` and ranks its layouts; the best is chosen. Throws
// Error when the file cannot be read. A dump no layout fits has no
// candidates and a problem saying so.
RawFinderView openRawFinderView(const std::string& path, int top = kRawFinderCandidates);

// A candidate's thumbnail clicked: its layout is chosen, with both orders of
// red and blue to pick from when the candidate's reason says "red/blue order
// uncertain" and the list holds the same reading with the two traded.
void chooseCandidate(RawFinderView& view, std::size_t index);

// One of the two readings side by side picked (0 the left, 1 the right): its
// candidate is chosen and both stay shown. Nothing happens without the two.
void chooseRedBlueReading(RawFinderView& view, int side);

// Which of the two readings is chosen (0 or 1); nothing without the two.
std::optional<int> chosenRedBlueSide(const RawFinderView& view);

// The readings to show side by side for the candidate at `index`: it and its
// counterpart, when its order is uncertain and the counterpart is listed.
std::optional<RawRedBlueReadings> redBlueReadingsOf(const std::vector<RawCandidate>& candidates, std::size_t index);

// A side-by-side reading's caption, its format, with an Alt letter on the
// channel it names first: "&rgb24", "&bgr24", "x&rgb32", "rgb565be-&bgr".
std::string redBlueReadingCaption(RawFormat format);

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

// What the line under the fields says: the problem, or the chosen layout
// ("rgb24:200x200/600"), with a second line asking for a pick while both
// orders of red and blue are shown.
std::string rawFinderLayoutNote(const RawFinderView& view);

// "640x480+54\nrgb565le 0.97": a thumbnail's caption (the offset only when
// not 0; "bgr24 bottom-up 0.99" for bottom-up rows).
std::string rawCandidateCaption(const RawCandidate& candidate);

} // namespace quorvel
