/*
 * Converts between raw bytes and Colour pixels, for whole bitmaps in memory and for the import
 * through WorkingState. The two pixel functions hold the byte layouts; the loops around them only
 * work out where each pixel lies. An import runs in order: LoadRawFile fills RawBuffer,
 * DecodeRawToGrid turns it into ColorGrid, and colorGridBitmap copies that into a bitmap, with
 * Width and Height unchanged between the last two. The loops are split so that no two runs write
 * the same pixel.
 */
#include "files/raw.h"

#include "common/error.h"
#include "common/parallel.h"
#include "files/filebytes.h"

#include <algorithm>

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

std::vector<std::uint8_t> encodeRaw(const Bitmap& bitmap, int bytesPerPixel) {
    const auto b = static_cast<std::size_t>(bytesPerPixel);
    // Each factor is widened before multiplying, so that a large picture's byte count does not
    // overflow int.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(bitmap.width()) * static_cast<std::size_t>(bitmap.height()) * b);
    const std::size_t rowBytes = static_cast<std::size_t>(bitmap.width()) * b;
    // Each picture row fills its own bytes; the threads take runs of rows.
    forEachChunk(bitmap.height(), 64, [&](std::int64_t first, std::int64_t end) {
        for (auto y = static_cast<int>(first); y < end; ++y) {
            std::uint8_t* out = bytes.data() + rowBytes * static_cast<std::size_t>(y);
            for (int x = 0; x < bitmap.width(); ++x, out += b) encodeRawPixel(bitmap.pixel(x, y), bytesPerPixel, out);
        }
    });
    return bytes;
}

Bitmap decodeRaw(std::span<const std::uint8_t> bytes, int bytesPerPixel, std::int32_t width, std::int32_t height) {
    Bitmap bitmap(width, height);
    const auto b = static_cast<std::size_t>(bytesPerPixel);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * b;
    // Each picture row is read from its own bytes; the threads take runs of rows.
    forEachChunk(height, 64, [&](std::int64_t first, std::int64_t end) {
        for (auto y = static_cast<std::int32_t>(first); y < end; ++y) {
            const std::uint8_t* in = bytes.data() + rowBytes * static_cast<std::size_t>(y);
            for (std::int32_t x = 0; x < width; ++x, in += b) bitmap.setPixel(x, y, decodeRawPixel(in, bytesPerPixel));
        }
    });
    return bitmap;
}

void LoadRawFile(WorkingState& state, const std::string& path) {
    // Read-only: a raw file is never written to here, so a read-only one imports.
    const RegularFile file(path);
    // The smaller of file and buffer is taken in 64 bits, before the narrowing to size_t, so a
    // huge length cannot wrap to a small one.
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(file.length(), state.RawBuffer.size()));
    file.readStart(state.RawBuffer.data(), wanted);
    state.RawFileSize = static_cast<std::int64_t>(file.length());
}

void DecodeRawToGrid(WorkingState& state) {
    const int b = state.settings.RawInBytesPerPixel;
    // An invalid depth returns before any cell is written, so the grid keeps its earlier picture.
    if (!validRawBytesPerPixel(b)) return;
    // The size controls keep Width and Height inside the grid, and so inside RawBuffer.
    const std::int32_t w = std::clamp(state.settings.Width, 0, kGridColumns);
    const std::int32_t h = std::clamp(state.settings.Height, 0, kGridRows);
    // Each run of columns fills its own cells of the column-major grid.
    forEachChunk(w, 64, [&](std::int64_t first, std::int64_t end) {
        for (std::int32_t y = 0; y < h; ++y)
            for (auto x = static_cast<std::int32_t>(first); x < end; ++x) {
                // Rows are packed at the clamped width: with w = 100 and b = 2, pixel (3, 2)
                // begins at byte (2 * 100 + 3) * 2 = 406.
                const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) *
                                       static_cast<std::size_t>(b);
                state.ColorGrid[gridIndex(x, y)] = decodeRawPixel(&state.RawBuffer[at], b);
            }
    });
}

Bitmap colorGridBitmap(const WorkingState& state) {
    const std::int32_t w = std::clamp(state.settings.Width, 0, kGridColumns);
    const std::int32_t h = std::clamp(state.settings.Height, 0, kGridRows);
    Bitmap bitmap(w, h);
    // Split by rows, not by columns as in DecodeRawToGrid: here the grid is only read, and the
    // bitmap is what the runs must share out.
    forEachChunk(h, 64, [&](std::int64_t first, std::int64_t end) {
        for (auto y = static_cast<std::int32_t>(first); y < end; ++y)
            for (std::int32_t x = 0; x < w; ++x) bitmap.setPixel(x, y, state.ColorGrid[gridIndex(x, y)]);
    });
    return bitmap;
}

} // namespace quorvel
