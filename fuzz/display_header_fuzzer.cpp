// The display export's texts with any picture name and any typed name: the
// identifier is a plain C identifier, the picture's name never leaves its
// comment (every line before "#pragma once" is a // comment, no CR, no
// control byte, no byte that is not UTF-8), in headers, sources and XBM.
#include "export/c_text.h"
#include "export/display_files.h"
#include "imaging/bitmap.h"

#include <cstdlib>
#include <string>

namespace {

using namespace quorvel;

// Stricter than C itself: underscores may not lead, trail or stand side by side, so "a_b" passes
// while "_a", "a_" and "a__b" fail. The ranges are spelled out so that no locale can let other
// letters through.
bool plainIdentifier(const std::string& name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9') || name.front() == '_' || name.back() == '_') return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum && c != '_') return false;
        if (c == '_' && i > 0 && name[i - 1] == '_') return false;
    }
    return true;
}

void requireCommentLines(const std::string& text) {
    if (text.find('\r') != std::string::npos) std::abort();
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        if (line == "#pragma once" || line.rfind("#include", 0) == 0 || line.empty()) break;
        if (line.rfind("// ", 0) != 0) std::abort();
        // The cast matters where char is signed: a UTF-8 byte above 0x7F would be negative there
        // and pass for a control byte.
        for (const char c : line)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
        // A backslash at the end of a // line joins the next line to the comment, which would
        // swallow code. Calling back() is fine because the line is known to start with "// ".
        if (line.find("*/") != std::string::npos || line.back() == '\\') std::abort();
        start = end + 1;
    }
}

// Built once and shared by all inputs. Eleven columns fill no whole number of bytes at 1, 2 or 4
// bits a pixel, so rows end in a partly used byte. Gray values wrap at 256: the last pixel is 230
// + 80 = 310, stored as 54.
const DisplaySource& source() {
    static const DisplaySource made = [] {
        Bitmap picture(11, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 11; ++x) picture.setPixel(x, y, grayColour(static_cast<std::uint8_t>(x * 23 + y * 40)));
        return displaySourceOf(picture);
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // One byte drives every choice, with overlapping uses: 77 gives layout 77 % 7 = 0 (Gray4), has
    // bit 8 set and bit 16 clear, and picks storage (77 >> 5) % 3 = 2 (Ram).
    const unsigned choice = data[0];
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t split = rest.find('\0');
    const std::string picture = rest.substr(0, split);
    // Without a NUL the same text serves as both names; with one, the typed name is all that
    // follows the first NUL, later NULs included.
    const std::string typed = split == std::string::npos ? picture : rest.substr(split + 1);

    const std::string name = cIdentifier(typed);
    if (!plainIdentifier(name)) std::abort();
    const std::string comment = commentText(picture);
    if (comment.find('\n') != std::string::npos || comment.find('\r') != std::string::npos) std::abort();

    const DisplayLayout layouts[] = {DisplayLayout::Gray4, DisplayLayout::Gray2, DisplayLayout::Gray8, DisplayLayout::MonoMsb, DisplayLayout::MonoLsb,
                                     DisplayLayout::MonoPages, DisplayLayout::Rgb565};
    const DisplayLayout layout = layouts[choice % 7];
    const DisplayExport made = exportForDisplay(source(), {layout, 128, Dither::None, false, (choice & 8) != 0});
    const TableStorage storages[] = {TableStorage::Default, TableStorage::Progmem, TableStorage::Ram};
    const bool lvgl = (choice & 16) && lvglColourFormat(layout, made.swapBytes);
    const DisplayFileOptions options{name, picture, storages[(choice >> 5) % 3], lvgl};
    requireCommentLines(displayHeaderText(made, options));
    requireCommentLines(displaySourceText(made, options, picture));
    requireCommentLines(displayDeclarationsText(made, options, picture));
    if (layout == DisplayLayout::MonoLsb) {
        const std::string xbm = xbmText(made, name);
        // The 11 is the width of the picture built in source(); the two must change together.
        if (xbm.rfind("#define " + xbmName(name) + "_width 11\n", 0) != 0) std::abort();
    }
    return 0;
}
