/*
 * Keeps the window's data in step: a changed setting is stored in the view, then the picture is
 * made again from the chosen array, layout and typed size. Opening a file comes first, since it
 * fills the array list the other steps index. A picture that cannot be made leaves its reason in
 * the view instead of throwing, and using the picture later turns that reason into an error.
 */
#include "app/c_array_view.h"

#include "common/error.h"

#include <charconv>

namespace quorvel {

std::vector<std::string> cArrayLayoutNames() {
    std::vector<std::string> names;
    for (const DisplayLayoutInfo& info : kDisplayLayouts) names.emplace_back(info.name);
    names.emplace_back("hex");
    names.emplace_back("bin");
    return names;
}

namespace {

// The whole text must be a number of at least 1: " 12", "+12", "12px", "0" and a value too large
// for int all give nothing.
std::optional<int> sideOf(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
    return value;
}

// The picture of the view's settings, or the problem that stops it.
void drawn(CArrayView& view) {
    // Cleared before anything can fail, so an early return or a caught error never leaves the
    // previous picture beside a new problem.
    view.picture = Bitmap();
    view.problem.clear();
    const std::optional<int> width = sideOf(view.width), height = sideOf(view.height);
    if (!width || !height) {
        view.problem = "Give the picture's width and height in pixels.";
        return;
    }
    const CArray& array = view.arrays[view.chosen];
    try {
        if (view.layout == "bin") view.picture = pictureOfBinaryDigits(*width, *height, array.binaryDigits);
        else {
            // "hex" is read as one gray byte a pixel, and an unknown name falls back to mono-msb.
            // The swap setting counts for rgb565 alone but stays stored, so it applies again when
            // that layout returns.
            const std::optional<DisplayLayout> layout =
                view.layout == "hex" ? DisplayLayout::Gray8 : displayLayoutNamed(view.layout);
            view.picture = pictureOfLayoutBytes(layout.value_or(DisplayLayout::MonoMsb), *width, *height,
                                                view.swapBytes && layout == DisplayLayout::Rgb565, array.bytes);
        }
    } catch (const Error& e) {
        view.problem = e.what();
    }
}

// Without both sides defined, the size already in the view stays, typed or from another array.
void takeDefinedSize(CArrayView& view) {
    const CArray& array = view.arrays[view.chosen];
    if (array.width > 0 && array.height > 0) {
        view.width = std::to_string(array.width);
        view.height = std::to_string(array.height);
    }
}

} // namespace

CArrayView openCArrayView(const std::string& path) {
    CArrayView view;
    view.path = path;
    view.arrays = readCArrays(path);
    const CArray& first = view.arrays.front();
    const std::size_t digits = first.binaryDigits.size();
    // The order decides: 16-bit values win over the name, and the name over the digits. For 3
    // bytes the bin test needs 8 * 3 - 7 = 17 digits, so the last byte may be short by up to 7.
    view.layout = first.sixteenBit                  ? "rgb565"
                  : first.name.ends_with("_bits")   ? "mono-lsb"
                  : digits > 0 && digits >= 8 * first.bytes.size() - 7 ? "bin"
                                                    : "mono-msb";
    takeDefinedSize(view);
    drawn(view);
    return view;
}

void cArrayChosen(CArrayView& view, std::size_t index) {
    // Keeps the chosen index valid, as the drawing step uses it unchecked.
    if (index >= view.arrays.size()) return;
    view.chosen = index;
    takeDefinedSize(view);
    drawn(view);
}

void cArrayLayoutChosen(CArrayView& view, const std::string& layout) {
    view.layout = layout;
    drawn(view);
}

void cArraySizeTyped(CArrayView& view, const std::string& width, const std::string& height) {
    view.width = width;
    view.height = height;
    drawn(view);
}

void cArraySwapToggled(CArrayView& view, bool on) {
    view.swapBytes = on;
    drawn(view);
}

void useCArrayPicture(const CArrayView& view, MainWindowState& state, UndoLevel& undo, Picture& shown) {
    // Thrown before the first change, so the shown picture, state and undo level stay as they
    // were.
    if (!view.problem.empty() || view.picture.empty()) throw Error(view.problem.empty() ? "No picture to use" : view.problem);
    shown = Picture(view.picture);
    rawLayoutUsed(state, view.path);
    undoForgotten(state, undo);
}

} // namespace quorvel
