/*
 * Makes the finder's choice the shown picture and keeps its number fields in step with one
 * another. The fields stay as text, and a step rewrites that text before going through
 * rawFinderFieldTyped, so a typed and a stepped number follow the same stride rule.
 */
#include "app/raw_finder.h"

#include <algorithm>
#include <cstdint>

namespace quorvel {

void useChosenRawLayout(const RawFinderView& view, MainWindowState& state, UndoLevel& undo, Picture& shown) {
    // Decoding may throw, so it comes before the shown picture, the window state and the kept Undo
    // picture are touched.
    Bitmap picture = chosenRawPicture(view);
    shown = Picture(std::move(picture));
    rawLayoutUsed(state, view.path);
    undoForgotten(state, undo);
}

namespace {

std::string& fieldText(RawFinderFields& fields, RawFinderField field) {
    switch (field) {
    case RawFinderField::Width: return fields.width;
    case RawFinderField::Offset: return fields.offset;
    case RawFinderField::Stride: break;
    }
    return fields.stride;
}

} // namespace

RawFinderFields rawFinderFieldsOf(const RawLayout& layout) {
    return {std::to_string(layout.width), std::to_string(layout.offset), std::to_string(layout.stride), false};
}

void rawFinderFieldTyped(RawFinderFields& fields, std::optional<RawFinderField> field, RawFormat format) {
    if (field == RawFinderField::Stride) {
        fields.strideByHand = true;
        return;
    }
    // An empty `field`, a format change, matches neither comparison and so recomputes the stride:
    // width 200 at 3 bytes a pixel gives 600.
    if (fields.strideByHand || field == RawFinderField::Offset) return;
    const std::optional<std::int64_t> width = wholeNumber(fields.width);
    // A width past any picture's side keeps the stride: it would only overflow.
    if (width && *width <= kMaxPictureSide) fields.stride = std::to_string(*width * rawBytesPerPixel(format));
}

void rawFinderFieldStepped(RawFinderFields& fields, RawFinderField field, int step, RawFormat format) {
    std::string& text = fieldText(fields, field);
    const std::optional<std::int64_t> value = wholeNumber(text);
    if (!value) return;
    const std::int64_t lowest = field == RawFinderField::Offset ? 0 : 1;
    // Stepping 5 by -10 gives 0 for an offset and 1 for a width or stride.
    text = std::to_string(std::max(lowest, *value + step));
    rawFinderFieldTyped(fields, field, format);
}

} // namespace quorvel
