/*
 * Writes a packed picture as a C header, an XBM file or bare bytes, chosen by the path's
 * extension. The text is handed out in pieces through a Put callback, so putHeader and putXbm
 * serve both the file writer and the functions that return a string. The layout settles the
 * element type, the drawing hints and the LVGL format. Names are pasted into the source as they
 * come, so callers pass them through cIdentifier first.
 */
#include "export/display_files.h"

#include "common/error.h"
#include "files/extension.h"
#include "files/save.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <functional>

namespace quorvel {

// The directory is cut off first, so a dot in a folder's name is not taken for an extension.
// Anything other than .xbm and .bin, including no extension, means a header.
DisplayFileKind displayFileKindOf(std::string_view path) {
    const std::string extension = lowerExtension(fileNameOf(path));
    if (extension == ".xbm") return DisplayFileKind::Xbm;
    if (extension == ".bin") return DisplayFileKind::Binary;
    return DisplayFileKind::Header;
}

// A path ending in a slash gives an empty name; one without a slash is returned whole.
std::string_view fileNameOf(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

namespace {

// Words of both C and C++, since a header may be included from either. The size must match the
// list: a larger one would leave empty entries at the end.
constexpr std::array<std::string_view, 62> kKeywords = {
    "auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else", "enum", "extern",
    "float", "for", "goto", "if", "inline", "int", "long", "register", "restrict", "return", "short", "signed",
    "sizeof", "static", "struct", "switch", "typedef", "union", "unsigned", "void", "volatile", "while", "bool",
    "true", "false", "class", "namespace", "new", "delete", "this", "template", "typename", "public", "private",
    "protected", "virtual", "operator", "friend", "try", "catch", "throw", "using", "explicit", "mutable",
    "nullptr", "constexpr", "decltype", "noexcept", "asm", "export"};

// Spelled out as ranges so that the locale has no say and the bytes of an accented letter are
// refused.
bool isAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

std::string upper(std::string text) {
    // The cast matters: toupper is undefined for a negative char other than EOF.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void appendHex(std::string& text, unsigned value, int digits) {
    // Holds "0xFFFF" and its terminator, 7 bytes; the callers ask for 2 or 4 digits and pass
    // values that fit.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%0*X", digits, value);
    text += buffer;
}

using Put = std::function<void(std::string_view)>;

// The values, 16 a line, each line indented and every value followed by ",",
// handed to `put` some thousands of lines at a time.
void putValues(const Put& put, const std::vector<std::uint8_t>& bytes, bool sixteenBit) {
    constexpr std::size_t kValuesAPiece = std::size_t{1} << 16;
    const std::size_t count = sixteenBit ? bytes.size() / 2 : bytes.size();
    std::string text;
    text.reserve(kValuesAPiece * 8 + 16);
    for (std::size_t i = 0; i < count; ++i) {
        text += i % 16 == 0 ? "    " : " ";
        // Each pair is read low byte first: bytes 0x34, 0x12 become 0x1234.
        if (sixteenBit) appendHex(text, static_cast<unsigned>(bytes[2 * i] | (bytes[2 * i + 1] << 8)), 4);
        else appendHex(text, bytes[i], 2);
        // A line ends after 16 values and after the last one, so 20 values give lines of 16 and 4.
        // C allows the comma after the final value.
        text += i % 16 == 15 || i + 1 == count ? ",\n" : ",";
        // The piece size is a multiple of 16, so a full piece stops at the end of a line and the
        // next begins with the indent.
        if ((i + 1) % kValuesAPiece == 0) {
            put(text);
            text.clear();
        }
    }
    // Hands over the remainder, which is empty when the count is zero or an exact multiple of the
    // piece size.
    put(text);
}

std::string pixelsText(const DisplayExport& made) {
    return std::to_string(made.width) + " x " + std::to_string(made.height) + " pixels";
}

// The lines that say how to draw the array, for the comment.
std::vector<std::string> drawingCalls(const DisplayExport& made, const std::string& name) {
    // These must be the same names that putHeader defines as macros, or the suggested calls would
    // not compile.
    const std::string w = upper(name) + "_WIDTH", h = upper(name) + "_HEIGHT";
    switch (made.layout) {
    case DisplayLayout::Gray8: return {"display.drawGrayscaleBitmap(x, y, " + name + ", " + w + ", " + h + ");"};
    case DisplayLayout::MonoMsb:
        return {"display.drawBitmap(x, y, " + name + ", " + w + ", " + h + ", WHITE);",
                "u8g2.drawBitmap(x, y, (" + w + " + 7) / 8, " + h + ", " + name + ");"};
    case DisplayLayout::MonoLsb:
        return {"display.drawXBitmap(x, y, " + name + ", " + w + ", " + h + ", WHITE);",
                "u8g2.drawXBMP(x, y, " + w + ", " + h + ", " + name + ");"};
    case DisplayLayout::MonoPages:
        return {"memcpy(display.getBuffer(), " + name + ", sizeof " + name + "); display.display();",
                "(a display " + w + " pixels wide: its page memory takes the bytes as they are)"};
    case DisplayLayout::Rgb565:
        // Swapped bytes are already in sending order, so the library's own swapping has to be off;
        // the plain values below need it on.
        if (made.swapBytes)
            return {"tft.setSwapBytes(false); tft.pushImage(x, y, " + w + ", " + h + ", " + name + ");",
                    "(the bytes of each value are swapped: sent in memory order, high byte first)"};
        return {"display.drawRGBBitmap(x, y, " + name + ", " + w + ", " + h + ");",
                "tft.setSwapBytes(true); tft.pushImage(x, y, " + w + ", " + h + ", " + name + ");"};
    }
    return {};
}

std::string settingsText(const DisplayExport& made) {
    // Threshold, dithering and inversion are reported for 1-bit layouts only; on an empty text
    // putHeader leaves the line out.
    if (!layoutInfo(made.layout).oneBit) return "";
    std::string text = "Lit: gray level at or above " + std::to_string(made.threshold);
    if (made.automatic) text += " (Otsu)";
    text += ", dithering " + std::string(ditherName(made.dither));
    if (made.invert) text += ", inverted";
    return text + ".";
}

} // namespace

// Each byte outside ASCII letters, digits and "_" becomes one "_", so a two-byte UTF-8 letter
// gives two. "9 lives" ends as image_9_lives, "switch" as switch_, and an empty text as image.
std::string cIdentifier(std::string_view text) {
    std::string name;
    for (const char c : text) name += isAsciiAlnum(c) || c == '_' ? c : '_';
    if (name.empty()) return "image";
    if (name[0] >= '0' && name[0] <= '9') name = "image_" + name;
    if (std::find(kKeywords.begin(), kKeywords.end(), name) != kKeywords.end()) name += '_';
    return name;
}

std::string identifierOfPath(std::string_view path) {
    std::string_view file = fileNameOf(path);
    const std::size_t dot = file.find_last_of('.');
    // A dot in first place is not an extension: ".logo" keeps its whole name and becomes _logo,
    // while "cat.v2.png" becomes cat_v2.
    if (dot != std::string_view::npos && dot > 0) file = file.substr(0, dot);
    return cIdentifier(file);
}

// No value means LVGL cannot show the layout; the window uses that to switch its LVGL control off.
// Only Rgb565 looks at swapBytes.
std::optional<std::string_view> lvglColourFormat(DisplayLayout layout, bool swapBytes) {
    switch (layout) {
    case DisplayLayout::Gray8: return "LV_COLOR_FORMAT_L8";
    case DisplayLayout::MonoMsb: return "LV_COLOR_FORMAT_I1";
    case DisplayLayout::Rgb565: return swapBytes ? "LV_COLOR_FORMAT_RGB565_SWAPPED" : "LV_COLOR_FORMAT_RGB565";
    case DisplayLayout::MonoLsb:
    case DisplayLayout::MonoPages: break;
    }
    return std::nullopt;
}

std::size_t lvglStride(DisplayLayout layout, int width) {
    const std::size_t bits = layout == DisplayLayout::Rgb565 ? 16 : layout == DisplayLayout::Gray8 ? 8 : 1;
    // Rounded up to whole bytes: 10 pixels take (10 + 7) / 8 = 2 bytes at 1 bit and (160 + 7) / 8
    // = 20 at 16 bits.
    return (static_cast<std::size_t>(width) * bits + 7) / 8;
}

namespace {

void putHeader(const DisplayExport& made, const DisplayFileOptions& options, const Put& put) {
    const DisplayLayoutInfo& info = layoutInfo(made.layout);
    const std::string& name = options.name;
    const std::optional<std::string_view> format = lvglColourFormat(made.layout, made.swapBytes);
    // All refusals come before the first put, so a rejected export hands out no text.
    if (options.lvgl) {
        if (!format) throw Error(std::string("LVGL has no colour format for ") + info.name + ": use gray8, mono-msb or rgb565");
        // LVGL's image header keeps the width, height and stride in 16 bits each.
        if (made.width > 0xFFFF || made.height > 0xFFFF || lvglStride(made.layout, made.width) > 0xFFFF)
            throw Error("LVGL images are at most 65535 pixels and 65535 bytes a row wide: " + pixelsText(made) +
                        " do not fit");
    }
    // LVGL takes its data as a byte pointer, so there even Rgb565 is listed byte by byte.
    const bool sixteenBit = made.layout == DisplayLayout::Rgb565 && !options.lvgl;
    // The descriptor written at the end takes the plain name, so the pixel array needs another.
    const std::string arrayName = options.lvgl ? name + "_map" : name;

    std::string text = "// " + name + ": " + pixelsText(made);
    if (!options.pictureName.empty()) text += " from " + options.pictureName;
    text += ", layout " + std::string(info.name) + " (" + made.packed.description + "), " +
            std::to_string(made.packed.bytes.size()) + " bytes.\n";
    if (const std::string settings = settingsText(made); !settings.empty()) text += "// " + settings + "\n";
    if (options.lvgl) {
        text += "// Show with: lv_image_set_src(image, &" + name + ");";
        text += made.layout == DisplayLayout::MonoMsb ? " (palette: index 0 dark, index 1 lit)\n" : "\n";
    } else {
        const std::vector<std::string> calls = drawingCalls(made, name);
        for (std::size_t i = 0; i < calls.size(); ++i) text += (i == 0 ? "// Draw with: " : "//            ") + calls[i] + "\n";
    }
    text += "#pragma once\n\n#include <stdint.h>\n";
    if (options.lvgl)
        text += "#if defined(LV_LVGL_H_INCLUDE_SIMPLE)\n#include \"lvgl.h\"\n#else\n#include \"lvgl/lvgl.h\"\n#endif\n";
    // Only AVR has the pgmspace header; elsewhere PROGMEM is defined as nothing unless something
    // has defined it already.
    if (options.progmem) text += "#ifdef __AVR__\n#include <avr/pgmspace.h>\n#elif !defined(PROGMEM)\n#define PROGMEM\n#endif\n";
    text += "\n#define " + upper(name) + "_WIDTH " + std::to_string(made.width) + "\n";
    text += "#define " + upper(name) + "_HEIGHT " + std::to_string(made.height) + "\n\n";
    text += std::string("const ") + (sixteenBit ? "uint16_t " : "uint8_t ") + arrayName + "[]" +
            (options.progmem ? " PROGMEM" : "") + " = {\n";
    // LVGL expects the two palette entries ahead of 1-bit pixels. They make the array 8 bytes
    // longer than the count in the opening comment, and .data_size follows because it uses sizeof.
    if (options.lvgl && made.layout == DisplayLayout::MonoMsb)
        text += "    0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, /* palette: blue, green, red, alpha of dark, lit */\n";
    put(text);
    putValues(put, made.packed.bytes, sixteenBit);
    text = "};\n";
    if (options.lvgl) {
        text += "\nconst lv_image_dsc_t " + name + " = {\n";
        // The format can be dereferenced here because the first LVGL check threw if it was empty.
        text += "    .header = {.magic = LV_IMAGE_HEADER_MAGIC, .cf = " + std::string(*format) + ", .flags = 0, .w = " +
                std::to_string(made.width) + ", .h = " + std::to_string(made.height) +
                ", .stride = " + std::to_string(lvglStride(made.layout, made.width)) + "},\n";
        text += "    .data_size = sizeof(" + arrayName + "),\n";
        text += "    .data = " + arrayName + ",\n};\n";
    }
    put(text);
}

void putXbm(const DisplayExport& made, const std::string& name, const Put& put) {
    // xbmText and displayFileBytes come here without passing saveDisplayExport's test, so the
    // layout is tested again.
    if (made.layout != DisplayLayout::MonoLsb) throw Error("XBM pictures hold mono-lsb bytes");
    // The lower-case _width, _height and _bits endings are how XBM readers find the size and the
    // data.
    put("#define " + name + "_width " + std::to_string(made.width) + "\n#define " + name + "_height " +
        std::to_string(made.height) + "\nstatic unsigned char " + name + "_bits[] = {\n");
    putValues(put, made.packed.bytes, false);
    put("};\n");
}

// Runs a piecewise writer against a string, for callers that want the whole text in memory.
std::string collected(const std::function<void(const Put&)>& pieces) {
    std::string text;
    pieces([&](std::string_view piece) { text += piece; });
    return text;
}

} // namespace

std::string displayHeaderText(const DisplayExport& made, const DisplayFileOptions& options) {
    return collected([&](const Put& put) { putHeader(made, options, put); });
}

std::string xbmText(const DisplayExport& made, const std::string& name) {
    return collected([&](const Put& put) { putXbm(made, name, put); });
}

// Builds in memory the same content that writeDisplayFile streams, so a new kind of file has to be
// added to both.
std::vector<std::uint8_t> displayFileBytes(const DisplayExport& made, DisplayFileKind kind,
                                           const DisplayFileOptions& options) {
    if (kind == DisplayFileKind::Binary) return made.packed.bytes;
    const std::string text = kind == DisplayFileKind::Xbm ? xbmText(made, options.name) : displayHeaderText(made, options);
    return {text.begin(), text.end()};
}

void writeDisplayFile(const std::string& path, const DisplayExport& made, const DisplayFileOptions& options) {
    const DisplayFileKind kind = displayFileKindOf(path);
    // The text of a large picture runs to hundreds of megabytes: it is written
    // as it is made, a piece at a time.
    ReplacingFile file(path);
    // A piece must be used up before the call returns, since putValues clears and refills the
    // string behind it.
    const Put put = [&](std::string_view piece) {
        file.write(std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()));
    };
    if (kind == DisplayFileKind::Binary) file.write(made.packed.bytes);
    else if (kind == DisplayFileKind::Xbm) putXbm(made, options.name, put);
    else putHeader(made, options, put);
    // Reached only when every piece was written; an exception from the writers or from file.write
    // skips it.
    file.commit();
}

} // namespace quorvel
