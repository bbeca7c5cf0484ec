#include "files/bmp.h"

#include "common/error.h"
#include "common/parallel.h"
#include "files/filebytes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

namespace quorvel {

namespace {

[[noreturn]] void invalid() { throw Error(kBitmapNotValid); }

// The rows the threads take at a time.
constexpr std::int64_t kRowsAtATime = 64;

// Little-endian reads that refuse to go past the end of the file.
class Reader {
public:
    // Keeps a view and no copy, so the bytes must outlive the reader.
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t size() const { return bytes_.size(); }
    bool has(std::uint64_t offset, std::uint64_t count) const {
        // Subtracting after the first test keeps the sum offset + count from being formed, which
        // could wrap for huge values. With 100 bytes, offset 60 and count 50 fail because 50 > 40.
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }
    std::uint32_t u8(std::uint64_t at) const { return at8(at); }
    std::uint32_t u16(std::uint64_t at) const { return at8(at) | (at8(at + 1) << 8); }
    std::uint32_t u32(std::uint64_t at) const { return u16(at) | (u16(at + 2) << 16); }
    std::int32_t i32(std::uint64_t at) const { return static_cast<std::int32_t>(u32(at)); }
    // Unlike the reads above, this checks nothing: the caller must have made certain with has()
    // that the bytes it will touch exist.
    const std::uint8_t* at(std::uint64_t offset) const { return bytes_.data() + offset; }

private:
    std::uint32_t at8(std::uint64_t at) const {
        if (at >= bytes_.size()) invalid();
        return bytes_[static_cast<std::size_t>(at)];
    }
    std::span<const std::uint8_t> bytes_;
};

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

// The header fields in one form for all header sizes. Width and height are 64-bit so that a height
// of -2^31 can be negated and the size products do not overflow early.
struct Header {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool topDown = false;
    int bits = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t coloursUsed = 0;
    std::uint32_t sizeImage = 0;
    // First byte after the header and any masks that follow it; pixel data may not start before
    // this.
    std::uint64_t tableStart = 0;
    int tableEntryBytes = 4;
    // Red, green, blue. They stay zero unless the compression is one of the bit-field kinds.
    std::uint32_t masks[3] = {0, 0, 0};
};

// One colour channel described by a bit-field mask.
struct Channel {
    int shift = 0;
    int bits = 0;
    std::uint32_t mask = 0;
    int read(std::uint32_t pixel) const {
        if (bits == 0) return 0;
        const std::uint32_t v = (pixel & mask) >> shift;
        // A wide channel keeps its top eight bits.
        if (bits >= 8) return static_cast<int>(v >> (bits - 8));
        // Repeat the bits down to fill eight, as the 16-bit formats read.
        std::uint32_t out = 0;
        int filled = 0;
        // A 5-bit value of 16 (10000) is repeated to 1000010000, which is 528 in ten bits;
        // dropping the lowest two gives 132. A full 31 becomes 255, so the brightest value stays
        // the brightest.
        while (filled < 8) {
            out = (out << bits) | v;
            filled += bits;
        }
        return static_cast<int>(out >> (filled - 8));
    }
};

// Turns a mask into a shift and a width: 0x07E0 gives shift 5 and 6 bits. A zero mask gives a
// channel of no bits, which reads as 0.
Channel channelOf(std::uint32_t mask) {
    Channel c;
    c.mask = mask;
    if (mask == 0) return c;
    c.shift = std::countr_zero(mask);
    const std::uint32_t run = mask >> c.shift;
    // A run of ones plus one shares no bit with the run: 0x3F & 0x40 is 0, while a gap as in 5 & 6
    // leaves 4. For a full 32-bit mask the sum wraps to 0 and passes too.
    if ((run & (run + 1)) != 0) invalid(); // not one contiguous run of bits
    c.bits = std::popcount(run);
    return c;
}

Header readHeader(const Reader& in) {
    if (!in.has(0, 18) || in.u8(0) != 'B' || in.u8(1) != 'M') invalid();
    Header h;
    const std::uint32_t headerSize = in.u32(14);
    // From here on the whole header is known to be present, so the fixed offsets below stay inside
    // the data.
    if (!in.has(14, headerSize)) invalid();
    // The 12-byte header has unsigned 16-bit sizes, no compression field and three-byte table
    // entries; its rows are bottom-up, so topDown keeps its default.
    if (headerSize == 12) {
        h.width = in.u16(18);
        h.height = in.u16(20);
        h.bits = static_cast<int>(in.u16(24));
        h.tableEntryBytes = 3;
        h.tableStart = 14 + 12;
        if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 24) invalid();
        return h;
    }
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124) invalid();
    h.width = in.i32(18);
    const std::int64_t height = in.i32(22);
    h.bits = static_cast<int>(in.u16(28));
    h.compression = in.u32(30);
    h.sizeImage = in.u32(34);
    h.coloursUsed = in.u32(46);
    h.tableStart = 14 + headerSize;
    // A negative height marks rows stored from the top; the sign is moved into topDown and the
    // height itself is kept positive.
    h.topDown = height < 0;
    h.height = height < 0 ? -height : height;
    if (h.width < 0) invalid();

    switch (h.compression) {
    case kRgb:
        if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32) invalid();
        break;
    case kRle8:
        // Run-length data must be bottom-up, because decodeRle counts its lines from the bottom.
        if (h.bits != 8 || h.topDown) invalid();
        break;
    case kRle4:
        if (h.bits != 4 || h.topDown) invalid();
        break;
    case kBitFields:
    case kAlphaBitFields: {
        if (h.bits != 16 && h.bits != 32) invalid();
        // A 40-byte header is followed by the masks; larger ones hold them.
        const std::uint64_t masksAt = 14 + 40;
        // The colour table moves behind the masks: to offset 66 after three masks, or 70 after
        // four. The fourth mask is skipped, not read.
        if (headerSize == 40) h.tableStart += h.compression == kAlphaBitFields ? 16 : 12;
        if (!in.has(masksAt, 12)) invalid();
        for (int i = 0; i < 3; ++i) h.masks[i] = in.u32(masksAt + 4 * static_cast<std::uint64_t>(i));
        // A 16-bit pixel has no bits above the low sixteen for a mask to select.
        if (h.bits == 16 && ((h.masks[0] | h.masks[1] | h.masks[2]) >> 16) != 0) invalid();
        break;
    }
    default: invalid();
    }
    return h;
}

std::vector<Colour> readColourTable(const Reader& in, const Header& h, std::uint64_t pixelsAt) {
    // Deeper pictures hold colours in the pixels themselves, so a colour count in their header is
    // ignored.
    if (h.bits > 8) return {};
    const std::uint64_t capacity = std::uint64_t{1} << h.bits;
    // A stored count of 0 means a full table, and a count above what the pixel bits can index is
    // cut down to that. The 12-byte header has no count at all.
    std::uint64_t count = h.coloursUsed != 0 && h.tableEntryBytes == 4 ? h.coloursUsed : capacity;
    count = std::min(count, capacity);
    // A table cut short by where the pixels start is a short table, not damage.
    if (pixelsAt > h.tableStart) count = std::min(count, (pixelsAt - h.tableStart) / static_cast<std::uint64_t>(h.tableEntryBytes));
    if (!in.has(h.tableStart, count * static_cast<std::uint64_t>(h.tableEntryBytes))) invalid();
    std::vector<Colour> table;
    table.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t at = h.tableStart + i * static_cast<std::uint64_t>(h.tableEntryBytes);
        // Entries are stored blue, green, red; a fourth byte, where there is one, is skipped.
        table.push_back(rgb(static_cast<int>(in.u8(at + 2)), static_cast<int>(in.u8(at + 1)), static_cast<int>(in.u8(at))));
    }
    return table;
}

PixelFormat formatOf(const Header& h) {
    switch (h.bits) {
    case 1: return PixelFormat::Indexed1;
    case 4: return PixelFormat::Indexed4;
    case 8: return PixelFormat::Indexed8;
    case 16:
        // Only the 5-5-5 and 5-6-5 layouts have a format of their own. Other 16-bit masks give
        // Rgb24, which decodeUncompressed takes as the sign that it must convert pixel by pixel.
        if (h.compression == kRgb || (h.masks[0] == 0x7C00 && h.masks[1] == 0x03E0 && h.masks[2] == 0x001F))
            return PixelFormat::Rgb555;
        if (h.masks[0] == 0xF800 && h.masks[1] == 0x07E0 && h.masks[2] == 0x001F) return PixelFormat::Rgb565;
        return PixelFormat::Rgb24;
    case 24: return PixelFormat::Rgb24;
    default: return PixelFormat::Rgb32;
    }
}

// True when a 32-bit pixel lies in the file as blue, green, red and a fourth byte, so that its row
// can be copied unchanged.
bool masksArePlain32(const Header& h) {
    return h.compression == kRgb || (h.masks[0] == 0x00FF0000 && h.masks[1] == 0x0000FF00 && h.masks[2] == 0x000000FF);
}

// The bytes of the rows of an uncompressed picture: the last row's padding
// may be missing, its pixels may not.
std::uint64_t uncompressedBytes(const Header& h) {
    // Without this return, a height of 0 would turn height - 1 into a huge unsigned number.
    if (h.width == 0 || h.height == 0) return 0;
    const auto width = static_cast<std::uint64_t>(h.width);
    const std::uint64_t rowBytes = (width * static_cast<std::uint64_t>(h.bits) + 7) / 8;
    // Rows are padded to whole groups of four bytes. Three 24-bit pixels take 9 bytes in a stride
    // of 12, so two such rows need 12 + 9 = 21 bytes.
    const std::uint64_t fileStride = (width * static_cast<std::uint64_t>(h.bits) + 31) / 32 * 4;
    return fileStride * static_cast<std::uint64_t>(h.height - 1) + rowBytes;
}

// The caller must have checked that uncompressedBytes(h) bytes exist from pixelsAt on, since the
// rows are reached through the unchecked at().
void decodeUncompressed(const Reader& in, const Header& h, std::uint64_t pixelsAt, Bitmap& out) {
    const auto width = static_cast<std::uint64_t>(h.width);
    const std::uint64_t rowBytes = (width * static_cast<std::uint64_t>(h.bits) + 7) / 8;
    const std::uint64_t fileStride = (width * static_cast<std::uint64_t>(h.bits) + 31) / 32 * 4;

    // False just for 16-bit pixels with unusual masks, the case formatOf turned into Rgb24;
    // plain32 below is its counterpart for 32-bit pixels.
    const bool direct = out.format() != PixelFormat::Rgb24 || h.bits == 24;
    const bool plain32 = h.bits != 32 || masksArePlain32(h);
    // A mask with gaps throws here, before any row is written. Without bit fields the masks are
    // zero and the channels go unused.
    const Channel r = channelOf(h.masks[0]);
    const Channel g = channelOf(h.masks[1]);
    const Channel b = channelOf(h.masks[2]);
    // Each file row fills a row of its own.
    forEachChunk(h.height, kRowsAtATime, [&](std::int64_t first, std::int64_t end) {
        for (std::int64_t fileRow = first; fileRow < end; ++fileRow) {
            const std::uint8_t* src = in.at(pixelsAt + static_cast<std::uint64_t>(fileRow) * fileStride);
            // In a bottom-up picture of height 3, file row 0 is bitmap row 2.
            const int y = static_cast<int>(h.topDown ? fileRow : h.height - 1 - fileRow);
            std::uint8_t* dst = out.row(y);
            if (direct && plain32) {
                // Copies the pixel bytes and not the whole stride, because the last row's padding
                // may lie past the end of the file.
                std::memcpy(dst, src, static_cast<std::size_t>(rowBytes));
                continue;
            }
            // Bit-field masks of their own: decode each pixel into true colour.
            for (std::uint64_t x = 0; x < width; ++x) {
                const std::uint32_t px = h.bits == 16 ? static_cast<std::uint32_t>(src[2 * x] | (src[2 * x + 1] << 8))
                                                      : static_cast<std::uint32_t>(src[4 * x]) | (src[4 * x + 1] << 8) |
                                                            (src[4 * x + 2] << 16) | (static_cast<std::uint32_t>(src[4 * x + 3]) << 24);
                out.setPixel(static_cast<int>(x), y, rgb(r.read(px), g.read(px), b.read(px)));
            }
        }
    });
}

// Run-length data: pixels no code reaches keep index 0.
void decodeRle(const Reader& in, const Header& h, std::uint64_t pixelsAt, Bitmap& out) {
    for (int y = 0; y < out.height(); ++y) std::fill(out.row(y), out.row(y) + out.stride(), std::uint8_t{0});
    std::uint64_t end = in.size();
    // The stated size narrows the data only if it fits in the file; otherwise the codes may run to
    // the file's end.
    if (h.sizeImage != 0 && in.has(pixelsAt, h.sizeImage)) end = pixelsAt + h.sizeImage;
    const bool four = h.compression == kRle4;
    std::int64_t x = 0;
    std::int64_t line = 0; // counted from the bottom
    auto put = [&](std::int64_t px, int index) {
        // Pixels to the right of or above the picture are dropped. Neither position can become
        // negative, as both only grow or return to 0.
        if (px < h.width && line < h.height)
            out.setIndexAt(static_cast<int>(px), static_cast<int>(h.height - 1 - line), index);
    };
    std::uint64_t pos = pixelsAt;
    while (pos + 2 <= end && line < h.height) {
        const std::uint32_t count = in.u8(pos);
        const std::uint32_t value = in.u8(pos + 1);
        pos += 2;
        if (count > 0) {
            // A run stops at the right edge and does not wrap into the next line. In 4-bit data
            // the two halves of the value alternate, high half first: count 5 with 0x3A gives 3,
            // 10, 3, 10, 3.
            for (std::uint32_t i = 0; i < count && x < h.width; ++i, ++x)
                put(x, four ? static_cast<int>((i & 1) ? value & 0x0F : value >> 4) : static_cast<int>(value));
            continue;
        }
        // A count of 0 is an escape: 0 ends the line, 1 ends the picture, 2 moves the position
        // right and up, and 3 or more announces that many literal pixels.
        if (value == 0) {
            x = 0;
            ++line;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (pos + 2 > end) invalid();
            x += in.u8(pos);
            line += in.u8(pos + 1);
            pos += 2;
        } else {
            // Two 4-bit pixels share a byte, so 5 literal pixels take 3 bytes.
            const std::uint64_t dataBytes = four ? (value + 1) / 2 : value;
            if (pos + dataBytes > end) invalid();
            // Literals past the right edge are read but not stored, and pos advances by the data
            // length below, so the next code is still found.
            for (std::uint32_t i = 0; i < value; ++i, ++x) {
                const std::uint32_t byte = in.u8(pos + (four ? i / 2 : i));
                put(x, four ? static_cast<int>((i & 1) ? byte & 0x0F : byte >> 4) : static_cast<int>(byte));
            }
            // Literal data is padded to an even length: 3 bytes advance the position by 4.
            pos += (dataBytes + 1) & ~std::uint64_t{1};
        }
    }
}

} // namespace

Bitmap decodeBmp(std::span<const std::uint8_t> bytes) {
    const Reader in(bytes);
    const Header h = readHeader(in);
    if (h.width < 0 || h.height < 0) invalid();
    requirePictureSize("The picture", h.width, h.height);
    const std::uint64_t pixelsAt = in.u32(10);
    if (pixelsAt < h.tableStart || pixelsAt > in.size()) invalid();
    std::vector<Colour> table = readColourTable(in, h, pixelsAt);
    if (h.bits <= 8 && table.empty()) invalid();

    const bool rle = h.compression == kRle8 || h.compression == kRle4;
    // Run-length codes may skip rows and end the picture early, so a small file
    // can describe a large picture, but not an absurd one.
    if (rle && h.width * h.height > static_cast<std::int64_t>(in.size()) * kMaxRlePixelsPerFileByte) invalid();
    // Checked before the picture's memory is taken: a short file cannot claim a large one.
    if (!rle && !in.has(pixelsAt, uncompressedBytes(h))) invalid();

    // Without a table every pixel is written below, so the pixels start unfilled.
    const PixelFormat format = formatOf(h);
    Bitmap out = hasColourTable(format) ? Bitmap(static_cast<int>(h.width), static_cast<int>(h.height), format, std::move(table))
                                        : Bitmap::unfilled(static_cast<int>(h.width), static_cast<int>(h.height), format);
    if (out.empty()) return out;
    if (rle)
        decodeRle(in, h, pixelsAt, out);
    else
        decodeUncompressed(in, h, pixelsAt, out);
    return out;
}

// Builds all that precedes the rows: 14 + 40 bytes of headers, the masks for Rgb565, then the
// colour table. An empty bitmap gives an empty result, and encodeBmp then returns it as it is.
std::vector<std::uint8_t> bmpHeader(const Bitmap& bitmap) {
    std::vector<std::uint8_t> out;
    if (bitmap.empty()) return out;
    auto put16 = [&](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    // 5-6-5 must state its masks, since a 16-bit picture without them is read as 5-5-5.
    const bool fields = bitmap.format() == PixelFormat::Rgb565;
    const auto& table = bitmap.colourTable();
    const auto tableBytes = static_cast<std::uint32_t>(table.size() * 4);
    const std::uint32_t pixelsAt = 14 + 40 + (fields ? 12 : 0) + tableBytes;
    const auto imageBytes = static_cast<std::uint32_t>(bitmap.stride() * static_cast<std::size_t>(bitmap.height()));
    out.reserve(pixelsAt);
    out.push_back('B');
    out.push_back('M');
    put32(pixelsAt + imageBytes);
    put32(0);
    put32(pixelsAt);
    put32(40);
    put32(static_cast<std::uint32_t>(bitmap.width()));
    // A positive height declares bottom-up rows, so whatever follows this header must store the
    // bottom row first.
    put32(static_cast<std::uint32_t>(bitmap.height()));
    put16(1);
    put16(static_cast<std::uint32_t>(bitsPerPixel(bitmap.format())));
    put32(fields ? kBitFields : kRgb);
    put32(imageBytes);
    put32(0);
    put32(0);
    const bool fullTable = table.size() == static_cast<std::size_t>(tableCapacity(bitmap.format()));
    // 0 stands for a full table, as readColourTable reads it; a shorter table states its length so
    // that no pixel bytes are taken for colours.
    put32(fullTable ? 0 : static_cast<std::uint32_t>(table.size()));
    put32(0);
    if (fields) {
        put32(0xF800);
        put32(0x07E0);
        put32(0x001F);
    }
    for (Colour c : table) {
        out.push_back(static_cast<std::uint8_t>(blue(c)));
        out.push_back(static_cast<std::uint8_t>(green(c)));
        out.push_back(static_cast<std::uint8_t>(red(c)));
        out.push_back(0);
    }
    return out;
}

std::size_t bmpFileBytes(const Bitmap& bitmap) {
    return bmpHeader(bitmap).size() + bitmap.stride() * static_cast<std::size_t>(bitmap.empty() ? 0 : bitmap.height());
}

void encodeBmpInto(const Bitmap& bitmap, std::uint8_t* out) {
    const std::vector<std::uint8_t> header = bmpHeader(bitmap);
    if (bitmap.empty()) return;
    std::memcpy(out, header.data(), header.size());
    std::uint8_t* rows = out + header.size();
    const std::size_t stride = bitmap.stride();
    // The bitmap's rows are already laid out as a BMP row is; the file holds them bottom-up.
    forEachChunk(bitmap.height(), kRowsAtATime, [&](std::int64_t first, std::int64_t end) {
        for (auto y = static_cast<int>(first); y < end; ++y)
            std::memcpy(rows + stride * static_cast<std::size_t>(bitmap.height() - 1 - y), bitmap.row(y), stride);
    });
}

std::vector<std::uint8_t> encodeBmp(const Bitmap& bitmap) {
    std::vector<std::uint8_t> out(bmpFileBytes(bitmap));
    encodeBmpInto(bitmap, out.data());
    return out;
}

namespace {

// A 24-bit, 32-bit (blue, green, red and a fourth byte) or 5-5-5 / 5-6-5
// picture, uncompressed, whose rows are stored as the bitmap stores them:
// read from the file straight into the bitmap, with no second copy of the
// picture in memory, as decodeBmp would copy them. Anything else (or any
// doubt): nothing, and the whole file goes through decodeBmp.
std::optional<Bitmap> readRowsInPlace(const RegularFile& file, std::span<const std::uint8_t> start) {
    const Reader in(start);
    Header h;
    try {
        h = readHeader(in);
    } catch (const Error&) {
        return std::nullopt;
    }
    const bool sameRows = h.compression != kRle8 && h.compression != kRle4 &&
                          (h.bits == 24 || (h.bits == 16 && formatOf(h) != PixelFormat::Rgb24) ||
                           (h.bits == 32 && masksArePlain32(h)));
    if (!sameRows || h.width <= 0 || h.height <= 0 || !pictureSizeAllowed(h.width, h.height) || !in.has(10, 4))
        return std::nullopt;
    const std::uint64_t pixelsAt = in.u32(10);
    if (pixelsAt < h.tableStart || pixelsAt > file.length() || uncompressedBytes(h) > file.length() - pixelsAt)
        return std::nullopt;
    Bitmap out = Bitmap::unfilled(static_cast<int>(h.width), static_cast<int>(h.height), formatOf(h));
    const std::size_t rowBytes = (static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.bits) + 7) / 8;
    const std::size_t padding = out.stride() - rowBytes;
    // Each file row into its bitmap row; the padding of the file's rows into
    // a scratch buffer, so the bitmap's padding stays zero. The threads read
    // runs of file rows, each from its own place in the file into its own rows
    // (and scratch): the kernel's copies out of the page cache go side by side.
    const std::size_t fileStride = out.stride(); // rounded to 4 bytes, as the file's rows are
    forEachChunk(h.height, kRowsAtATime, [&](std::int64_t first, std::int64_t end) {
        std::vector<std::uint8_t> scratch(padding);
        std::vector<RegularFile::Run> runs;
        runs.reserve(2 * static_cast<std::size_t>(end - first));
        for (std::int64_t fileRow = first; fileRow < end; ++fileRow) {
            const int y = static_cast<int>(h.topDown ? fileRow : h.height - 1 - fileRow);
            runs.push_back({out.row(y), rowBytes});
            if (fileRow + 1 < h.height && padding > 0) runs.push_back({scratch.data(), padding});
        }
        file.readRuns(pixelsAt + static_cast<std::uint64_t>(first) * fileStride, runs);
    });
    return out;
}

} // namespace

Bitmap loadBmpFile(const std::string& path) {
    // Room for four bytes a pixel at the largest picture size, plus 1 MiB for headers and table. A
    // longer file is refused before a buffer is allocated for it.
    const std::uint64_t largest = static_cast<std::uint64_t>(kMaxPicturePixels) * 4 + (1u << 20);
    const RegularFile file(path);
    if (file.length() > largest) throw Error(kBitmapNotValid);
    // The headers lie in the first few hundred bytes.
    FileBytes start(static_cast<std::size_t>(std::min<std::uint64_t>(file.length(), 1u << 16)));
    file.readStart(start.data(), start.size());
    if (std::optional<Bitmap> picture = readRowsInPlace(file, start)) return std::move(*picture);
    // The slower path reads again from the beginning, so nothing depends on how far the attempt
    // above got.
    FileBytes bytes(static_cast<std::size_t>(file.length()));
    file.readStart(bytes.data(), bytes.size());
    return decodeBmp(bytes);
}

} // namespace quorvel
