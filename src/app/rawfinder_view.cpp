/*
 * Holds the logic of the raw layout finder's window, apart from any drawing. Opening maps a file,
 * ranks its layouts and chooses the first; after that a thumbnail, a red/blue pick or edited
 * fields replace `chosen`. The preview, the note and the full picture are all made from that one
 * view. Candidates are referred to by their index in the list, so the list must keep its order
 * while chosenCandidate or redBlue is set.
 */
#include "app/rawfinder_view.h"

#include "common/error.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace quorvel {

std::optional<std::int64_t> wholeNumber(const std::string& text) {
    std::int64_t v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character it cannot use, so the end test refuses "12a"; a
    // leading space or plus sign and a number too large for 64 bits fail as errors, and "-5"
    // parses but is refused by its sign.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || v < 0) return std::nullopt;
    return v;
}

namespace {

void setProblem(RawFinderView& view) {
    // Without a file the layout is judged against a length of 0.
    view.problem = rawLayoutProblem(view.chosen, view.bytes ? view.bytes->size() : 0);
}

} // namespace

RawFinderView openRawFinderView(const std::string& path, int top) {
    RawFinderView view;
    view.path = path;
    view.bytes = readRawLayoutFile(path);
    view.candidates = findRawLayouts(view.bytes->data(), view.bytes->size(), path, top);
    if (view.candidates.empty()) {
        // An all-zero layout gives the fields something to show. The problem is worded here
        // instead of by setProblem, because it concerns the search and not this layout.
        view.chosen = RawLayout{RawFormat::Gray8, 0, 0, 0, 0};
        view.problem = "no layout of " + std::to_string(kFinderMinWidth) + " to " + std::to_string(kFinderMaxWidth) +
                       " pixels a row fits its " + std::to_string(view.bytes->size()) + " bytes";
        return view;
    }
    chooseCandidate(view, 0);
    return view;
}

void chooseCandidate(RawFinderView& view, std::size_t index) {
    // An index past the list leaves the view as it was.
    if (index >= view.candidates.size()) return;
    view.chosen = rawLayoutShown(view.candidates[index].layout);
    view.chosenCandidate = index;
    view.redBlue = redBlueReadingsOf(view.candidates, index);
    // Comes after `chosen` is replaced, so that the problem belongs to the new layout.
    setProblem(view);
}

void chooseRedBlueReading(RawFinderView& view, int side) {
    if (!view.redBlue || (side != 0 && side != 1)) return;
    // The pair stays as it is, whichever of the two is chosen.
    const RawRedBlueReadings shown = *view.redBlue;
    // chooseCandidate works out redBlue afresh from the picked candidate's own reason, which may
    // not call the order uncertain; hence the copy taken before and put back after.
    chooseCandidate(view, shown.candidates[static_cast<std::size_t>(side)]);
    view.redBlue = shown;
}

// The sides are told apart by candidate index, so once editLayout has cleared chosenCandidate
// neither side counts as chosen.
std::optional<int> chosenRedBlueSide(const RawFinderView& view) {
    if (!view.redBlue || !view.chosenCandidate) return std::nullopt;
    for (int side = 0; side < 2; ++side)
        if (view.redBlue->candidates[static_cast<std::size_t>(side)] == *view.chosenCandidate) return side;
    return std::nullopt;
}

namespace {

// Of a pair that trades red and blue, the one that names blue first.
bool blueFirst(RawFormat format) {
    return redBlueCounterpart(format) && std::string_view(rawFormatName(format)).find("bgr") != std::string_view::npos;
}

} // namespace

std::optional<RawRedBlueReadings> redBlueReadingsOf(const std::vector<RawCandidate>& candidates, std::size_t index) {
    if (index >= candidates.size()) return std::nullopt;
    const RawCandidate& own = candidates[index];
    const std::optional<RawFormat> counterpart = redBlueCounterpart(own.layout.format);
    // The uncertainty is known from the wording of the reason, so that text has to contain
    // kRedBlueOrderUncertain for the pair to appear.
    if (!counterpart || own.reason.find(kRedBlueOrderUncertain) == std::string::npos) return std::nullopt;
    // The counterpart must match in every compared part of the layout but the format. As the list
    // runs best first, the smaller index goes left: candidate 4 with its counterpart at 1 gives
    // {1, 4}.
    RawLayout traded = own.layout;
    traded.format = *counterpart;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i].layout == traded)
            return RawRedBlueReadings{{std::min(index, i), std::max(index, i)}};
    return std::nullopt;
}

std::string redBlueReadingCaption(RawFormat format) {
    std::string name = rawFormatName(format);
    if (!redBlueCounterpart(format)) return name;
    // The blue-first name of rgb565be's pair holds "rgb" too: its own "bgr" is the last.
    const std::size_t at = blueFirst(format) ? name.rfind("bgr") : name.find("rgb");
    // In "rgb565be-bgr" the last "bgr" starts at 9, which gives "rgb565be-&bgr"; a name with
    // neither order in it stays without an Alt letter.
    if (at != std::string::npos) name.insert(at, "&");
    return name;
}

std::string rawFinderLayoutNote(const RawFinderView& view) {
    // A problem replaces the whole note, including the request to pick a reading.
    if (!view.problem.empty()) return view.problem;
    return rawLayoutText(view.chosen) + (view.redBlue ? "\n" + std::string(kRedBlueOrderUncertain) + ": pick a reading" : "");
}

void editLayout(RawFinderView& view, RawFormat format, const std::string& width, const std::string& offset,
                const std::string& stride) {
    // The layout is the fields' own now, no candidate's.
    view.chosenCandidate.reset();
    view.redBlue.reset();
    const auto w = wholeNumber(width), o = wholeNumber(offset), s = wholeNumber(stride);
    // Returning here leaves `chosen` at the layout it had before the edit.
    if (!w || !o || !s) {
        view.problem = "width, offset and stride are whole numbers of pixels and bytes";
        return;
    }
    const std::int64_t length = view.bytes ? static_cast<std::int64_t>(view.bytes->size()) : 0;
    // Bottom-up rows are the file's, not the fields': they stay as chosen.
    view.chosen = RawLayout{format, *w, 0, *o, *s, view.chosen.bottomUp};
    // These bounds keep the row product small, the divisor above 0 and the remaining length from
    // going negative. Outside them the height stays 0 for setProblem to judge.
    if (*w >= 1 && *w <= kMaxPictureSide && *s >= 1 && *o <= length) {
        const std::int64_t row = *w * rawBytesPerPixel(format);
        // The last row needs its pixels but no padding after them. With 1240 bytes, offset 0, rows
        // of 600 bytes and stride 640, (1240 - 600) / 640 + 1 gives 2 rows, where 1240 / 640 would
        // give 1.
        if (length - *o >= row) view.chosen.height = (length - *o - row) / *s + 1;
        // A height beyond the limit is cut to it, so a narrow reading still previews.
        view.chosen = rawLayoutShown(view.chosen);
    }
    setProblem(view);
}

Bitmap rawLayoutPreview(const RawFinderView& view, const RawLayout& layout, int maxSide) {
    // The layout is checked against the file's length before the loops below compute addresses
    // from it.
    if (!view.bytes || maxSide < 1 || !rawLayoutProblem(layout, view.bytes->size()).empty()) return {};
    // Capped at 1, so a small picture is not enlarged: 400x200 with maxSide 100 has scale 0.25 and
    // becomes 100x50.
    const double scale = std::min(1.0, static_cast<double>(maxSide) / static_cast<double>(std::max(layout.width, layout.height)));
    const int w = std::max(1, static_cast<int>(static_cast<double>(layout.width) * scale));
    // A very flat picture keeps one row: 4000x10 at maxSide 100 would otherwise come to 0.
    const int h = std::max(1, static_cast<int>(static_cast<double>(layout.height) * scale));
    Bitmap preview = Bitmap::unfilled(w, h);
    const int bpp = rawBytesPerPixel(layout.format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::int64_t sx = std::min<std::int64_t>(layout.width - 1, x * layout.width / w);
            std::int64_t sy = std::min<std::int64_t>(layout.height - 1, y * layout.height / h);
            // Row 0 of the preview is the top of the picture, which a bottom-up file stores last:
            // of 200 rows, 0 becomes 199.
            if (layout.bottomUp) sy = layout.height - 1 - sy;
            preview.setPixel(x, y, decodeRawLayoutPixel(view.bytes->data() + layout.offset + sy * layout.stride + sx * bpp, layout.format));
        }
    return preview;
}

Bitmap chosenRawPicture(const RawFinderView& view) {
    if (!view.bytes) throw Error(view.path + ": no file is open");
    if (!view.problem.empty() && view.candidates.empty()) throw Error(view.path + ": " + view.problem);
    return decodeRawLayout(view.bytes->data(), view.bytes->size(), view.chosen, view.path);
}

std::string rawCandidateCaption(const RawCandidate& c) {
    char score[16];
    // Two decimals are kept, so 0.974 reads 0.97; snprintf cuts anything longer than the buffer.
    std::snprintf(score, sizeof score, "%.2f", c.score);
    return std::to_string(c.layout.width) + "x" + std::to_string(c.layout.height) +
           (c.layout.offset ? "+" + std::to_string(c.layout.offset) : "") + "\n" + rawFormatName(c.layout.format) +
           (c.layout.bottomUp ? " bottom-up " : " ") + score;
}

} // namespace quorvel
