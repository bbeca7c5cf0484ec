/*
 * Compares decoded PNG files with colours computed independently in the tests. Files of many kinds
 * are written by libpng through a helper that asks a sample function for each channel of each
 * pixel; the tests predict the result from the same levels, either blended over white or as
 * straight colours with a separate alpha plane. Files with a chosen header are assembled chunk by
 * chunk, so that sizes can be claimed that the data does not back. The remaining tests encode
 * pictures and read them back, and check that bad files are refused with a reason.
 */
#include "files/png.h"

#include "common/error.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>

namespace quorvel {
namespace {

// A PNG of `width` x `height` written by libpng itself from samples the
// function gives (channel c of pixel x, y, in the file's bit depth).
struct PngKind {
    const char* desc;
    int colourType;
    int bitDepth;
    bool interlaced = false;
    bool transparentIndex = false; // a palette whose entry 1 is half transparent
};

// The arguments must describe a valid PNG: libpng gets no error handler here, and its default one
// does not return. `sample` must give the same answer when asked again, because an interlaced file
// asks for each pixel in several passes.
std::vector<std::uint8_t> writtenPng(const PngKind& kind, int width, int height,
                                     const std::function<unsigned(int, int, int)>& sample) {
    std::vector<std::uint8_t> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The callback cannot capture, since libpng takes a plain function pointer, so the output
    // vector travels as the I/O pointer.
    png_set_write_fn(
        png, &file,
        [](png_structp p, png_bytep bytes, png_size_t size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            out->insert(out->end(), bytes, bytes + size);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), kind.bitDepth,
                 kind.colourType, kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (kind.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[4] = {{0, 0, 0}, {200, 100, 50}, {10, 220, 30}, {255, 255, 255}};
        png_set_PLTE(png, info, palette, 4);
        if (kind.transparentIndex) {
            // tRNS lists alpha for the first entries and the rest count as opaque, so 255 has to
            // be given for entry 0 to reach entry 1.
            png_byte alpha[2] = {255, 128};
            png_set_tRNS(png, info, alpha, 2, nullptr);
        }
    }
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    const int bits = kind.bitDepth;
    // Two bytes per channel is enough for the deepest format, 16 bits, with a little to spare.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width * channels * 2 + 8));
    // Gives 7 for Adam7 and 1 otherwise. Each pass is handed the full rows, and libpng picks out
    // the pixels that belong to it.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y) {
            // Depths below 8 are OR-ed into the row, so bits of the row before must be gone.
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < channels; ++c) {
                    const unsigned v = sample(x, y, c);
                    const std::size_t at = static_cast<std::size_t>(x * channels + c);
                    if (bits == 16) {
                        row[2 * at] = static_cast<std::uint8_t>(v >> 8);
                        row[2 * at + 1] = static_cast<std::uint8_t>(v);
                    } else if (bits == 8) {
                        row[at] = static_cast<std::uint8_t>(v);
                    } else {
                        // Packs from the high bits down: at depth 4 sample 1 starts at bit 4, so
                        // it goes into byte 0 with a shift of 8 - 4 - 4 = 0, the low half.
                        const std::size_t bit = at * static_cast<std::size_t>(bits);
                        row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | v << (8 - bits - bit % 8));
                    }
                }
            png_write_row(png, row.data());
        }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

// Blends a straight value with white; 127 makes the division round to nearest. With value 200 and
// alpha 128 this is (25600 + 32385 + 127) / 255 = 227.
unsigned overWhite(unsigned value, unsigned alpha) { return (value * alpha + 255 * (255 - alpha) + 127) / 255; }

TEST(Png, EveryKindDecodesToItsColoursOverWhite) {
    constexpr int w = 13, h = 7;
    // An 8-bit level of each pixel and channel; 16-bit files hold it times 257.
    const auto level = [](int x, int y, int c) { return static_cast<unsigned>((x * 19 + y * 37 + c * 71) % 256); };
    const PngKind kinds[] = {
        {"gray 8", PNG_COLOR_TYPE_GRAY, 8},
        {"gray 16", PNG_COLOR_TYPE_GRAY, 16},
        {"gray 1", PNG_COLOR_TYPE_GRAY, 1},
        {"gray 4", PNG_COLOR_TYPE_GRAY, 4},
        {"gray with alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"gray with alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
        {"rgb 8", PNG_COLOR_TYPE_RGB, 8},
        {"rgb 16", PNG_COLOR_TYPE_RGB, 16},
        {"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8},
        {"rgba 16 interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true},
        {"rgb 8 interlaced", PNG_COLOR_TYPE_RGB, 8, true},
        {"palette 2", PNG_COLOR_TYPE_PALETTE, 2},
        {"palette 8 with a transparent entry", PNG_COLOR_TYPE_PALETTE, 8, false, true},
    };
    const unsigned paletteColours[4][3] = {{0, 0, 0}, {200, 100, 50}, {10, 220, 30}, {255, 255, 255}};
    for (const PngKind& kind : kinds) {
        const int bits = kind.bitDepth;
        const auto sample = [&](int x, int y, int c) -> unsigned {
            if (kind.colourType == PNG_COLOR_TYPE_PALETTE) return static_cast<unsigned>((x + y) % 4);
            // Low depths keep just the top bits of the level: 200 at depth 4 becomes 12, and the
            // expectation below widens that to 12 * 255 / 15 = 204.
            if (bits < 8) return level(x, y, c) >> (8 - bits);
            // 257 is 0x101, so a 16-bit sample repeats the level in both bytes and reduces back to
            // it exactly.
            return bits == 16 ? level(x, y, c) * 257 : level(x, y, c);
        };
        const Bitmap decoded = decodePng(writtenPng(kind, w, h, sample));
        ASSERT_EQ(decoded.width(), w) << kind.desc;
        ASSERT_EQ(decoded.height(), h) << kind.desc;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                unsigned r, g, b;
                switch (kind.colourType) {
                case PNG_COLOR_TYPE_PALETTE: {
                    const unsigned index = sample(x, y, 0);
                    // Entry 1 is blended at alpha 128, so (200, 100, 50) is expected as (227, 177,
                    // 152).
                    const unsigned alpha = kind.transparentIndex && index == 1 ? 128 : 255;
                    r = overWhite(paletteColours[index][0], alpha);
                    g = overWhite(paletteColours[index][1], alpha);
                    b = overWhite(paletteColours[index][2], alpha);
                    break;
                }
                case PNG_COLOR_TYPE_GRAY: {
                    const unsigned v = sample(x, y, 0);
                    r = g = b = bits == 16 ? v / 257 : v * 255 / ((1u << bits) - 1);
                    break;
                }
                case PNG_COLOR_TYPE_GRAY_ALPHA:
                    r = g = b = overWhite(level(x, y, 0), level(x, y, 1));
                    break;
                case PNG_COLOR_TYPE_RGB:
                    r = level(x, y, 0), g = level(x, y, 1), b = level(x, y, 2);
                    break;
                default:
                    r = overWhite(level(x, y, 0), level(x, y, 3));
                    g = overWhite(level(x, y, 1), level(x, y, 3));
                    b = overWhite(level(x, y, 2), level(x, y, 3));
                }
                ASSERT_EQ(decoded.pixel(x, y), rgb(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b)))
                    << kind.desc << " at " << x << ", " << y;
            }
    }
}

// Here transparency must not touch the colours: palette entry 1 stays (200, 100, 50) with 128
// beside it, where decodePng would blend it with white.
TEST(Png, TheExportsReadingKeepsTheAlphaBesideTheStraightColours) {
    constexpr int w = 11, h = 5;
    const auto level = [](int x, int y, int c) { return static_cast<unsigned>((x * 23 + y * 41 + c * 67) % 256); };
    struct Case {
        PngKind kind;
        bool alpha;
    };
    const Case cases[] = {
        {{"rgb 8: no alpha", PNG_COLOR_TYPE_RGB, 8}, false},
        {{"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8}, true},
        {{"rgba 16 interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true}, true},
        {{"gray with alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8}, true},
        {{"palette with a transparent entry", PNG_COLOR_TYPE_PALETTE, 8, false, true}, true},
    };
    const unsigned paletteColours[4][3] = {{0, 0, 0}, {200, 100, 50}, {10, 220, 30}, {255, 255, 255}};
    for (const Case& c : cases) {
        const PngKind& kind = c.kind;
        const auto sample = [&](int x, int y, int ch) -> unsigned {
            if (kind.colourType == PNG_COLOR_TYPE_PALETTE) return static_cast<unsigned>((x + y) % 4);
            return kind.bitDepth == 16 ? level(x, y, ch) * 257 : level(x, y, ch);
        };
        const std::vector<std::uint8_t> file = writtenPng(kind, w, h, sample);
        const PixelsWithAlpha kept = decodePngWithAlpha(file);
        ASSERT_EQ(kept.opaque(), !c.alpha) << kind.desc;
        // Without alpha there is nothing to blend, so both readings have to agree on the colours.
        if (!c.alpha) {
            const Bitmap overWhiteToo = decodePng(file);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) ASSERT_EQ(kept.colours.pixel(x, y), overWhiteToo.pixel(x, y)) << kind.desc;
            continue;
        }
        // The alpha plane holds one byte per pixel, row after row from the top, without padding.
        ASSERT_EQ(kept.alpha.size(), std::size_t{w * h}) << kind.desc;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                unsigned r, g, b, a;
                if (kind.colourType == PNG_COLOR_TYPE_PALETTE) {
                    const unsigned index = sample(x, y, 0);
                    r = paletteColours[index][0], g = paletteColours[index][1], b = paletteColours[index][2];
                    a = index == 1 ? 128 : 255;
                } else if (kind.colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
                    r = g = b = level(x, y, 0), a = level(x, y, 1);
                } else {
                    r = level(x, y, 0), g = level(x, y, 1), b = level(x, y, 2), a = level(x, y, 3);
                }
                ASSERT_EQ(kept.colours.pixel(x, y), rgb(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b)))
                    << kind.desc << " at " << x << ", " << y;
                ASSERT_EQ(kept.alpha[static_cast<std::size_t>(y) * w + x], a) << kind.desc << " at " << x << ", " << y;
            }
    }
    // Written with its alpha, a picture reads back as it was.
    Bitmap picture(3, 2);
    // i runs through the 3 x 2 pixels in row order, matching the order of the alpha values. The
    // first pixel is fully transparent and its colour must survive all the same.
    for (int i = 0; i < 6; ++i) picture.setPixel(i % 3, i / 3, rgb(40 * i, 255 - 40 * i, 7 * i));
    const std::vector<std::uint8_t> alpha = {0, 1, 127, 128, 254, 255};
    const PixelsWithAlpha back = decodePngWithAlpha(encodePng(picture, alpha));
    EXPECT_EQ(back.alpha, alpha);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(back.colours.pixel(i % 3, i / 3), picture.pixel(i % 3, i / 3));
    // Five alpha values for six pixels: a plane of the wrong length is refused.
    EXPECT_THROW(encodePng(picture, std::vector<std::uint8_t>(5)), Error);
}

TEST(Png, SavedPicturesReadBackPixelForPixel) {
    Bitmap colour(37, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 37; ++x) colour.setPixel(x, y, rgb(x * 7, y * 50, (x * y) % 256));
    Bitmap indexed(9, 4, PixelFormat::Indexed8, {rgb(0, 0, 0), rgb(255, 0, 0), rgb(0, 0, 255)});
    for (int x = 0; x < 9; ++x) indexed.setPixel(x, 1, rgb(255, 0, 0));
    for (const Bitmap* picture : {&colour, &indexed}) {
        const Bitmap back = decodePng(encodePng(*picture));
        ASSERT_EQ(back.width(), picture->width());
        for (int y = 0; y < picture->height(); ++y)
            for (int x = 0; x < picture->width(); ++x) ASSERT_EQ(back.pixel(x, y), picture->pixel(x, y));
    }
    // An empty picture gives no bytes rather than an error.
    EXPECT_TRUE(encodePng(Bitmap()).empty());
}

// A PNG of chunks written by hand: a header that claims what the test wants.
std::vector<std::uint8_t> handMadePng(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& idat) {
    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
        const auto be32 = [&](std::uint32_t v) {
            for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<std::uint8_t>(v >> shift));
        };
        be32(static_cast<std::uint32_t>(data.size()));
        // Marked after the length field, because a chunk's CRC covers its type and data but not
        // its length.
        const std::size_t start = file.size();
        file.insert(file.end(), type, type + 4);
        file.insert(file.end(), data.begin(), data.end());
        be32(static_cast<std::uint32_t>(crc32(0, file.data() + start, static_cast<uInt>(file.size() - start))));
    };
    std::vector<std::uint8_t> header;
    for (const std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<std::uint8_t>(v >> shift));
    // Bit depth 8, then colour type, compression, filter and interlace method, each 0.
    header.insert(header.end(), {8, 0, 0, 0, 0}); // 8-bit gray
    chunk("IHDR", header);
    chunk("IDAT", idat);
    chunk("IEND", {});
    return file;
}

std::vector<std::uint8_t> deflated(std::size_t zeros) {
    std::vector<std::uint8_t> in(zeros, 0), out(compressBound(static_cast<uLong>(zeros)));
    uLongf size = static_cast<uLongf>(out.size());
    compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), 9);
    out.resize(size);
    return out;
}

TEST(Png, HostileAndDamagedFilesAreRefusedWithAReason) {
    const std::vector<std::uint8_t> good = writtenPng({"rgb", PNG_COLOR_TYPE_RGB, 8}, 20, 10,
                                                      [](int x, int y, int c) { return unsigned(x * y + c) % 256; });
    struct Case {
        const char* desc;
        std::vector<std::uint8_t> file;
        const char* reason;
    };
    std::vector<std::uint8_t> badCrc = good;
    // The signature takes 8 bytes, length and type 8 more and the header data 13, so the CRC sits
    // at offsets 29 to 32.
    badCrc[30] ^= 0x40; // inside IHDR's CRC
    // The reason is searched for as a substring, so an empty one matches whatever is said and
    // those cases check the message alone. The 70000 x 1 file carries its full row, one filter
    // byte plus 70000 samples, so just its width is at fault.
    const Case cases[] = {
        {"no signature", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}, "no PNG signature"},
        {"cut in the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 20), "the file ends before its data"},
        {"cut in the pixels", std::vector<std::uint8_t>(good.begin(), good.end() - 30), ""},
        {"a damaged header", badCrc, ""},
        // 16000 x 16000 zero bytes deflate to about 250 KB; 2 KB cannot hold them.
        {"a decompression bomb", handMadePng(16000, 16000, deflated(2000)), "cannot hold 16000 x 16000 pixels"},
        {"wider than the limit", handMadePng(70000, 1, deflated(70001)), ""},
        {"more pixels than the limit", handMadePng(65536, 65536, deflated(100)), "limit"},
    };
    for (const Case& c : cases) {
        try {
            decodePng(c.file);
            ADD_FAILURE() << c.desc << " was decoded";
        } catch (const Error& e) {
            const std::string said = std::string(e.what()) + " " + e.reason();
            // This case is held to the word "limit" in the message or the reason, not to
            // kPngNotValid.
            if (std::string(c.desc) != "more pixels than the limit") {
                EXPECT_STREQ(e.what(), kPngNotValid) << c.desc;
            }
            EXPECT_NE(said.find(c.reason), std::string::npos) << c.desc << ": " << said;
        }
    }
}

} // namespace
} // namespace quorvel
