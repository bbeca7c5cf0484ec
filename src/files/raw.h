// The raw picture format (headerless rows of 1, 2 or 3 bytes per pixel), and
// the raw import through its fixed buffers.
#pragma once

#include "common/colour.h"
#include "common/pixel_memory.h"
#include "common/state.h"
#include "imaging/bitmap.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace quorvel {

// The raw import's buffers, allocated once with fixed sizes and start
// values; nothing here is reset when a file is opened. They start as zeros
// that cost nothing until a page is written.
struct RawImportBuffers {
    RawImportBuffers();

    std::vector<std::uint8_t, PixelAllocator<std::uint8_t>> RawBuffer; // kRawBufferBytes, never cleared
    std::int64_t RawFileSize = 0;         // true length of the raw file last read
    std::vector<Colour, PixelAllocator<Colour>> ColorGrid; // kGridColumns x kGridRows, column-major

    // The last Autosize proposal, which the next click searches on from.
    float AutoRoot = 0.0f;
    std::int32_t AutoWidth = 0;
    std::int32_t AutoHeight = 0;
};

// Pixel (x, y) of a W-wide raw picture begins at byte (y * W + x) * B. Bytes:
//   B = 1: a gray level v;
//   B = 2: a 5-6-5 word, high byte first, blue in bits 15-11, green 10-5, red 4-0;
//   B = 3: red, green, blue.
inline bool validRawBytesPerPixel(int bytesPerPixel) { return bytesPerPixel >= 1 && bytesPerPixel <= 3; }

// The Colour of the B bytes at `bytes`. 16-bit channels read with zero low
// bits: 0xFF 0xFF reads as red 248, green 252, blue 248.
Colour decodeRawPixel(const std::uint8_t* bytes, int bytesPerPixel);

// Writes the B bytes of `c` to `out`: 8 bits the plain mean (R + G + B) / 3,
// 16 bits the 5-6-5 word high byte first, 24 bits R, G, B.
void encodeRawPixel(Colour c, int bytesPerPixel, std::uint8_t* out);

// The whole picture, rows top-down, W * H * B bytes, nothing else.
std::vector<std::uint8_t> encodeRaw(const Bitmap& bitmap, int bytesPerPixel);
// The same bytes into `out`, which holds W * H * B of them.
void encodeRawInto(const Bitmap& bitmap, int bytesPerPixel, std::uint8_t* out);
// The same bytes pixel by pixel through pixel() and encodeRawPixel: what the
// row-wise encoder is held to.
std::vector<std::uint8_t> encodeRawReference(const Bitmap& bitmap, int bytesPerPixel);
// The same bytes handed to `sink` in blocks of whole rows, each of about
// `blockBytes` (at least one row), from one buffer of that size used again:
// a save writes a picture of any size without a copy of it in memory.
using RawBlockSink = std::function<void(std::span<const std::uint8_t>)>;
inline constexpr std::size_t kRawBlockBytes = std::size_t{8} << 20;
void writeRawBlocks(const Bitmap& bitmap, int bytesPerPixel, const RawBlockSink& sink, std::size_t blockBytes = kRawBlockBytes);

// A true-colour width x height bitmap of the raw picture in `bytes`, rows
// top-down at B = bytesPerPixel (1, 2 or 3); `bytes` holds at least
// width * height * B bytes, and bytes past them are not read.
Bitmap decodeRaw(std::span<const std::uint8_t> bytes, int bytesPerPixel, std::int32_t width, std::int32_t height);
// The same bitmap pixel by pixel through decodeRawPixel and setPixel.
Bitmap decodeRawReference(std::span<const std::uint8_t> bytes, int bytesPerPixel, std::int32_t width, std::int32_t height);

// Reads the file at `path` (for reading only) into RawBuffer with one read,
// from its first byte; RawFileSize becomes the file's true length. Bytes past
// a shorter file keep what was there; of a file longer than RawBuffer only the
// first kRawBufferBytes are read, and its true length keeps every size check
// failing. "Cannot open file <path>" when it cannot be read, and with the
// reason "not a regular file" for a folder, FIFO or device (never waited on).
void LoadRawFile(RawImportBuffers& state, const std::string& path);

// Decodes the settings' Width x Height picture at RawInBytesPerPixel from
// RawBuffer into ColorGrid (column-major); nothing for an invalid depth.
void DecodeRawToGrid(RawImportBuffers& state, const PictureSettings& settings);

// A true-colour bitmap of the settings' Width x Height made from ColorGrid.
Bitmap colorGridBitmap(const RawImportBuffers& state, const PictureSettings& settings);

} // namespace quorvel
