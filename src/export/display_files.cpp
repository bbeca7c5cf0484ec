/*
 * Turns a finished picture table into C headers, C sources with a matching header, XBM text,
 * sheets of frames or plain binary files for display libraries and LVGL. writeDisplayFile picks a
 * writer by file kind; the writers hand their text in pieces to a Put, which either writes to a
 * file or, through collected, appends to a string, so both routes give the same text. With
 * options.lvgl the table is named NAME_map and NAME becomes the image descriptor that points to
 * it. The checks run before the first piece is handed over, and checkLvgl must come before code
 * that dereferences an LVGL format. Nothing is kept between calls: everything comes from the
 * DisplayExport and the options.
 */
#include "export/display_files.h"

#include "common/error.h"
#include "files/extension.h"
#include "export/lvgl_rle.h"
#include "files/save.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace quorvel {

// The extension is compared in lower case. Anything unknown, and a path with no extension at all,
// falls through to Header rather than being an error.
DisplayFileKind displayFileKindOf(std::string_view path) {
    const std::string extension = lowerExtension(path);
    if (extension == ".xbm") return DisplayFileKind::Xbm;
    if (extension == ".bin") return DisplayFileKind::Binary;
    if (extension == ".c") return DisplayFileKind::Source;
    return DisplayFileKind::Header;
}

// The old extension is cut off by its length, dot included, and ".h" put in its place:
// "out/logo.c" loses 2 characters and gives "out/logo.h". A path with no extension just gains
// ".h".
std::string headerPathOf(const std::string& sourcePath) {
    const std::size_t extension = pathExtension(sourcePath).size();
    return sourcePath.substr(0, sourcePath.size() - extension) + ".h";
}

namespace {

// `digits` is the least number of digits, filled with zeros: 10 with 2 digits gives 0x0A. The
// buffer holds five hex digits after "0x" and the closing zero; the callers pass at most 0xFFFF,
// which needs four.
void appendHex(std::string& text, unsigned value, int digits) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%0*X", digits, value);
    text += buffer;
}

using Put = std::function<void(std::string_view)>;

// The values, 16 a line, each line indented and every value followed by ",",
// handed to `put` some thousands of lines at a time.
void putValues(const Put& put, const std::vector<std::uint8_t>& bytes, bool sixteenBit) {
    // 65536 is a multiple of 16, so a piece always ends at the end of a line (4096 lines), and the
    // i % 16 layout goes on unbroken in the next piece. Another size should keep that.
    constexpr std::size_t kValuesAPiece = std::size_t{1} << 16;
    // In 16-bit mode two bytes make one value, so `count` is values and not bytes. The byte count
    // is expected to be even; an odd last byte would not be written.
    const std::size_t count = sixteenBit ? bytes.size() / 2 : bytes.size();
    std::string text;
    text.reserve(kValuesAPiece * 8 + 16);
    for (std::size_t i = 0; i < count; ++i) {
        text += i % 16 == 0 ? "    " : " ";
        // The first byte of a pair is the low one: bytes 34 12 are written as 0x1234, which a
        // little-endian board stores as 34 12 again.
        if (sixteenBit) appendHex(text, static_cast<unsigned>(bytes[2 * i] | (bytes[2 * i + 1] << 8)), 4);
        else appendHex(text, bytes[i], 2);
        // The last value also gets its comma. C allows it at the end of an initialiser, and it
        // lets putValuesOf write a palette and then indices into one array with nothing between
        // them to mend.
        text += i % 16 == 15 || i + 1 == count ? ",\n" : ",";
        if ((i + 1) % kValuesAPiece == 0) {
            put(text);
            text.clear();
        }
    }
    // Hands over what is left since the last full piece. For no values, or an exact multiple of
    // 65536, this is an empty piece and adds nothing.
    put(text);
}

std::string pixelsText(const DisplayExport& made) {
    return std::to_string(made.width) + " x " + std::to_string(made.height) + " pixels";
}

// The lines that say how to draw the array, for the comment: for each
// library the call that reads the table where `storage` puts it.
// `name` is the array as the calls name it (NAME, or NAME[i] of frames),
// `prefix` its size macros' and `bytes` its byte count's expression.
std::vector<std::string> drawingCalls(const DisplayExport& made, const std::string& name, const std::string& prefix,
                                      const std::string& bytes, TableStorage storage) {
    // Each string returned becomes one comment line of its own in the caller. Those in parentheses
    // are notes to the reader, the others are code to copy, so no string may contain a line break.
    const std::string w = prefix + "_WIDTH", h = prefix + "_HEIGHT";
    const bool ram = storage == TableStorage::Ram;
    const std::string pages = "(a display " + w + " pixels wide: its page memory takes the bytes as they are)";
    // u8g2's drawBitmap takes the row length in bytes, not pixels, so the width is rounded up: 20
    // pixels give (20 + 7) / 8 = 3 bytes, of which the last 4 bits are padding.
    const std::string u8g2Bitmap = "u8g2.setBitmapMode(1); u8g2.drawBitmap(x, y, (" + w + " + 7) / 8, " + h + ", " +
                                   name + "); (mode 1 leaves the row padding undrawn)";
    switch (made.layout) {
    case DisplayLayout::Gray8: return {"display.drawGrayscaleBitmap(x, y, " + name + ", " + w + ", " + h + ");"};
    case DisplayLayout::MonoMsb:
        // Adafruit GFX overloads drawBitmap: a const table is read as program memory, a plain
        // uint8_t pointer as RAM. The RAM table is declared without const, so the same call text
        // suits both storages.
        if (ram) return {"display.drawBitmap(x, y, " + name + ", " + w + ", " + h + ", WHITE);", u8g2Bitmap};
        return {"display.drawBitmap(x, y, " + name + ", " + w + ", " + h + ", WHITE);", u8g2Bitmap,
                "(u8g2's drawBitmap reads RAM: on AVR, where this table is in program memory, use a table exported for RAM)"};
    case DisplayLayout::MonoLsb:
        if (ram)
            return {"u8g2.drawXBM(x, y, " + w + ", " + h + ", " + name + ");",
                    "(Adafruit GFX's drawXBitmap reads program memory on AVR: not this table there)"};
        // drawXBMP is the u8g2 call that reads program memory, where drawXBM above reads RAM.
        // Exchanging the two would draw garbage on AVR, where the address spaces are separate.
        return {"display.drawXBitmap(x, y, " + name + ", " + w + ", " + h + ", WHITE);",
                "u8g2.drawXBMP(x, y, " + w + ", " + h + ", " + name + ");"};
    case DisplayLayout::Gray4:
    case DisplayLayout::Gray2: {
        // Starts at the opening parenthesis, without a function name, so that the same arguments
        // can follow either memcpy or memcpy_P below.
        const std::string copy = "(buffer, " + name + ", " + bytes + ");";
        const std::string memory = made.layout == DisplayLayout::Gray4
                                       ? "(an SSD1322 or SSD1327 " + w + " pixels wide takes the bytes as they are, two pixels a byte)"
                                       : "(a 4-level gray display memory " + w + " pixels wide takes the bytes as they are)";
        if (ram) return {"memcpy" + copy, memory};
        return {"memcpy_P" + copy + (storage == TableStorage::Progmem ? " (where PROGMEM is program memory: AVR, ESP8266)"
                                                                       : " (on AVR, where the table is in program memory)"),
                "memcpy" + copy + " (elsewhere)", memory};
    }
    case DisplayLayout::MonoPages: {
        const std::string copy = "(display.getBuffer(), " + name + ", " + bytes + "); display.display();";
        if (ram) return {"memcpy" + copy, pages};
        return {"memcpy_P" + copy + (storage == TableStorage::Progmem
                                         ? " (where PROGMEM is program memory: AVR, ESP8266)"
                                         : " (on AVR, where the table is in program memory)"),
                "memcpy" + copy + " (elsewhere)", pages};
    }
    case DisplayLayout::Argb8888:
    case DisplayLayout::Rgb565A8:
    case DisplayLayout::A8:
    case DisplayLayout::I2:
    case DisplayLayout::I4:
    case DisplayLayout::I8:
        return {std::string("(LVGL's ") + layoutInfo(made.layout).rule + " data: --lvgl writes the lv_image_dsc_t that shows it)"};
    case DisplayLayout::Rgb565:
        if (made.mask)
            return {"display.drawRGBBitmap(x, y, " + name + ", " + name + "_mask, " + w + ", " + h + ");",
                    "(only the pixels whose bit is set in " + name + "_mask are drawn)"};
        // Pure red is 0xF800 in RGB565. With its bytes swapped it lies in memory as F8 00, and
        // putValues prints it as 0x00F8. TFT_eSPI must then not swap again, hence
        // setSwapBytes(false) here and true for the unswapped table below.
        if (made.swapBytes)
            return {"tft.setSwapBytes(false); tft.pushImage(x, y, " + w + ", " + h + ", " + name + ");",
                    "(the bytes of each value are swapped: sent in memory order, high byte first)"};
        return {"display.drawRGBBitmap(x, y, " + name + ", " + w + ", " + h + ");",
                "tft.setSwapBytes(true); tft.pushImage(x, y, " + w + ", " + h + ", " + name + ");"};
    }
    // Every layout listed above returns, so this is reached only for a value outside the
    // enumeration, and the comment then has no drawing lines.
    return {};
}

// Empty for layouts of more than one bit a pixel, where no threshold applies; callers test for
// that before they write a line. displayFramesText replaces everything before the first comma, so
// the threshold part must stay first and must hold no comma of its own.
std::string settingsText(const DisplayExport& made) {
    if (!layoutInfo(made.layout).oneBit) return "";
    std::string text = "Lit: gray level at or above " + std::to_string(made.threshold);
    if (made.automatic) text += " (Otsu)";
    text += ", dithering " + std::string(ditherName(made.dither));
    if (made.invert) text += ", inverted";
    return text + ".";
}

// Each text ends its own line, because it is joined directly to what follows. The LVGL default
// gives none: definitionOpening puts no PROGMEM on such a table, so there is nothing to say about
// program memory.
std::string storageText(TableStorage storage, bool lvgl) {
    switch (storage) {
    case TableStorage::Default:
        return lvgl ? "" : "// On AVR the table is in program memory (PROGMEM), where these calls read it; elsewhere in "
                           "ordinary memory.\n";
    case TableStorage::Progmem: return "// The table is in program memory (PROGMEM) where the board has it.\n";
    case TableStorage::Ram: return "// The table is in RAM, not const: it can be changed at run time.\n";
    }
    return "";
}

// Throws for a picture LVGL cannot show. lvglDescriptor and lvglFileImage dereference the format
// without a test and rely on this check having passed, and lvglFileImage also relies on the 16-bit
// limits when it splits its fields into two bytes.
void checkLvgl(const DisplayExport& made) {
    // The palette must be exactly full, as the indices start right behind it: i4 has 4 index bits
    // and needs 1 << 4 = 16 colours, neither more nor fewer.
    if (indexBits(made.layout) != 0 && made.palette.size() != (std::size_t{1} << indexBits(made.layout)))
        throw Error(std::string(layoutInfo(made.layout).name) + " needs its palette of " +
                    std::to_string(1 << indexBits(made.layout)) + " colours");
    if (!lvglColourFormat(made.layout, made.swapBytes))
        throw Error(std::string("LVGL has no colour format for ") + layoutInfo(made.layout).name +
                    ": use gray8, mono-msb, rgb565, argb8888, rgb565a8, a8, i2, i4 or i8");
    if (made.mask) throw Error("LVGL draws no mask: rgb565a8 holds the colours with their alpha");
    // LVGL's image header keeps the width, height and stride in 16 bits each.
    if (made.width > 0xFFFF || made.height > 0xFFFF || lvglStride(made.layout, made.width) > 0xFFFF)
        throw Error("LVGL images are at most 65535 pixels and 65535 bytes a row wide: " + pixelsText(made) +
                    " do not fit");
}

// The comment at the top of every text: the names are identifiers, the
// picture's name is outside text and shown escaped.
std::string commentLines(const DisplayExport& made, const DisplayFileOptions& options) {
    const std::string& name = options.name;
    std::string text = "// " + name + ": " + pixelsText(made);
    // The picture's name comes from outside and could hold a line break that ends the // comment
    // and turns the rest into code, so it goes through commentText. options.name is written as it
    // is and must already be an identifier.
    if (!options.pictureName.empty()) text += " from " + commentText(options.pictureName);
    text += ", layout " + std::string(layoutInfo(made.layout).name) + " (" + made.packed.description + "), " +
            std::to_string(made.packed.bytes.size()) + " bytes.\n";
    if (const std::string settings = settingsText(made); !settings.empty()) text += "// " + settings + "\n";
    if (made.mask)
        text += "// " + name + "_mask: 1 bit a pixel, rows padded to whole bytes, leftmost pixel in bit 7, set where alpha "
                "is 128 or more, " + std::to_string(made.maskBytes.size()) + " bytes.\n";
    if (options.lvgl) {
        text += "// Show with: lv_image_set_src(image, &" + name + ");";
        text += made.layout == DisplayLayout::MonoMsb ? " (palette: index 0 dark, index 1 lit)\n"
                : made.layout == DisplayLayout::A8    ? " (alpha only: drawn in the image's recolour)\n"
                : indexBits(made.layout) != 0
                    ? " (" + std::string(made.grayPalette ? "a gray palette" : "a palette chosen by libimagequant, dithered") +
                          ", " + std::to_string(made.palette.size()) + " colours before the indices)\n"
                    : "\n";
        text += "// For LVGL 9.0 or later (9.3 for swapped bytes).\n";
        // The compressed size is worked out afresh here, in arrayLength and in putValuesOf. The
        // three agree only as long as lvglCompressedData gives the same bytes for the same
        // picture.
        if (options.rle)
            text += "// " + name + "_map is compressed by LVGL's RLE (" + std::to_string(lvglCompressedData(made).size()) +
                    " bytes): LVGL decompresses it into RAM when it opens the image.\n";
    } else {
        // NAME is a real array here, so "sizeof NAME" is its byte count. For frames NAME[i] is a
        // pointer, and displayFramesText passes a macro instead.
        const std::vector<std::string> calls = drawingCalls(made, name, macroPrefix(name), "sizeof " + name, options.storage);
        for (std::size_t i = 0; i < calls.size(); ++i) text += (i == 0 ? "// Draw with: " : "//            ") + calls[i] + "\n";
    }
    return text + storageText(options.storage, options.lvgl);
}

// What the text includes; a header that only declares the data needs no
// program memory.
std::string includeLines(const DisplayFileOptions& options, bool defines = true) {
    std::string text = "#include <stdint.h>\n";
    // stddef.h is for the NULLs in the descriptor. The two spellings of lvgl.h follow LVGL's own
    // convention: LV_LVGL_H_INCLUDE_SIMPLE says that its folder is itself on the include path.
    if (options.lvgl)
        text += "#include <stddef.h>\n#if defined(LV_LVGL_H_INCLUDE_SIMPLE)\n#include \"lvgl.h\"\n#else\n"
                "#include \"lvgl/lvgl.h\"\n#endif\n";
    if (!defines) return text;
    // Explicit PROGMEM is written on every board, so it must be defined everywhere: by
    // avr/pgmspace.h on AVR, by the board's own headers if they came first, or else as nothing.
    // The default storage names PROGMEM only inside an __AVR__ branch and needs no such fallback.
    if (options.storage == TableStorage::Progmem)
        text += "#ifdef __AVR__\n#include <avr/pgmspace.h>\n#elif !defined(PROGMEM)\n#define PROGMEM\n#endif\n";
    else if (options.storage == TableStorage::Default && !options.lvgl)
        text += "#if defined(__AVR__)\n#include <avr/pgmspace.h>\n#endif\n";
    return text;
}

// Has to stand after includeLines, since the version and configuration macros tested come from
// lvgl.h. A name left undefined counts as 0 in #if, so a missing LV_USE_RLE stops the build like
// one set to 0.
std::string lvglVersionCheck(const DisplayExport& made, const DisplayFileOptions& options) {
    std::string text = "\n#if !defined(LVGL_VERSION_MAJOR) || LVGL_VERSION_MAJOR != 9\n"
                       "#error \"this picture's descriptor is for LVGL 9\"\n#endif\n";
    if (options.rle)
        text += "#if !LV_USE_RLE || !LV_BIN_DECODER_RAM_LOAD\n#error \"this picture is RLE-compressed: set LV_USE_RLE "
                "and LV_BIN_DECODER_RAM_LOAD to 1 in lv_conf.h\"\n#endif\n";
    if (made.swapBytes)
        text += "#if LVGL_VERSION_MINOR < 3\n#error \"LV_COLOR_FORMAT_RGB565_SWAPPED needs LVGL 9.3 or later\"\n#endif\n";
    return text;
}

// Names that differ only in case, such as "logo" and "Logo", share LOGO_WIDTH. The #error stops
// the build when both headers meet in one source, where the second size would otherwise replace
// the first.
std::string sizeMacros(const DisplayExport& made, const std::string& name) {
    const std::string w = macroPrefix(name) + "_WIDTH", h = macroPrefix(name) + "_HEIGHT";
    return "\n#if defined(" + w + ") || defined(" + h + ")\n#error \"" + w + " or " + h +
           " is defined already: give one of the pictures another name\"\n#endif\n#define " + w + " " +
           std::to_string(made.width) + "\n#define " + h + " " + std::to_string(made.height) + "\n";
}

// Only plain rgb565 tables are written as uint16_t, which the drawing calls take. LVGL's
// descriptor points to bytes, so there the same pixels stay uint8_t. Declaration, length and
// values all ask this one function and so cannot disagree.
bool sixteenBitValues(const DisplayExport& made, const DisplayFileOptions& options) {
    return made.layout == DisplayLayout::Rgb565 && !options.lvgl;
}

std::string arrayNameOf(const DisplayFileOptions& options) { return options.lvgl ? options.name + "_map" : options.name; }

// Counts array elements, not bytes: a 10 x 10 rgb565 picture has 200 bytes, giving 100 elements as
// uint16_t but 200 under LVGL. A palette counts too, 8 bytes for mono-msb. Compressed data already
// holds its palette, hence the early return. The result must match what putValuesOf writes.
std::size_t arrayLength(const DisplayExport& made, const DisplayFileOptions& options) {
    if (options.lvgl && options.rle) return lvglCompressedData(made).size();
    const std::size_t palette = options.lvgl ? lvglPaletteBytes(made).size() : 0;
    return (sixteenBitValues(made, options) ? made.packed.bytes.size() / 2 : made.packed.bytes.size()) + palette;
}

// "const uint8_t logo[]", "uint16_t logo[176]": the array as declared.
std::string arrayDeclarator(const DisplayExport& made, const DisplayFileOptions& options, bool sized) {
    return std::string(options.storage == TableStorage::Ram ? "" : "const ") +
           (sixteenBitValues(made, options) ? "uint16_t " : "uint8_t ") + arrayNameOf(options) + "[" +
           (sized ? std::to_string(arrayLength(made, options)) : "") + "]";
}

// The line that opens a definition, with PROGMEM where the storage puts the
// table in program memory; in a header it is static, and marked unused for
// the compilers that warn of an unused static in a file that only includes it.
std::string definitionOpening(const std::string& declarator, const DisplayFileOptions& options, bool inHeader,
                              const std::string& opening) {
    // The whole opening line, " = {" included, is repeated in each preprocessor branch, and
    // exactly one survives; the values and the closing brace follow once for all. A default table
    // in a header gets three branches: AVR with PROGMEM, GNU compilers with the unused mark, and
    // the rest. In a source file it gets two, and other storages there need no branch.
    const std::string line = (inHeader ? "static " : "") + declarator;
    const std::string unused = " __attribute__((unused))";
    // Default storage means program memory on AVR only. LVGL tables are left out, because LVGL
    // reads its data through ordinary pointers.
    const bool avrFlash = options.storage == TableStorage::Default && !options.lvgl;
    const std::string progmem = options.storage == TableStorage::Progmem ? " PROGMEM" : "";
    std::string text;
    if (avrFlash) text += "#if defined(__AVR__)\n" + line + " PROGMEM" + (inHeader ? unused : "") + opening;
    if (inHeader) {
        text += std::string(avrFlash ? "#elif" : "#if") + " defined(__GNUC__)\n" + line + progmem + unused + opening;
        text += "#else\n" + line + progmem + opening + "#endif\n";
    } else if (avrFlash) text += "#else\n" + line + opening + "#endif\n";
    else text += line + progmem + opening;
    return text;
}

std::string lvglDescriptor(const DisplayExport& made, const DisplayFileOptions& options, bool inHeader) {
    const std::string& name = options.name;
    // The text refers to the array by name and takes its sizeof, so the array must be defined
    // earlier in the same output, as putHeader and putSource do.
    const std::string arrayName = arrayNameOf(options);
    // Dereferenced without a test: checkLvgl has already refused every layout that has no LVGL
    // format.
    const std::string format(*lvglColourFormat(made.layout, made.swapBytes));
    // The stride is that of the unpacked rows, even when the table is compressed: it describes the
    // image after LVGL has decompressed it.
    const std::string w = std::to_string(made.width), h = std::to_string(made.height),
                      stride = std::to_string(lvglStride(made.layout, made.width));
    const std::string flags = options.rle ? "LV_IMAGE_FLAGS_COMPRESSED" : "0";
    // Every field in order, for C and C++ alike: the header's bit fields run
    // the other way on a big-endian system, and 9.1 and 9.3 each added a
    // reserved pointer to the descriptor.
    DisplayFileOptions inMemory = options; // LVGL reads the descriptor as it is, never from program memory
    // Ram here only keeps PROGMEM off the line. The descriptor stays const, since that word is
    // part of the declarator passed in.
    inMemory.storage = TableStorage::Ram;
    return "\n" + definitionOpening("const lv_image_dsc_t " + name, inMemory, inHeader, " = {\n") +
           "#if LV_BIG_ENDIAN_SYSTEM\n    {0, " + stride + ", " + h + ", " + w + ", " + flags + ", " + format +
           ", LV_IMAGE_HEADER_MAGIC},\n#else\n    {LV_IMAGE_HEADER_MAGIC, " + format + ", " + flags + ", " + w + ", " + h + ", " +
           stride + ", 0},\n#endif\n    sizeof(" + arrayName + "),\n    " + arrayName +
           ",\n#if LVGL_VERSION_MINOR >= 1\n    NULL,\n#endif\n#if LVGL_VERSION_MINOR >= 3\n    NULL,\n#endif\n};\n";
}

void putValuesOf(const DisplayExport& made, const DisplayFileOptions& options, const Put& put) {
    // The compressed block holds the palette as well as the pixels, so it is written alone. Adding
    // a palette as below would put it there twice and break the length from arrayLength.
    if (options.lvgl && options.rle) return putValues(put, lvglCompressedData(made), false);
    if (options.lvgl && indexBits(made.layout) != 0) {
        put("    /* palette: blue, green, red, alpha of each of the " + std::to_string(made.palette.size()) + " colours */\n");
        putValues(put, lvglPaletteBytes(made), false);
        put("    /* indices */\n");
    }
    // The same 8 bytes that lvglPaletteBytes returns for this layout, typed out here for the
    // comment beside them. The two must be changed together: arrayLength counts the bytes of that
    // function, and the binary file takes them from it.
    if (options.lvgl && made.layout == DisplayLayout::MonoMsb)
        put("    0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, /* palette: blue, green, red, alpha of dark, lit */\n");
    putValues(put, made.packed.bytes, sixteenBitValues(made, options));
}

// Adafruit GFX's mask beside rgb565 colours, stored as the colours are.
std::string maskDeclarator(const DisplayExport& made, const DisplayFileOptions& options, bool sized) {
    // The mask is uint8_t even beside uint16_t colours, but follows their storage: drawRGBBitmap
    // reads colours and mask from the same kind of memory.
    return std::string(options.storage == TableStorage::Ram ? "" : "const ") + "uint8_t " + options.name + "_mask[" +
           (sized ? std::to_string(made.maskBytes.size()) : "") + "]";
}

// Writes nothing for a picture without a mask, so callers need not test. In a source the array is
// sized like its extern declaration, in a header the compiler counts the values.
void putMask(const DisplayExport& made, const DisplayFileOptions& options, bool inHeader, const Put& put) {
    if (!made.mask) return;
    put("\n" + definitionOpening(maskDeclarator(made, options, !inHeader), options, inHeader, " = {\n"));
    putValues(put, made.maskBytes, false);
    put("};\n");
}

void requireLvglForIndices(const DisplayExport& made, const DisplayFileOptions& options) {
    if (indexBits(made.layout) != 0 && !options.lvgl)
        throw Error(std::string(layoutInfo(made.layout).name) + " is LVGL's indexed format: its palette is written with --lvgl");
}

// Both checks come before the first put, so a refused picture throws before any text is handed
// over. Then the order is that of C: includes before the version check that uses their macros, and
// the array before the descriptor that takes its address and size.
void putHeader(const DisplayExport& made, const DisplayFileOptions& options, const Put& put) {
    requireLvglForIndices(made, options);
    if (options.lvgl) checkLvgl(made);
    std::string text = commentLines(made, options) + "#pragma once\n\n" + includeLines(options);
    if (options.lvgl) text += lvglVersionCheck(made, options);
    text += sizeMacros(made, options.name) + "\n";
    text += definitionOpening(arrayDeclarator(made, options, false), options, true, " = {\n");
    put(text);
    putValuesOf(made, options, put);
    put("};\n" + (options.lvgl ? lvglDescriptor(made, options, true) : std::string()));
    putMask(made, options, true, put);
}

std::string externBlock(const std::string& declarations) {
    return "\n#ifdef __cplusplus\nextern \"C\" {\n#endif\n" + declarations + "#ifdef __cplusplus\n}\n#endif\n";
}

// Used for the header's block and again inside the source, so the types and lengths that users see
// and those checked against the definitions come from one place. Every declaration is sized.
std::string externDeclarations(const DisplayExport& made, const DisplayFileOptions& options) {
    std::string text = "extern " + arrayDeclarator(made, options, true) + ";\n";
    if (made.mask) text += "extern " + maskDeclarator(made, options, true) + ";\n";
    if (options.lvgl) text += "extern const lv_image_dsc_t " + options.name + ";\n";
    return text;
}

// The source does not include its header: it repeats the extern declarations itself and so
// compiles alone. The size macros are therefore only in the header.
void putSource(const DisplayExport& made, const DisplayFileOptions& options, const std::string& headerName,
               const Put& put) {
    requireLvglForIndices(made, options);
    if (options.lvgl) checkLvgl(made);
    std::string text = commentLines(made, options) + "// Declared in " + commentText(headerName) + ".\n\n" +
                       includeLines(options);
    if (options.lvgl) text += lvglVersionCheck(made, options);
    // The extern declarations first give the definitions external linkage in
    // C++ too, where a const at namespace scope would otherwise be local.
    text += "\n#ifdef __cplusplus\nextern \"C\" {\n#endif\n" + externDeclarations(made, options) + "\n";
    text += definitionOpening(arrayDeclarator(made, options, true), options, false, " = {\n");
    put(text);
    putValuesOf(made, options, put);
    put("};\n" + (options.lvgl ? lvglDescriptor(made, options, false) : std::string()));
    putMask(made, options, false, put);
    // Closes the extern "C" block opened before the declarations. Array, descriptor and mask must
    // all be written before this, so that their names keep C linkage when the file is compiled as
    // C++.
    put("#ifdef __cplusplus\n}\n#endif\n");
}

} // namespace

// The header that goes with putSource: declarations without values. The data is defined once, in
// the source, however many files include this.
std::string displayDeclarationsText(const DisplayExport& made, const DisplayFileOptions& options,
                                    const std::string& sourceName) {
    if (options.lvgl) checkLvgl(made);
    std::string text = commentLines(made, options) + "// Defined in " + commentText(sourceName) + ".\n#pragma once\n\n";
    text += includeLines(options, false);
    if (options.lvgl) text += lvglVersionCheck(made, options);
    return text + sizeMacros(made, options.name) + externBlock(externDeclarations(made, options));
}

namespace {

// XBM fixes the suffixes _width, _height and _bits and puts the leftmost pixel in the lowest bit
// of each byte. Hence only mono-lsb is accepted; msb bytes would show every group of eight pixels
// mirrored.
void putXbm(const DisplayExport& made, const std::string& name, const Put& put) {
    if (made.layout != DisplayLayout::MonoLsb) throw Error("XBM pictures hold mono-lsb bytes");
    const std::string shortName = xbmName(name);
    put("#define " + shortName + "_width " + std::to_string(made.width) + "\n#define " + shortName + "_height " +
        std::to_string(made.height) + "\nstatic unsigned char " + shortName + "_bits[] = {\n");
    putValues(put, made.packed.bytes, false);
    put("};\n");
}

// Runs a writer with a Put that appends to a string. The text functions use the same writers as
// the files, but hold the whole text in memory.
std::string collected(const std::function<void(const Put&)>& pieces) {
    std::string text;
    pieces([&](std::string_view piece) { text += piece; });
    return text;
}

} // namespace

namespace {

// LVGL's name of a colour format, its number in lv_color_format_t, and the
// bits a pixel that its stride counts (RGB565A8: the 565 plane's).
struct LvglFormat {
    std::string_view name;
    std::uint8_t code;
    unsigned bits;
};

// The one table of LVGL formats: the name goes into C text, the code into binary files, and the
// bits give stride and block size. Layouts without an LVGL format give nullopt, which checkLvgl
// turns into an error.
std::optional<LvglFormat> lvglFormatOf(DisplayLayout layout, bool swapBytes) {
    switch (layout) {
    case DisplayLayout::Gray8: return LvglFormat{"LV_COLOR_FORMAT_L8", 0x06, 8};
    case DisplayLayout::MonoMsb: return LvglFormat{"LV_COLOR_FORMAT_I1", 0x07, 1};
    case DisplayLayout::Rgb565:
        return swapBytes ? LvglFormat{"LV_COLOR_FORMAT_RGB565_SWAPPED", 0x1B, 16} : LvglFormat{"LV_COLOR_FORMAT_RGB565", 0x12, 16};
    case DisplayLayout::Argb8888: return LvglFormat{"LV_COLOR_FORMAT_ARGB8888", 0x10, 32};
    case DisplayLayout::Rgb565A8: return LvglFormat{"LV_COLOR_FORMAT_RGB565A8", 0x14, 16};
    case DisplayLayout::A8: return LvglFormat{"LV_COLOR_FORMAT_A8", 0x0E, 8};
    case DisplayLayout::I2: return LvglFormat{"LV_COLOR_FORMAT_I2", 0x08, 2};
    case DisplayLayout::I4: return LvglFormat{"LV_COLOR_FORMAT_I4", 0x09, 4};
    case DisplayLayout::I8: return LvglFormat{"LV_COLOR_FORMAT_I8", 0x0A, 8};
    case DisplayLayout::MonoLsb:
    case DisplayLayout::MonoPages:
    case DisplayLayout::Gray4:
    case DisplayLayout::Gray2: break;
    }
    return std::nullopt;
}

} // namespace

// The returned view points to a string literal in the table above, so it stays valid after the
// local `format` is gone.
std::optional<std::string_view> lvglColourFormat(DisplayLayout layout, bool swapBytes) {
    const std::optional<LvglFormat> format = lvglFormatOf(layout, swapBytes);
    if (!format) return std::nullopt;
    return format->name;
}

// Swapping bytes changes a format's name and code but not its bits, so false is passed whatever
// the picture has. The width is widened before the multiplication, and rows round up to whole
// bytes: 20 pixels give 3 bytes at 1 bit and 80 at 32. A layout unknown to LVGL is counted as 1
// bit a pixel.
std::size_t lvglStride(DisplayLayout layout, int width) {
    const std::optional<LvglFormat> format = lvglFormatOf(layout, false);
    return (static_cast<std::size_t>(width) * (format ? format->bits : 1) + 7) / 8;
}

// Colours are held as 0xAARRGGBB and written lowest byte first: 0xFF112233 becomes 33 22 11 FF.
// mono-msb has a fixed palette of opaque black and white; for the other layouts an empty
// made.palette gives no bytes.
std::vector<std::uint8_t> lvglPaletteBytes(const DisplayExport& made) {
    if (made.layout == DisplayLayout::MonoMsb) return {0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::vector<std::uint8_t> bytes;
    for (const std::uint32_t c : made.palette)
        for (unsigned k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(c >> (8 * k))); // blue, green, red, alpha
    return bytes;
}

std::vector<std::uint8_t> lvglImageData(const DisplayExport& made) {
    std::vector<std::uint8_t> data = lvglPaletteBytes(made);
    data.insert(data.end(), made.packed.bytes.begin(), made.packed.bytes.end());
    return data;
}

unsigned lvglRleBlockSize(DisplayLayout layout) {
    // LVGL compresses RGB565A8 in the 565 plane's blocks, alpha plane and all.
    if (layout == DisplayLayout::Rgb565A8) return 2;
    const std::optional<LvglFormat> format = lvglFormatOf(layout, false);
    // The block is a pixel's size in whole bytes: 4 for argb8888, 2 for rgb565, and 1 for the
    // formats of 1, 2 and 4 bits, which round up. Compressing and decompressing must use the same
    // size, so both ask this function.
    return format ? (format->bits + 7) / 8 : 1;
}

namespace {

void appendLittleEndian32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
}

// Reads four bytes from `at` without a bounds check; the caller must first know that the span
// reaches at + 3. The casts come before the shifts, so that a top byte of 0x80 or more does not
// shift into the sign of an int.
std::uint32_t littleEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

constexpr std::size_t kCompressedHeaderBytes = 12;
constexpr std::uint32_t kRleMethod = 1;

} // namespace

// A 12-byte header, then the runs. The header is three little-endian 32-bit fields: method,
// compressed size without the header, and size once decompressed. For 1000 bytes packed into 300
// it reads 01 00 00 00, 2C 01 00 00, E8 03 00 00.
std::vector<std::uint8_t> lvglCompressedData(const DisplayExport& made) {
    const std::vector<std::uint8_t> data = lvglImageData(made);
    const std::vector<std::uint8_t> runs = lvglRleCompressed(data, lvglRleBlockSize(made.layout));
    // Tested before the casts below, which would silently drop the upper bits of a larger size.
    if (data.size() > 0xFFFFFFFFu || runs.size() > 0xFFFFFFFFu)
        throw Error("LVGL's compressed images hold at most 4 GiB: " + pixelsText(made) + " do not fit");
    std::vector<std::uint8_t> compressed;
    compressed.reserve(kCompressedHeaderBytes + runs.size());
    appendLittleEndian32(compressed, kRleMethod);
    appendLittleEndian32(compressed, static_cast<std::uint32_t>(runs.size()));
    appendLittleEndian32(compressed, static_cast<std::uint32_t>(data.size()));
    compressed.insert(compressed.end(), runs.begin(), runs.end());
    return compressed;
}

// Goes the way back: header, runs, palette, then pixels against the picture. Each test makes the
// next step possible, so their order matters: the length comes before the header fields are read,
// and the sizes before the runs are unpacked. A mismatch is returned as a DisplayCheck that says
// what was meant and what was found, not thrown.
DisplayCheck checkLvglCompressed(const DisplayExport& made, std::span<const std::uint8_t> compressed) {
    const std::string rule = std::string("LVGL's RLE, then ") + layoutInfo(made.layout).rule;
    const auto failed = [&](std::string meant, std::string found) {
        DisplayCheck check;
        check.identical = false, check.rule = rule, check.meant = std::move(meant), check.drawn = std::move(found);
        return check;
    };
    if (compressed.size() < kCompressedHeaderBytes) return failed("a compressed header", "none");
    // Only the lowest 4 bits hold the method; the bits above are ignored here.
    if ((littleEndian32(compressed, 0) & 0xF) != kRleMethod) return failed("method 1 (RLE)", "another method");
    const std::uint32_t compressedSize = littleEndian32(compressed, 4), size = littleEndian32(compressed, 8);
    if (compressedSize != compressed.size() - kCompressedHeaderBytes)
        return failed(std::to_string(compressed.size() - kCompressedHeaderBytes) + " bytes of runs",
                      std::to_string(compressedSize) + " in the header");
    const std::optional<std::vector<std::uint8_t>> data =
        lvglRleDecompressed(compressed.subspan(kCompressedHeaderBytes), size, lvglRleBlockSize(made.layout));
    if (!data) return failed(std::to_string(size) + " decompressed bytes", "runs that do not give them");
    const std::size_t palette = lvglPaletteBytes(made).size();
    const std::vector<std::uint8_t> meantData = lvglImageData(made);
    // The length is compared first, since std::equal reads as many bytes from the data as the
    // palette has. Without a palette both ranges are empty and the test passes.
    if (data->size() < palette || !std::equal(meantData.begin(), meantData.begin() + static_cast<std::ptrdiff_t>(palette), data->begin()))
        return failed("the palette", "another");
    // What follows the palette is in the layout's own packing, so the ordinary check can compare
    // it. Its rule is then replaced by the one that names the compression too.
    DisplayCheck check = checkDisplayExport(made, std::span(*data).subspan(palette));
    check.rule = rule;
    return check;
}

// Writes the 12-byte header and then the data, in the field order of lvglDescriptor's
// little-endian branch. checkLvgl must come first: it makes the dereference of the format valid
// and keeps the size fields within 16 bits.
std::vector<std::uint8_t> lvglFileImage(const DisplayExport& made, bool rle) {
    checkLvgl(made);
    std::vector<std::uint8_t> file = {0x19, lvglFormatOf(made.layout, made.swapBytes)->code,
                                      static_cast<std::uint8_t>(rle ? 0x08 : 0), 0};
    // Width, height, stride and a zero field take two bytes each, low byte first: a width of 300
    // gives 2C 01. No field exceeds 0xFFFF after checkLvgl, so the upper byte loses nothing.
    for (const std::size_t field : {static_cast<std::size_t>(made.width), static_cast<std::size_t>(made.height),
                                    lvglStride(made.layout, made.width), std::size_t{0}}) {
        file.push_back(static_cast<std::uint8_t>(field & 0xFF));
        file.push_back(static_cast<std::uint8_t>(field >> 8));
    }
    const std::vector<std::uint8_t> data = rle ? lvglCompressedData(made) : lvglImageData(made);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

std::string xbmName(const std::string& name) {
    if (name.size() <= kXbmNameMaximum) return name;
    // The cut may fall just behind an underscore, and putXbm appends "_width", so underscores at
    // the end are dropped to avoid a doubled one. The loop needs some other character in the kept
    // part to stop at, which an identifier without a leading underscore has.
    std::string shortened = name.substr(0, kXbmNameMaximum);
    while (shortened.back() == '_') shortened.pop_back();
    return shortened;
}

std::string displayHeaderText(const DisplayExport& made, const DisplayFileOptions& options) {
    return collected([&](const Put& put) { putHeader(made, options, put); });
}

std::string displaySourceText(const DisplayExport& made, const DisplayFileOptions& options,
                              const std::string& headerName) {
    return collected([&](const Put& put) { putSource(made, options, headerName, put); });
}

// Writes a header with one static array a frame, NAME_0, NAME_1 and so on, and a table NAME of
// pointers to them. The size macros, layout and settings are written once from the first frame, so
// frames of another size or layout are refused before any text is made.
std::string displayFramesText(const std::vector<DisplayExport>& frames, const DisplayFileOptions& options,
                              const std::vector<std::string>& pictureNames) {
    if (frames.empty()) throw Error("No frame to write");
    if (options.lvgl) throw Error("LVGL descriptors are written one picture a file, not as frames");
    for (const DisplayExport& frame : frames)
        if (frame.mask) throw Error("A mask is written for one picture a file, not for frames");
    const DisplayExport& first = frames.front();
    for (std::size_t k = 1; k < frames.size(); ++k)
        if (frames[k].width != first.width || frames[k].height != first.height || frames[k].layout != first.layout)
            throw Error((k < pictureNames.size() ? pictureNames[k] + " (frame " + std::to_string(k + 1) + ")"
                                                 : "Frame " + std::to_string(k + 1)) +
                        " is " + pixelsText(frames[k]) + ", the first " +
                        pixelsText(first) + ": the frames of one file are of one size (--panel WxH makes them so)");
    const std::string& name = options.name;
    const std::string prefix = macroPrefix(name), count = std::to_string(frames.size());
    std::string text = "// " + name + ": " + count + " frames of " + pixelsText(first) + ", layout " +
                       layoutInfo(first.layout).name + " (" + first.packed.description + "), " +
                       std::to_string(first.packed.bytes.size()) + " bytes each.\n";
    for (std::size_t k = 0; k < pictureNames.size(); ++k)
        text += "// " + name + "_" + std::to_string(k) + " from " + commentText(pictureNames[k]) + "\n";
    // With automatic thresholds the first frame's number would be wrong for the others, so the
    // text up to the first comma is exchanged: "Lit: gray level at or above 117 (Otsu), dithering
    // ..." becomes "Lit: each frame from its own Otsu threshold, dithering ...".
    if (const std::string settings = settingsText(first); !settings.empty())
        text += "// " + (first.automatic ? "Lit: each frame from its own Otsu threshold" + settings.substr(settings.find(','))
                                         : settings) +
                "\n";
    // NAME[i] is a pointer, and its sizeof would be 2 to 8 bytes rather than the frame's size. The
    // calls therefore copy NAME_FRAME_BYTES, defined further down in the same text.
    const std::vector<std::string> calls = drawingCalls(first, name + "[i]", prefix, prefix + "_FRAME_BYTES", options.storage);
    for (std::size_t i = 0; i < calls.size(); ++i)
        text += (i == 0 ? "// Draw frame i with: " : "//                    ") + calls[i] + "\n";
    text += storageText(options.storage, false) + "#pragma once\n\n" + includeLines(options) + sizeMacros(first, name);
    text += "#define " + prefix + "_FRAME_COUNT " + count + "\n#define " + prefix + "_FRAME_BYTES " +
            std::to_string(first.packed.bytes.size()) + "\n\n";
    const bool sixteenBit = sixteenBitValues(first, options);
    const Put put = [&](std::string_view piece) { text += piece; };
    std::string pointers;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        // Only the name differs from the shared options, so each frame keeps the chosen storage,
        // and `pointers` collects the same names in the same order for the table.
        DisplayFileOptions frame = options;
        frame.name = name + "_" + std::to_string(k);
        text += definitionOpening(arrayDeclarator(frames[k], frame, false), frame, true, " = {\n");
        putValues(put, frames[k].packed.bytes, sixteenBit);
        text += "};\n";
        pointers += (k == 0 ? "" : ", ") + frame.name;
    }
    // The pointers stay in ordinary memory on every board: the calls take them as they are.
    DisplayFileOptions table = options;
    table.storage = TableStorage::Ram;
    // The const before the type follows the frames' storage, not the table's: pointers to const
    // frames must be const too, and frames in RAM stay changeable through them. The const after
    // the star fixes the table itself in either case.
    const std::string element = std::string(options.storage == TableStorage::Ram ? "" : "const ") +
                                (sixteenBit ? "uint16_t* const " : "uint8_t* const ");
    text += "\n" + definitionOpening(element + name + "[" + prefix + "_FRAME_COUNT]", table, true, " = {\n");
    text += "    " + pointers + ",\n};\n";
    return text;
}

std::string xbmText(const DisplayExport& made, const std::string& name) {
    return collected([&](const Put& put) { putXbm(made, name, put); });
}

namespace {

// Refuses what the kind of file cannot hold. Binary and XBM files carry a single table, so a mask
// would be lost without a word. It runs before the output file is opened.
void requireMaskRoom(const DisplayExport& made, DisplayFileKind kind) {
    if (indexBits(made.layout) != 0 && kind == DisplayFileKind::Xbm) throw Error("XBM pictures hold mono-lsb bytes");
    if (made.mask && kind != DisplayFileKind::Header && kind != DisplayFileKind::Source)
        throw Error("A mask is written beside its colours in a C header or source, not in a file of one table");
}

} // namespace

void writeDisplayFile(const std::string& path, const DisplayExport& made, const DisplayFileOptions& options) {
    writeDisplayFile(path, displayFileKindOf(path), made, options);
}

// commit is reached only after all pieces have been written; an Error from a check or a writer
// leaves the function first. The other kinds write one file, a source writes two.
void writeDisplayFile(const std::string& path, DisplayFileKind kind, const DisplayExport& made,
                      const DisplayFileOptions& options) {
    requireMaskRoom(made, kind);
    // The text of a large picture runs to hundreds of megabytes: it is written
    // as it is made, a piece at a time.
    ReplacingFile file(path);
    const Put put = [&](std::string_view piece) {
        file.write(std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()));
    };
    // With LVGL the binary file has a header, and a palette where the layout needs one; otherwise
    // it is the packed bytes alone, and whoever reads it must know the size and layout.
    if (kind == DisplayFileKind::Binary && options.lvgl) file.write(lvglFileImage(made, options.rle));
    else if (kind == DisplayFileKind::Binary) file.write(made.packed.bytes);
    else if (kind == DisplayFileKind::Xbm) putXbm(made, options.name, put);
    else if (kind == DisplayFileKind::Header) putHeader(made, options, put);
    else {
        // The two files name each other in their comments, by file name without the folder, so
        // they can be moved together.
        const std::string headerPath = headerPathOf(path);
        const std::string declarations = displayDeclarationsText(made, options, std::string(fileNameOf(path)));
        ReplacingFile header(headerPath);
        header.write(std::span(reinterpret_cast<const std::uint8_t*>(declarations.data()), declarations.size()));
        putSource(made, options, std::string(fileNameOf(headerPath)), put);
        // Both texts are written in full before either file is committed, so a failure while
        // making the source leaves the header uncommitted as well and does not pair a new header
        // with an old source.
        file.commit();
        header.commit();
        return;
    }
    file.commit();
}

} // namespace quorvel
