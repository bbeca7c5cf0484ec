// Writes the picture files the command-line tests run on into one folder:
// every BMP variant the loader reads, gray and colour JPEGs, and damaged ones.
#include "support/bmp_builder.h"
#include "support/jpeg_fixture.h"
#include "support/scene_picture.h"

#include "files/picture.h"
#include "files/rawlayout.h"
#include "files/png.h"
#include "files/save.h"

#include <cstdio>
#include <string>

using namespace quorvel;
using namespace quorvel::test;
using Bytes = std::vector<std::uint8_t>;

namespace {

BmpLayout picture(int header, int bits, int width, int height, std::vector<Colour> table = {}, std::uint32_t compression = 0,
                std::vector<std::uint32_t> masks = {}) {
    BmpLayout s;
    s.headerSize = header;
    s.width = width;
    s.height = height;
    s.bits = bits;
    s.table = std::move(table);
    s.compression = compression;
    s.masks = std::move(masks);
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 7) / 8;
    for (int y = 0; y < height; ++y) {
        Bytes row(rowBytes);
        for (std::size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<std::uint8_t>((i * 7 + static_cast<std::size_t>(y) * 3) & 0x0F);
        s.rows.push_back(row);
    }
    return s;
}

std::vector<Colour> grays(int n) {
    std::vector<Colour> t;
    for (int i = 0; i < n; ++i) t.push_back(grayColour(i * 255 / (n - 1)));
    return t;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fixtures DIR\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    auto put = [&](const std::string& name, const Bytes& bytes) { writeFile(dir + name, bytes); };

    put("rgb24.bmp", buildBmp(picture(40, 24, 640, 480)));
    BmpLayout topDown = picture(40, 24, 33, 17);
    topDown.topDown = true;
    put("topdown.bmp", buildBmp(topDown));
    put("os2.bmp", buildBmp(picture(12, 24, 20, 10)));
    put("os2-indexed8.bmp", buildBmp(picture(12, 8, 20, 10, grays(256))));
    put("v4.bmp", buildBmp(picture(108, 24, 21, 11)));
    put("v5.bmp", buildBmp(picture(124, 24, 21, 11)));
    put("indexed8.bmp", buildBmp(picture(40, 8, 256, 256, grays(256))));
    BmpLayout shortTable = picture(40, 8, 30, 20, grays(16));
    shortTable.coloursUsed = 16;
    put("indexed8-short.bmp", buildBmp(shortTable));
    put("indexed4.bmp", buildBmp(picture(40, 4, 31, 9, grays(16))));
    put("indexed1.bmp", buildBmp(picture(40, 1, 77, 5, grays(2))));
    BmpLayout rle8 = picture(40, 8, 4, 2, grays(256), 1);
    rle8.rows.clear();
    rle8.rle = {4, 1, 0, 0, 0, 4, 1, 2, 3, 4, 0, 1};
    put("rle8.bmp", buildBmp(rle8));
    BmpLayout rle4 = picture(40, 4, 4, 2, grays(16), 2);
    rle4.rows.clear();
    rle4.rle = {4, 0x12, 0, 0, 4, 0x34, 0, 1};
    put("rle4.bmp", buildBmp(rle4));
    put("rgb555.bmp", buildBmp(picture(40, 16, 10, 10)));
    put("rgb565.bmp", buildBmp(picture(40, 16, 10, 10, {}, 3, {0xF800, 0x07E0, 0x001F})));
    put("rgb565-v5.bmp", buildBmp(picture(124, 16, 10, 10, {}, 3, {0xF800, 0x07E0, 0x001F, 0})));
    put("rgb444.bmp", buildBmp(picture(56, 16, 10, 10, {}, 3, {0x0F00, 0x00F0, 0x000F, 0xF000})));
    put("rgb32.bmp", buildBmp(picture(40, 32, 12, 12)));
    put("rgb32-fields.bmp", buildBmp(picture(108, 32, 12, 12, {}, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000})));

    const Bytes colour = encodeTestJpeg({640, 480, false, false, 90, [](int x, int y) { return rgb(x & 255, y & 255, 128); }});
    put("colour.jpg", colour);
    put("truncated.jpg", Bytes(colour.begin(), colour.begin() + static_cast<std::ptrdiff_t>(colour.size() * 3 / 5)));
    put("gray.jpg", encodeTestJpeg({256, 256, true, false, 90, [](int x, int) { return static_cast<std::uint32_t>(x); }}));
    // A photograph larger than the fixed gray grid of 1300 x 1000.
    put("photo-1600x1200.jpg", encodeTestJpeg({1600, 1200, false, false, 85, [](int x, int y) {
                                                   return rgb((x / 7) & 255, (y / 5) & 255, ((x + y) / 11) & 255);
                                               }}));
    put("progressive.jpg", encodeTestJpeg({100, 50, false, true, 80, [](int x, int) { return rgb(x, 0, 0); }}));

    // Damaged and hostile files.
    Bytes cutBmp = buildBmp(picture(40, 24, 64, 64));
    cutBmp.resize(cutBmp.size() / 2);
    put("truncated.bmp", cutBmp);
    Bytes huge = buildBmp(picture(40, 24, 2, 2));
    putU32(huge, 18, 60000);
    putU32(huge, 22, 60000);
    put("huge.bmp", huge);
    Bytes wild = buildBmp(picture(40, 8, 2, 2, grays(256)));
    putU32(wild, 10, 0xFFFFFFF0u);
    put("offset.bmp", wild);
    put("text.bmp", Bytes{'h', 'e', 'l', 'l', 'o'});
    put("empty.bmp", Bytes{});
    Bytes jpeg = encodeTestJpeg({64, 64, false, false, 90, [](int x, int y) { return rgb(x * 4, y * 4, 0); }});
    put("header-cut.jpg", Bytes(jpeg.begin(), jpeg.begin() + 40));
    Bytes hostile = jpeg;
    for (std::size_t i = 0; i + 8 < hostile.size(); ++i)
        if (hostile[i] == 0xFF && hostile[i + 1] == 0xC0) {
            hostile[i + 5] = hostile[i + 6] = hostile[i + 7] = hostile[i + 8] = 0xFF;
            break;
        }
    put("hostile.jpg", hostile);
    put("bmp-named.jpg", buildBmp(picture(40, 24, 4, 4)));
    put("jpeg-named.bmp", jpeg);
    put("photo.bmp2", buildBmp(picture(40, 24, 4, 4)));
    put("photo.jpeg", jpeg);
    put("photo.raw", Bytes(1200, 7));

    // Raw pictures of every depth, with bytes that are not a pattern.
    std::uint32_t seed = 12345;
    auto noise = [&](std::size_t size) {
        Bytes bytes(size);
        for (auto& b : bytes) {
            seed = seed * 1103515245u + 12345u;
            b = static_cast<std::uint8_t>(seed >> 16);
        }
        return bytes;
    };
    put("p8.raw", noise(120'000));   // 400 x 300 at 8 bits, Autosize's worked example
    put("p16.raw", noise(240'000));  // 400 x 300 at 16 bits
    put("p24.raw", noise(360'000));  // 400 x 300 at 24 bits
    put("odd16.raw", noise(120'001));
    put("prime.raw", noise(120'011));
    put("empty.raw", Bytes{});
    {
        // 24 x 16: a red disc of opaque pixels in a transparent field, its
        // edge half transparent; the field's colour is blue, to be hidden.
        Bitmap colours(24, 16);
        Bytes alpha;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x) {
                const int d = (x - 12) * (x - 12) + (y - 8) * (y - 8);
                colours.setPixel(x, y, d <= 36 ? rgb(220, 30 + 5 * x, 40) : rgb(0, 0, 255));
                alpha.push_back(static_cast<std::uint8_t>(d <= 25 ? 255 : d <= 36 ? 100 : 0));
            }
        put("alpha.png", encodePng(colours, alpha));
    }

    // Hostile and unusual JPEGs: a progressive file claiming 16384 x 16384
    // whose 1,000 scans are empty, arithmetic-coded flat pictures far denser
    // than Huffman coding allows, and a colour file whose end marker comes
    // where its data stops.
    put("scan-bomb.jpg", buildEmptyScanJpeg(16384, 16384, 1000, 262'144 + 64));
    put("arith-white.jpg", encodeTestJpeg({1000, 1000, false, false, 75, [](int, int) { return 0xFFFFFFu; }, true}));
    put("arith-flat.jpg", encodeTestJpeg({4000, 3000, true, false, 75, [](int, int) { return 0x808080u; }, true}));
    Bytes stops(colour.begin(), colour.begin() + static_cast<std::ptrdiff_t>(colour.size() / 2));
    stops.insert(stops.end(), {0xFF, 0xD9});
    put("stops.jpg", stops);
    // Wider than a JPEG can be: 65,536 x 2 at 24 bits.
    BmpLayout wide;
    wide.width = 65536;
    wide.height = 2;
    wide.rows.assign(2, Bytes(65536 * 3, 0x5A));
    put("wide.bmp", buildBmp(wide));

    // A photograph-like scene, as a BMP and as a 5-6-5 dump behind a 54-byte
    // header with rows rounded up to 4 bytes, for guess and --layout.
    const Bitmap scene = quorvel::test::scenePicture(203, 141, 5);
    quorvel::saveBmpFile(dir + "scene.bmp", quorvel::Picture(scene));
    put("scene_rgb565le.bin", quorvel::encodeRawLayout(scene, quorvel::RawFormat::Rgb565le, 54, 408));
    return 0;
}
