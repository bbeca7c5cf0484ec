#include "files/raw.h"

#include "common/error.h"
#include "common/parallel.h"
#include "common/processor.h"
#include "files/filebytes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <emmintrin.h>
#include <tmmintrin.h>

namespace quorvel {

Colour decodeRawPixel(const std::uint8_t* b, int bytesPerPixel) {
    switch (bytesPerPixel) {
    case 1: return grayColour(b[0]);
    case 2: {
        // Bytes 0x04 0x1F give w = 0x041F: red 31 * 8 = 248, green 32 * 4 = 128, blue 0.
        const int w = b[0] * 256 + b[1];
        return rgb((w & 0x1F) * 8, ((w & 0x7E0) >> 5) * 4, ((w & 0xF800) >> 11) * 8);
    }
    default: return rgb(b[0], b[1], b[2]);
    }
}

void encodeRawPixel(Colour c, int bytesPerPixel, std::uint8_t* out) {
    const int r = red(c), g = green(c), b = blue(c);
    switch (bytesPerPixel) {
    case 1: out[0] = static_cast<std::uint8_t>((r + g + b) / 3); break;
    case 2:
        // The six green bits straddle the two bytes, the top three here and the lower three in
        // out[1]. Red 255, green 128, blue 0 gives 0x04 0x1F; red reads back as 248, its low three
        // bits lost.
        out[0] = static_cast<std::uint8_t>((b & 0xF8) | (g >> 5));
        out[1] = static_cast<std::uint8_t>((((g >> 2) & 7) << 5) | (r >> 3));
        break;
    // Any depth but 1 and 2 lands here and writes three bytes, so `out` needs room for them.
    default:
        out[0] = static_cast<std::uint8_t>(r);
        out[1] = static_cast<std::uint8_t>(g);
        out[2] = static_cast<std::uint8_t>(b);
        break;
    }
}

namespace {

std::size_t rawRowBytes(int width, int bytesPerPixel) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel);
}

// The 16-byte shuffle that turns the five 3-byte pixels at the start of 16
// bytes end for end (blue, green, red to red, green, blue and back); byte 15
// goes to byte 15 and is written over by the next five pixels.
__attribute__((target("ssse3"))) std::size_t swapTriplesSsse3(const std::uint8_t* in, std::uint8_t* out, std::size_t bytes) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    std::size_t at = 0;
    for (; at + 16 <= bytes; at += 15)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at)), order));
    return at;
}

// Red, green, blue of four 4-byte pixels (blue, green, red, spare) into 12
// bytes; the 4 bytes after them are written 0 and then over by the next four.
__attribute__((target("ssse3"))) std::size_t triplesOfQuadsSsse3(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -128, -128, -128, -128);
    std::size_t x = 0;
    for (; 3 * x + 16 <= 3 * pixels; x += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * x)), order));
    return x;
}

// Byte 0 and byte 2 of each 3-byte pixel trade places: a 24-bit bitmap row
// (blue, green, red) to raw bytes (red, green, blue), and back.
void swapTriples(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
    const std::size_t bytes = 3 * pixels;
    const std::size_t done = processorHasSsse3() ? swapTriplesSsse3(in, out, bytes) : 0;
    for (std::size_t at = done; at < bytes; at += 3) {
        const std::uint8_t first = in[at];
        out[at + 1] = in[at + 1];
        out[at] = in[at + 2];
        out[at + 2] = first;
    }
}

// The pixel (blue, green, red at `p`) as encodeRawPixel writes it, without a Colour.
template <int kBytes>
void encodeChannels(const std::uint8_t* p, std::uint8_t* out) {
    const unsigned b = p[0], g = p[1], r = p[2];
    if constexpr (kBytes == 1) {
        out[0] = static_cast<std::uint8_t>((r + g + b) / 3);
    } else if constexpr (kBytes == 2) {
        out[0] = static_cast<std::uint8_t>((b & 0xF8) | (g >> 5));
        out[1] = static_cast<std::uint8_t>((((g >> 2) & 7) << 5) | (r >> 3));
    } else {
        out[0] = static_cast<std::uint8_t>(r);
        out[1] = static_cast<std::uint8_t>(g);
        out[2] = static_cast<std::uint8_t>(b);
    }
}

template <int kBytes, int kStep>
void encodeBytesRow(const std::uint8_t* row, std::uint8_t* out, std::size_t from, std::size_t pixels) {
    for (std::size_t x = from; x < pixels; ++x) encodeChannels<kBytes>(row + kStep * x, out + kBytes * x);
}

// One bitmap row in raw bytes. A 24- or 32-bit row holds each pixel's blue,
// green and red as bytes, which are exactly the channels pixel() reads, so
// the bytes are taken straight from the row (24 bits at 24 a byte shuffle);
// any other format reads its colours through readRow, as pixel() reads them.
void encodeRawRow(const Bitmap& bitmap, int y, int bytesPerPixel, std::uint8_t* out, std::vector<Colour>& colours) {
    const auto width = static_cast<std::size_t>(bitmap.width());
    const std::uint8_t* row = bitmap.row(y);
    if (bitmap.format() == PixelFormat::Rgb24) {
        switch (bytesPerPixel) {
        case 1: return encodeBytesRow<1, 3>(row, out, 0, width);
        case 2: return encodeBytesRow<2, 3>(row, out, 0, width);
        default: return swapTriples(row, out, width);
        }
    }
    if (bitmap.format() == PixelFormat::Rgb32) {
        switch (bytesPerPixel) {
        case 1: return encodeBytesRow<1, 4>(row, out, 0, width);
        case 2: return encodeBytesRow<2, 4>(row, out, 0, width);
        default: return encodeBytesRow<3, 4>(row, out, processorHasSsse3() ? triplesOfQuadsSsse3(row, out, width) : 0, width);
        }
    }
    colours.resize(width);
    bitmap.readRow(y, colours.data());
    for (std::size_t x = 0; x < width; ++x) encodeRawPixel(colours[x], bytesPerPixel, out + static_cast<std::size_t>(bytesPerPixel) * x);
}

// Each picture row fills its own bytes; the threads take runs of rows.
void encodeRawRows(const Bitmap& bitmap, int bytesPerPixel, int first, int end, std::uint8_t* out) {
    const std::size_t rowBytes = rawRowBytes(bitmap.width(), bytesPerPixel);
    forEachChunk(end - first, 64, [&](std::int64_t from, std::int64_t to) {
        std::vector<Colour> colours;
        for (auto y = static_cast<int>(from); y < to; ++y)
            encodeRawRow(bitmap, first + y, bytesPerPixel, out + rowBytes * static_cast<std::size_t>(y), colours);
    });
}

} // namespace

std::vector<std::uint8_t> encodeRawReference(const Bitmap& bitmap, int bytesPerPixel) {
    const auto b = static_cast<std::size_t>(bytesPerPixel);
    std::vector<std::uint8_t> bytes(rawRowBytes(bitmap.width(), bytesPerPixel) * static_cast<std::size_t>(bitmap.height()));
    std::uint8_t* out = bytes.data();
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x, out += b) encodeRawPixel(bitmap.pixel(x, y), bytesPerPixel, out);
    return bytes;
}

std::vector<std::uint8_t> encodeRaw(const Bitmap& bitmap, int bytesPerPixel) {
    std::vector<std::uint8_t> bytes(rawRowBytes(bitmap.width(), bytesPerPixel) * static_cast<std::size_t>(bitmap.height()));
    encodeRawInto(bitmap, bytesPerPixel, bytes.data());
    return bytes;
}

void encodeRawInto(const Bitmap& bitmap, int bytesPerPixel, std::uint8_t* out) {
    encodeRawRows(bitmap, bytesPerPixel, 0, bitmap.height(), out);
}

void writeRawBlocks(const Bitmap& bitmap, int bytesPerPixel, const RawBlockSink& sink, std::size_t blockBytes) {
    const std::size_t rowBytes = rawRowBytes(bitmap.width(), bytesPerPixel);
    if (rowBytes == 0 || bitmap.height() == 0) return;
    const auto rowsPerBlock = static_cast<int>(std::clamp<std::size_t>(blockBytes / rowBytes, 1, static_cast<std::size_t>(bitmap.height())));
    // One block of memory, written again for every block of rows: it stays
    // mapped (and mostly in the caches), where bytes for the whole picture
    // would be fresh pages the kernel must first clear.
    const auto block = std::make_unique_for_overwrite<std::uint8_t[]>(rowBytes * static_cast<std::size_t>(rowsPerBlock));
    for (int first = 0; first < bitmap.height(); first += rowsPerBlock) {
        const int end = std::min(bitmap.height(), first + rowsPerBlock);
        encodeRawRows(bitmap, bytesPerPixel, first, end, block.get());
        sink(std::span<const std::uint8_t>(block.get(), rowBytes * static_cast<std::size_t>(end - first)));
    }
}

namespace {

// Raw bytes of one row into a 24-bit bitmap row, as decodeRawPixel reads
// each pixel and setPixel stores its channels.
void decodeRawRow(const std::uint8_t* in, int bytesPerPixel, std::size_t width, std::uint8_t* out) {
    switch (bytesPerPixel) {
    case 1:
        for (std::size_t x = 0; x < width; ++x) out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = in[x];
        return;
    case 2:
        for (std::size_t x = 0; x < width; ++x) {
            const unsigned w = in[2 * x] * 256u + in[2 * x + 1];
            out[3 * x] = static_cast<std::uint8_t>(((w & 0xF800) >> 11) * 8);
            out[3 * x + 1] = static_cast<std::uint8_t>(((w & 0x7E0) >> 5) * 4);
            out[3 * x + 2] = static_cast<std::uint8_t>((w & 0x1F) * 8);
        }
        return;
    default: swapTriples(in, out, width); return;
    }
}

} // namespace

Bitmap decodeRawReference(std::span<const std::uint8_t> bytes, int bytesPerPixel, std::int32_t width, std::int32_t height) {
    Bitmap bitmap(width, height);
    const auto b = static_cast<std::size_t>(bytesPerPixel);
    const std::uint8_t* in = bytes.data();
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x, in += b) bitmap.setPixel(x, y, decodeRawPixel(in, bytesPerPixel));
    return bitmap;
}

Bitmap decodeRaw(std::span<const std::uint8_t> bytes, int bytesPerPixel, std::int32_t width, std::int32_t height) {
    // Every pixel of every row is written below; the padding stays zero.
    Bitmap bitmap = Bitmap::unfilled(width, height);
    const std::size_t rowBytes = rawRowBytes(width, bytesPerPixel);
    // Each picture row is read from its own bytes; the threads take runs of rows.
    forEachChunk(height, 64, [&](std::int64_t first, std::int64_t end) {
        for (auto y = static_cast<std::int32_t>(first); y < end; ++y)
            decodeRawRow(bytes.data() + rowBytes * static_cast<std::size_t>(y), bytesPerPixel, static_cast<std::size_t>(width),
                         bitmap.row(y));
    });
    return bitmap;
}

RawImportBuffers::RawImportBuffers()
    // Sized, not filled: the allocator's memory already reads as zeros.
    : RawBuffer(kRawBufferBytes), ColorGrid(static_cast<std::size_t>(kGridColumns) * kGridRows) {}

void LoadRawFile(RawImportBuffers& state, const std::string& path) {
    // Read-only: a raw file is never written to here, so a read-only one imports.
    const RegularFile file(path);
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(file.length(), state.RawBuffer.size()));
    file.readStart(state.RawBuffer.data(), wanted);
    state.RawFileSize = static_cast<std::int64_t>(file.length());
}

void DecodeRawToGrid(RawImportBuffers& state, const PictureSettings& settings) {
    const int b = settings.RawInBytesPerPixel;
    if (!validRawBytesPerPixel(b)) return;
    // The size controls keep Width and Height inside the grid, and so inside RawBuffer.
    const std::int32_t w = std::clamp(settings.Width, 0, kGridColumns);
    const std::int32_t h = std::clamp(settings.Height, 0, kGridRows);
    // Each run of columns fills its own cells of the column-major grid.
    forEachChunk(w, 64, [&](std::int64_t first, std::int64_t end) {
        for (std::int32_t y = 0; y < h; ++y)
            for (auto x = static_cast<std::int32_t>(first); x < end; ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) *
                                       static_cast<std::size_t>(b);
                state.ColorGrid[gridIndex(x, y)] = decodeRawPixel(&state.RawBuffer[at], b);
            }
    });
}

Bitmap colorGridBitmap(const RawImportBuffers& state, const PictureSettings& settings) {
    const std::int32_t w = std::clamp(settings.Width, 0, kGridColumns);
    const std::int32_t h = std::clamp(settings.Height, 0, kGridRows);
    Bitmap bitmap(w, h);
    forEachChunk(h, 64, [&](std::int64_t first, std::int64_t end) {
        for (auto y = static_cast<std::int32_t>(first); y < end; ++y)
            for (std::int32_t x = 0; x < w; ++x) bitmap.setPixel(x, y, state.ColorGrid[gridIndex(x, y)]);
    });
    return bitmap;
}

} // namespace quorvel
