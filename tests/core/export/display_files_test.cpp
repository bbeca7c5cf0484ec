/*
 * Pins down the names, texts and bytes that a packed picture becomes when it is saved for a
 * display: C identifiers, comment text, headers, sources with their declarations, LVGL descriptors
 * and images, XBM text and raw bytes. A picture becomes a DisplaySource, exportForDisplay packs
 * it, and the DisplayExport goes with DisplayFileOptions to a builder whose result is compared
 * with literals worked out by hand. One tiny shared source serves nearly all of these tests, so
 * that expected output stays short enough to check by eye. Only the last test touches the disk; it
 * compares the written files with the builders' own results, so it leans on the earlier tests for
 * what those results should be.
 */
#include "export/display_files.h"

#include "common/error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace quorvel {
namespace {

// 9 x 2, red at (0, 0) and (1, 1) on black: gray 77, lit above the threshold 60.
const DisplaySource& nineByTwoSource() {
    // Built once, on the first call, and kept until the program ends, so a reference to it stays
    // valid for any export a test makes from it.
    static const DisplaySource source = [] {
        Bitmap picture(9, 2);
        // Red alone gives an asymmetric picture: a pixel on the diagonal of a 9 x 2 grid moves to
        // another bit or byte if rows and columns, bit order or byte order are mixed up. The ninth
        // column forces a second byte in each one-bit row.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 9; ++x) picture.setPixel(x, y, x == y ? rgb(255, 0, 0) : kBlack);
        return displaySourceOf(picture);
    }();
    return source;
}

// Packs the shared source with the fixed threshold of 60 and no dithering, so the expected bytes
// depend only on the layout and the byte order. Gray level 77 is lit and black is dark, which
// leaves exactly two lit pixels.
DisplayExport nineByTwo(DisplayLayout layout, bool swapBytes = false) {
    return exportForDisplay(nineByTwoSource(), {layout, 60, Dither::None, false, swapBytes});
}

// Fills the first four options by position. The rle option keeps its default here, and a test that
// wants compression sets it on the returned value.
DisplayFileOptions optionsNamed(const char* name, const char* picture = "", TableStorage storage = TableStorage::Default,
                                bool lvgl = false) {
    return {name, picture, storage, lvgl};
}

// Covers the steps from free text to a usable C name. Accented, Cyrillic and Greek letters become
// Latin ones, a run of other characters becomes one underscore, and underscores at either end go.
// A result that is empty, starts with a digit or is a word that C, C++ or their libraries already
// use is then given "image" in front.
TEST(DisplayFiles, IdentifiersFromNames) {
    struct Case {
        const char* text;
        const char* identifier;
    };
    // The order of the steps shows in "_Bool": the leading underscore goes first, leaving "Bool",
    // and the prefix makes image_Bool. "_x9" loses its underscore in the same way but needs no
    // prefix. In "€uro—sign" the first symbol leaves no underscore because it stands at the start,
    // while the dash in the middle leaves one.
    const Case cases[] = {
        {"logo", "logo"},
        {"my-logo 2", "my_logo_2"},
        {"2logo", "image_2logo"},
        {"", "image"},
        {"---", "image"},
        {"a--b__c_", "a_b_c"},
        {"_x9", "x9"},
        {"__Big", "Big"},
        {"int", "image_int"},
        {"class", "image_class"},
        {"and", "image_and"},
        {"xor_eq", "image_xor_eq"},
        {"_Bool", "image_Bool"},
        {"char8_t", "image_char8_t"},
        {"main", "image_main"},
        {"NULL", "image_NULL"},
        {"uint8_t", "image_uint8_t"},
        {"int8", "image_int8"},
        {"Size", "image_Size"},
        {"INT8_MAX", "image_INT8_MAX"},
        {"SIZE_WIDTH", "image_SIZE_WIDTH"},
        {"index", "image_index"},
        {"time", "image_time"},
        {"y1", "image_y1"},
        {"été", "ete"},
        {"Straße", "Strasse"},
        {"Łódź", "Lodz"},
        {"Ærø", "AEro"},
        {"Žluťoučký kůň", "Zlutoucky_kun"},
        {"Москва", "Moskva"},
        {"Αθήνα", "Athina"},
        {"e\xCC\x81t\xC3\xA9", "ete"},       // a combining accent
        {"日本", "u65e5_u672c"},
        {"a\xFF\xFE" "b", "a_b"},                 // bytes that are not UTF-8
        {"logo\n#define X", "logo_define_X"},
        {"€uro—sign", "uro_sign"},
    };
    for (const Case& c : cases) EXPECT_EQ(cIdentifier(c.text), c.identifier) << c.text;
    // Only the last path component counts, and only its last extension is removed: "logo.tar.h"
    // keeps "logo.tar", whose dot then becomes an underscore. For ".h" the whole name is kept, so
    // the result is "h" and not the fallback "image".
    EXPECT_EQ(identifierOfPath("/tmp/out dir/splash-screen.h"), "splash_screen");
    EXPECT_EQ(identifierOfPath("logo.tar.h"), "logo_tar");
    EXPECT_EQ(identifierOfPath(".h"), "h");
    EXPECT_EQ(identifierOfPath("icons/8x8.bin"), "image_8x8");
    // The array keeps the identifier's case while the macros are in capitals. Two names that
    // differ only in case would therefore give different arrays but the same macros.
    EXPECT_EQ(definedNamesText("logo"), "array logo, LOGO_WIDTH, LOGO_HEIGHT");
}

// Text from outside ends up in a // comment of generated code, so nothing in it may end that line,
// join the next line to it or hide what it says. Ordinary UTF-8 text passes through unchanged.
TEST(DisplayFiles, CommentTextStaysOnItsLine) {
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"logo.bmp", "logo.bmp"},
        {"x\n__attribute__((constructor)) f\n#define T .bmp", "x\\n__attribute__((constructor)) f\\n#define T .bmp"},
        {"a\rb\tc", "a\\rb\\tc"},
        {"esc\x1b[31m del\x7f", "esc\\x1B[31m del\\x7F"},
        {"bad \xff\xc3 end", "bad \\xFF\\xC3 end"},
        {"overlong \xc0\xaf", "overlong \\xC0\\xAF"},
        {"surrogate \xed\xa0\x80", "surrogate \\xED\\xA0\\x80"},
        {"\xc2\x85next line", "\\u0085next line"},
        {"bidi \xe2\x80\xae txt", "bidi \\u202E txt"},
        {"sep \xe2\x80\xa8", "sep \\u2028"},
        {"end \\", "end \\\\"},
        {"a*/b/*c", "a*\\/b/\\*c"},
        {"what?" "?/", "what?\\?/"},
        {"été 日本", "été 日本"},
    };
    for (const Case& c : cases) EXPECT_EQ(commentText(c.text), c.shown) << c.text;
}

// The extension is taken from the last path component without regard to case, and a name without
// one means a header. A dot in a directory name must not count, which "dir.bin/a" checks.
// "dir/.bin" counts as binary, although std::filesystem would report no extension for such a name.
TEST(DisplayFiles, KindByExtension) {
    EXPECT_EQ(displayFileKindOf("a.h"), DisplayFileKind::Header);
    EXPECT_EQ(displayFileKindOf("a.hpp"), DisplayFileKind::Header);
    EXPECT_EQ(displayFileKindOf("a"), DisplayFileKind::Header);
    EXPECT_EQ(displayFileKindOf("a.XBM"), DisplayFileKind::Xbm);
    EXPECT_EQ(displayFileKindOf("dir.bin/a.Bin"), DisplayFileKind::Binary);
    EXPECT_EQ(displayFileKindOf("dir.bin/a"), DisplayFileKind::Header);
    EXPECT_EQ(displayFileKindOf("dir/.bin"), DisplayFileKind::Binary);
    EXPECT_EQ(displayFileKindOf("a.xbm.h"), DisplayFileKind::Header);
    EXPECT_EQ(displayFileKindOf("logo.C"), DisplayFileKind::Source);
    // Only the extension of the file itself is replaced, so the ".c" in "dir.c" stays. A path
    // without an extension gets ".h" added.
    EXPECT_EQ(headerPathOf("dir.c/logo.c"), "dir.c/logo.h");
    EXPECT_EQ(headerPathOf("logo"), "logo.h");
}

// Compares one header as a whole, where the other tests look for fragments, so a change to the
// order of the guards, to blank lines or to the wording shows here first.
TEST(DisplayFiles, HeaderOfMonoMsb) {
    const std::string text = displayHeaderText(nineByTwo(DisplayLayout::MonoMsb), optionsNamed("logo", "logo.bmp"));
    // The four bytes are two rows of two: 9 pixels need 9 bits, padded to 16. Pixel 0 of the first
    // row is bit 7, giving 0x80 0x00, and pixel 1 of the second row is bit 6, giving 0x40 0x00.
    // The #error guard stops a build in which two pictures share a name, since the second pair of
    // macros would otherwise replace the first.
    EXPECT_EQ(text,
              "// logo: 9 x 2 pixels from logo.bmp, layout mono-msb (1 bit a pixel, rows padded to whole bytes, leftmost "
              "pixel in bit 7, set bit = lit), 4 bytes.\n"
              "// Lit: gray level at or above 60, dithering none.\n"
              "// Draw with: display.drawBitmap(x, y, logo, LOGO_WIDTH, LOGO_HEIGHT, WHITE);\n"
              "//            u8g2.setBitmapMode(1); u8g2.drawBitmap(x, y, (LOGO_WIDTH + 7) / 8, LOGO_HEIGHT, logo); "
              "(mode 1 leaves the row padding undrawn)\n"
              "//            (u8g2's drawBitmap reads RAM: on AVR, where this table is in program memory, use a table "
              "exported for RAM)\n"
              "// On AVR the table is in program memory (PROGMEM), where these calls read it; elsewhere in ordinary "
              "memory.\n"
              "#pragma once\n\n#include <stdint.h>\n#if defined(__AVR__)\n#include <avr/pgmspace.h>\n#endif\n\n"
              "#if defined(LOGO_WIDTH) || defined(LOGO_HEIGHT)\n"
              "#error \"LOGO_WIDTH or LOGO_HEIGHT is defined already: give one of the pictures another name\"\n#endif\n"
              "#define LOGO_WIDTH 9\n#define LOGO_HEIGHT 2\n\n"
              "#if defined(__AVR__)\nstatic const uint8_t logo[] PROGMEM __attribute__((unused)) = {\n"
              "#elif defined(__GNUC__)\nstatic const uint8_t logo[] __attribute__((unused)) = {\n"
              "#else\nstatic const uint8_t logo[] = {\n#endif\n"
              "    0x80, 0x00, 0x40, 0x00,\n};\n");
}

// The storage option changes two things that must agree: how the table is declared, and which
// library call the comment recommends. A call that reads program memory gets wrong data from a RAM
// table on AVR and the other way round, so each case checks both strings together.
TEST(DisplayFiles, StorageDecidesTheDefinitionAndTheNamedCalls) {
    struct Case {
        DisplayLayout layout;
        TableStorage storage;
        const char* definition;
        const char* call;
        // Text that would belong to another storage choice and so must be missing. The open
        // bracket in "drawXBM(" matters: without it the search would also match inside drawXBMP,
        // the call that is expected there.
        const char* absent;
    };
    // Default puts the table in program memory on AVR only, Ram drops both const and PROGMEM, and
    // Progmem writes PROGMEM on each branch. With Progmem the compiler test only decides whether
    // the unused attribute is added.
    const Case cases[] = {
        {DisplayLayout::MonoLsb, TableStorage::Default, "#if defined(__AVR__)\nstatic const uint8_t m[] PROGMEM",
         "u8g2.drawXBMP(x, y, M_WIDTH, M_HEIGHT, m);", "drawXBM("},
        {DisplayLayout::MonoLsb, TableStorage::Ram, "#if defined(__GNUC__)\nstatic uint8_t m[] __attribute__((unused))",
         "// Draw with: u8g2.drawXBM(x, y, M_WIDTH, M_HEIGHT, m);", "PROGMEM"},
        {DisplayLayout::MonoPages, TableStorage::Default, "static const uint8_t m[] PROGMEM",
         "memcpy_P(display.getBuffer(), m, sizeof m); display.display(); (on AVR", "#define PROGMEM"},
        {DisplayLayout::MonoPages, TableStorage::Ram, "static uint8_t m[] __attribute__((unused)) = {",
         "// Draw with: memcpy(display.getBuffer(), m, sizeof m); display.display();", "memcpy_P"},
        {DisplayLayout::MonoMsb, TableStorage::Ram, "static uint8_t m[]", "u8g2.setBitmapMode(1); u8g2.drawBitmap(",
         "reads RAM"},
        {DisplayLayout::Gray8, TableStorage::Progmem,
         "#if defined(__GNUC__)\nstatic const uint8_t m[] PROGMEM __attribute__((unused)) = {\n#else\n"
         "static const uint8_t m[] PROGMEM = {\n#endif\n",
         "display.drawGrayscaleBitmap(x, y, m, M_WIDTH, M_HEIGHT);", "#if defined(__AVR__)\nstatic"},
    };
    for (const Case& c : cases) {
        const std::string text = displayHeaderText(nineByTwo(c.layout), optionsNamed("m", "", c.storage));
        EXPECT_NE(text.find(c.definition), std::string::npos) << text;
        EXPECT_NE(text.find(c.call), std::string::npos) << text;
        EXPECT_EQ(text.find(c.absent), std::string::npos) << text;
    }
}

TEST(DisplayFiles, OutsideTextNeverLeavesTheComment) {
    // A line feed, a carriage return and invalid UTF-8, each followed by code that would compile
    // if it escaped the comment.
    const char* const pictures[] = {"x\n__attribute__((constructor)) static void injected(void){}\n#define T .bmp",
                                    "x\r__attribute__((constructor)) cr.bmp", "x\xff\xfe__attribute__((constructor)).bmp"};
    for (const char* picture : pictures)
        for (const bool lvgl : {false, true}) {
            const std::string text = displayHeaderText(nineByTwo(DisplayLayout::Gray8),
                                                       optionsNamed("g", picture, TableStorage::Default, lvgl));
            // A lone carriage return counts as a line end for some tools, so it may not appear
            // anywhere, not even inside the comment.
            EXPECT_EQ(text.find('\r'), std::string::npos);
            // Walks the text line by line. When the text ends in a newline, the step past it makes
            // start equal to text.size() and the loop stops.
            for (std::size_t start = 0; start < text.size();) {
                const std::size_t end = text.find('\n', start);
                const std::string line = text.substr(start, end - start);
                if (line.find("constructor") != std::string::npos) {
                    // Searching backwards from position 0 can only match at the very start, so
                    // this is a prefix test: the picture's name may appear only on the comment
                    // line that opens with the identifier.
                    EXPECT_EQ(line.rfind("// g: ", 0), 0u) << line;
                }
                start = end + 1;
            }
        }
}

// Eighteen values, two more than a line holds, show both the break after sixteen and the short
// last line.
TEST(DisplayFiles, HeaderOfRgb565WithProgmemHasSixteenValuesALine) {
    const std::string text =
        displayHeaderText(nineByTwo(DisplayLayout::Rgb565), optionsNamed("splash", "", TableStorage::Progmem));
    // With Progmem the word PROGMEM appears on platforms other than AVR too. Where nothing has
    // defined it, the header defines it as empty so that the declaration still compiles.
    EXPECT_NE(text.find("#ifdef __AVR__\n#include <avr/pgmspace.h>\n#elif !defined(PROGMEM)\n#define PROGMEM\n#endif\n"),
              std::string::npos);
    // The second 0xF800 is value number 10 counted from 0, because pixel (1, 1) lies at 1 * 9 + 1.
    EXPECT_NE(text.find("static const uint16_t splash[] PROGMEM = {\n#endif\n"
                        "    0xF800, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0xF800, "
                        "0x0000, 0x0000, 0x0000, 0x0000, 0x0000,\n    0x0000, 0x0000,\n};\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("// Draw with: display.drawRGBBitmap(x, y, splash, SPLASH_WIDTH, SPLASH_HEIGHT);\n"), std::string::npos);
    // The line about the threshold belongs to one-bit layouts; a colour table has no lit or dark
    // pixels to explain.
    EXPECT_EQ(text.find("Lit:"), std::string::npos);
}

// An LVGL header holds two objects: a byte array named with _map and a descriptor that carries the
// plain name and points to it. The test checks the format constant, the row length in bytes and
// the first data bytes for each layout and byte order.
TEST(DisplayFiles, LvglDescriptors) {
    struct Case {
        DisplayLayout layout;
        bool swap;
        const char* format;
        int stride;
        const char* firstValues;
    };
    // The row lengths follow from 9 pixels: 2 bytes at one bit each, 9 at one byte, 18 at two. The
    // one-bit data starts with its palette, two entries of blue, green, red and alpha: opaque
    // black, then opaque white. 0x4D is gray level 77, and 0xF800 is stored low byte first unless
    // swapped.
    const Case cases[] = {
        {DisplayLayout::MonoMsb, false, "LV_COLOR_FORMAT_I1", 2, "    0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, /* palette"},
        {DisplayLayout::Gray8, false, "LV_COLOR_FORMAT_L8", 9, "    0x4D,"},
        {DisplayLayout::Rgb565, false, "LV_COLOR_FORMAT_RGB565", 18, "    0x00, 0xF8,"},
        {DisplayLayout::Rgb565, true, "LV_COLOR_FORMAT_RGB565_SWAPPED", 18, "    0xF8, 0x00,"},
    };
    for (const Case& c : cases) {
        const std::string text =
            displayHeaderText(nineByTwo(c.layout, c.swap), optionsNamed("logo", "", TableStorage::Default, true));
        // The array is of bytes even for Rgb565, so the byte order is fixed in the text and does
        // not depend on the machine that compiles it.
        EXPECT_NE(text.find("static const uint8_t logo_map[] __attribute__((unused)) = {\n#else\n"
                            "static const uint8_t logo_map[] = {\n#endif\n" +
                            std::string(c.firstValues)),
                  std::string::npos)
            << text;
        const std::string stride = std::to_string(c.stride);
        // The header is initialised by position, with its fields in reverse order on big-endian
        // systems. The closing NULLs are for members that later LVGL 9 releases added; without the
        // version tests the initialiser would not match an older structure.
        EXPECT_NE(text.find("#if LV_BIG_ENDIAN_SYSTEM\n    {0, " + stride + ", 2, 9, 0, " + c.format +
                            ", LV_IMAGE_HEADER_MAGIC},\n#else\n    {LV_IMAGE_HEADER_MAGIC, " + c.format + ", 0, 9, 2, " +
                            stride + ", 0},\n#endif\n    sizeof(logo_map),\n    logo_map,\n"
                            "#if LVGL_VERSION_MINOR >= 1\n    NULL,\n#endif\n#if LVGL_VERSION_MINOR >= 3\n    NULL,\n#endif\n};\n"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("static const lv_image_dsc_t logo __attribute__((unused)) = {"), std::string::npos);
        EXPECT_EQ(text.find("PROGMEM"), std::string::npos) << "LVGL reads its images from memory as it is";
        // The note about the needed LVGL version must be there for swapped colours and be missing
        // otherwise, so both directions are compared with one flag.
        EXPECT_EQ(text.find("needs LVGL 9.3") != std::string::npos, c.swap);
        EXPECT_EQ(lvglStride(c.layout, 9), static_cast<std::size_t>(c.stride));
    }
    // LVGL has no format with the leftmost pixel in the lowest bit, nor one in pages, so these
    // layouts are refused instead of being written under a wrong format.
    EXPECT_THROW(displayHeaderText(nineByTwo(DisplayLayout::MonoLsb), optionsNamed("logo", "", TableStorage::Default, true)), Error);
    EXPECT_THROW(displayHeaderText(nineByTwo(DisplayLayout::MonoPages), optionsNamed("logo", "", TableStorage::Default, true)), Error);
}

// A source file with its header splits what a lone header holds: the values and their storage go
// into the .c file, the macros and extern declarations into the .h file.
TEST(DisplayFiles, SourceAndItsDeclarations) {
    const DisplayExport made = nineByTwo(DisplayLayout::Rgb565);
    const std::string source = displaySourceText(made, optionsNamed("icon", "icon.bmp"), "icon.h");
    EXPECT_NE(source.find("// Declared in icon.h.\n"), std::string::npos);
    // The extern declaration comes before the definition because a const array at file scope is
    // private to its file in C++. Without that line, compiling the source as C++ would leave other
    // files unable to link to it. The length is 9 * 2 = 18 values.
    EXPECT_NE(source.find("extern const uint16_t icon[18];\n\n#if defined(__AVR__)\nconst uint16_t icon[18] PROGMEM = {\n"
                          "#else\nconst uint16_t icon[18] = {\n#endif\n"),
              std::string::npos)
        << source;
    EXPECT_EQ(source.find("#pragma once"), std::string::npos);
    const std::string header = displayDeclarationsText(made, optionsNamed("icon", "icon.bmp"), "icon.c");
    EXPECT_NE(header.find("#define ICON_WIDTH 9\n#define ICON_HEIGHT 2\n"), std::string::npos);
    EXPECT_NE(header.find("extern \"C\" {\n#endif\nextern const uint16_t icon[18];\n"), std::string::npos) << header;
    // Neither values nor the AVR include belong in the declarations; only the definition places
    // the table in memory.
    EXPECT_EQ(header.find("0xF800"), std::string::npos);
    EXPECT_EQ(header.find("pgmspace"), std::string::npos);
    const std::string lvgl = displayDeclarationsText(nineByTwo(DisplayLayout::Gray8),
                                                     optionsNamed("g", "", TableStorage::Ram, true), "g.c");
    // RAM storage removes const from the pixel array but not from the descriptor, and the two
    // declarations have to match their definitions in this.
    EXPECT_NE(lvgl.find("extern uint8_t g_map[18];\nextern const lv_image_dsc_t g;\n"), std::string::npos) << lvgl;
}

// The file image starts with 12 bytes: magic, colour format, then flags, width, height, row length
// and a reserved field of two bytes each, low byte first. The pixel data follows directly.
TEST(DisplayFiles, LvglFileImagesLeadWithTheImageHeader) {
    struct Case {
        DisplayLayout layout;
        bool swap;
        std::vector<std::uint8_t> start; // the header, then the first data bytes
    };
    const Case cases[] = {
        {DisplayLayout::Gray8, false, {0x19, 0x06, 0, 0, 9, 0, 2, 0, 9, 0, 0, 0, 0x4D}},
        {DisplayLayout::MonoMsb, false, {0x19, 0x07, 0, 0, 9, 0, 2, 0, 2, 0, 0, 0, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80}},
        {DisplayLayout::Rgb565, false, {0x19, 0x12, 0, 0, 9, 0, 2, 0, 18, 0, 0, 0, 0x00, 0xF8}},
        {DisplayLayout::Rgb565, true, {0x19, 0x1B, 0, 0, 9, 0, 2, 0, 18, 0, 0, 0, 0xF8, 0x00}},
    };
    for (const Case& c : cases) {
        const DisplayExport made = nineByTwo(c.layout, c.swap);
        const std::vector<std::uint8_t> file = lvglFileImage(made);
        // Stops the test if the file is too short, since the next line copies that many bytes from
        // its start.
        ASSERT_GE(file.size(), c.start.size());
        EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + static_cast<long>(c.start.size())), c.start);
        // Only the one-bit format adds a palette of 8 bytes: 12 + 8 + 4 = 24 bytes in all, against
        // 12 + 18 = 30 for Gray8.
        EXPECT_EQ(file.size(), 12 + (c.layout == DisplayLayout::MonoMsb ? 8 : 0) + made.packed.bytes.size());
    }
    EXPECT_THROW(lvglFileImage(nineByTwo(DisplayLayout::MonoPages)), Error);
}

// Follows one small picture through compression, the file image, the header text and the check
// that unpacks it again.
TEST(DisplayFiles, RleCompressedLvglImages) {
    // mono-msb of 9 x 2: the I1 palette, then 80 00 40 00 (red lit at (0, 0) and (1, 1)).
    const DisplayExport made = nineByTwo(DisplayLayout::MonoMsb);
    const std::vector<std::uint8_t> data = {0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x00, 0x40, 0x00};
    EXPECT_EQ(lvglImageData(made), data);
    // A count byte below 0x80 repeats the next byte; with the top bit set, the low bits give the
    // number of bytes to copy as they are. So 03 00 gives three zeros, 05 FF gives five 0xFF and
    // 84 copies four bytes, which makes the 12 bytes of the data.
    const std::vector<std::uint8_t> runs = {0x03, 0x00, 0x05, 0xFF, 0x84, 0x80, 0x00, 0x40, 0x00};
    // Three 32-bit numbers, low byte first, lead the runs: the method, 1 for RLE, the 9 bytes that
    // the runs take and the 12 bytes that they unpack to.
    std::vector<std::uint8_t> compressed = {1, 0, 0, 0, 9, 0, 0, 0, 12, 0, 0, 0};
    compressed.insert(compressed.end(), runs.begin(), runs.end());
    EXPECT_EQ(lvglCompressedData(made), compressed);
    DisplayFileOptions rle = optionsNamed("i", "", TableStorage::Default, true);
    rle.rle = true;
    // The file image: flags 0x0008, then the compressed data.
    std::vector<std::uint8_t> file = {0x19, 0x07, 0x08, 0, 9, 0, 2, 0, 2, 0, 0, 0};
    file.insert(file.end(), compressed.begin(), compressed.end());
    EXPECT_EQ(lvglFileImage(made, true), file);
    const std::string text = displayHeaderText(made, rle);
    EXPECT_NE(text.find("{LV_IMAGE_HEADER_MAGIC, LV_COLOR_FORMAT_I1, LV_IMAGE_FLAGS_COMPRESSED, 9, 2, 2, 0},"), std::string::npos) << text;
    EXPECT_NE(text.find("{0, 2, 2, 9, LV_IMAGE_FLAGS_COMPRESSED, LV_COLOR_FORMAT_I1, LV_IMAGE_HEADER_MAGIC},"), std::string::npos);
    // The generated header refuses to compile where LVGL is set up without RLE or without loading
    // into RAM, because the picture could not be drawn there.
    EXPECT_NE(text.find("#if !LV_USE_RLE || !LV_BIN_DECODER_RAM_LOAD\n#error"), std::string::npos);
    EXPECT_NE(text.find("static const uint8_t i_map[] = {\n#endif\n    0x01, 0x00, 0x00, 0x00, 0x09,"), std::string::npos) << text;
    // Every layout LVGL takes reads back, the check naming LVGL's RLE.
    for (const DisplayLayout layout : {DisplayLayout::Gray8, DisplayLayout::MonoMsb, DisplayLayout::Rgb565}) {
        const DisplayExport each = nineByTwo(layout);
        EXPECT_EQ(checkText(checkLvglCompressed(each, lvglCompressedData(each))),
                  std::string("check: identical under LVGL's RLE, then ") + layoutInfo(layout).rule);
    }
    // A damaged run names its pixel; a wrong size in the header, and runs
    // that give too little, are named too.
    std::vector<std::uint8_t> damaged = compressed;
    // The runs start at byte 12, and their byte 7 is the third of the four copied ones. Flipping
    // it to 0 leaves the run lengths intact, so unpacking succeeds and only the pixel comparison
    // fails.
    damaged[12 + 7] ^= 0x40; // 0x40 of the second row: (1, 1) dark
    EXPECT_EQ(checkText(checkLvglCompressed(made, damaged)),
              "check: pixel (1, 1) is meant lit, LVGL's RLE, then drawBitmap draws it dark");
    damaged = compressed;
    // The header now claims 12 compressed bytes where 9 follow.
    damaged[4] = 12;
    EXPECT_FALSE(checkLvglCompressed(made, damaged).identical);
    damaged = compressed;
    // The header now claims 13 unpacked bytes, one more than the runs give.
    damaged[8] = 13;
    EXPECT_FALSE(checkLvglCompressed(made, damaged).identical);
    // The block is the unit that a run repeats: two bytes for Rgb565A8, whose colours and alpha
    // values lie in separate planes, four for a whole ARGB pixel and one for packed bits.
    EXPECT_EQ(lvglRleBlockSize(DisplayLayout::Rgb565A8), 2u);
    EXPECT_EQ(lvglRleBlockSize(DisplayLayout::Argb8888), 4u);
    EXPECT_EQ(lvglRleBlockSize(DisplayLayout::MonoMsb), 1u);
}

TEST(DisplayFiles, XbmNamesAreShortenedForTheirReaders) {
    const std::string longName(1500, 'n');
    EXPECT_EQ(xbmName(longName), std::string(kXbmNameMaximum, 'n'));
    // These 1001 characters are cut, and the shortened name does not end in the underscore that
    // stood before the last letter.
    EXPECT_EQ(xbmName(std::string(999, 'a') + "_b"), std::string(999, 'a'));
    EXPECT_EQ(xbmName("icon"), "icon");
    // Looks only at the start of the text: 8 characters for "#define " and 7 for "_width " around
    // the shortened name.
    EXPECT_EQ(xbmText(nineByTwo(DisplayLayout::MonoLsb), longName).substr(0, 8 + kXbmNameMaximum + 7),
              "#define " + std::string(kXbmNameMaximum, 'n') + "_width ");
}

// XBM puts the leftmost pixel in bit 0, so (0, 0) gives 0x01 and (1, 1) gives 0x02. Only MonoLsb
// already has that order; other layouts are refused and not converted.
TEST(DisplayFiles, XbmAndBinary) {
    const DisplayExport made = nineByTwo(DisplayLayout::MonoLsb);
    EXPECT_EQ(xbmText(made, "icon"), "#define icon_width 9\n#define icon_height 2\nstatic unsigned char icon_bits[] = {\n"
                                     "    0x01, 0x00, 0x02, 0x00,\n};\n");
    EXPECT_THROW(xbmText(nineByTwo(DisplayLayout::MonoMsb), "icon"), Error);
    EXPECT_EQ(made.packed.bytes, (std::vector<std::uint8_t>{0x01, 0x00, 0x02, 0x00}));
}

// Writing in pieces must give the same file as building the whole text at once, so the picture has
// 90000 values and crosses from one piece to the next.
TEST(DisplayFiles, WrittenFilesAreTheTextsInPieces) {
    // 300 x 300 levels: more values than one piece holds.
    Bitmap picture(300, 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) picture.setPixel(x, y, grayColour((x * 7 + y * 3) & 255));
    const DisplaySource source = displaySourceOf(picture);
    // The process id keeps test programs that run at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("quorvel-files-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Opens the file in binary mode, so that the comparison sees the bytes on disk without any
    // newline translation.
    const auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const DisplayExport gray = exportForDisplay(source, {DisplayLayout::Gray8, 128, Dither::None, false, false});
    writeDisplayFile((dir / "g.h").string(), gray, optionsNamed("g", "", TableStorage::Default, true));
    EXPECT_EQ(read(dir / "g.h"), displayHeaderText(gray, optionsNamed("g", "", TableStorage::Default, true)));
    const DisplayExport lsb = exportForDisplay(source, {DisplayLayout::MonoLsb, 128, Dither::Bayer4, false, false});
    writeDisplayFile((dir / "m.xbm").string(), lsb, optionsNamed("m"));
    EXPECT_EQ(read(dir / "m.xbm"), xbmText(lsb, "m"));
    writeDisplayFile((dir / "m.bin").string(), lsb, optionsNamed("m"));
    // A .bin file holds the packed bytes alone, with no header and no size, so whoever reads it
    // has to know the layout and the dimensions.
    EXPECT_EQ(read(dir / "m.bin"), std::string(lsb.packed.bytes.begin(), lsb.packed.bytes.end()));
    // The options ask for LVGL with a layout it cannot take. The refusal has to come before the
    // file is opened, or an empty or partial file would be left behind, which the check after this
    // rules out.
    EXPECT_THROW(writeDisplayFile((dir / "pages.h").string(),
                                  exportForDisplay(source, {DisplayLayout::MonoPages, 128, Dither::None, false, false}),
                                  optionsNamed("p", "", TableStorage::Default, true)),
                 Error);
    EXPECT_FALSE(std::filesystem::exists(dir / "pages.h"));
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace quorvel
