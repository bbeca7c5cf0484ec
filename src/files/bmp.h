// Reading Windows and OS/2 bitmap files into a Bitmap in the file's own format.
#pragma once

#include "imaging/bitmap.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quorvel {

// Decodes the bytes of a BMP file (owned by the caller, read-only, little-
// endian as the format stores them). Headers of 12 (OS/2), 40, 52, 56, 108
// and 124 bytes; 1, 4, 8 bits with a colour table, RLE8, RLE4, 16 and 32 bits
// with or without bit-field masks, 24 bits; bottom-up and top-down rows.
// 16-bit files with masks other than 5-5-5 and 5-6-5 become 24-bit bitmaps,
// 32-bit files with masks other than 8-8-8 become 32-bit bitmaps of the
// decoded colours. Damaged or absurd files throw Error("Bitmap image is not valid").
// A run-length file may describe at most kMaxRlePixelsPerFileByte pixels per
// byte of the whole file (an uncompressed one must hold all its rows).
Bitmap decodeBmp(std::span<const std::uint8_t> bytes);

inline constexpr std::int64_t kMaxRlePixelsPerFileByte = 65536;

// The bytes of a BMP file holding `bitmap` in its own pixel format, rows
// bottom-up: 1, 4 and 8 bits with its colour table (a short table stays
// short), 16 bits 5-5-5 plain or 5-6-5 with bit-field masks, 24 and 32 bits.
// An empty bitmap gives no bytes at all.
std::vector<std::uint8_t> encodeBmp(const Bitmap& bitmap);
// The length of that file, and the file's bytes into `out`, which holds as many.
std::size_t bmpFileBytes(const Bitmap& bitmap);
void encodeBmpInto(const Bitmap& bitmap, std::uint8_t* out);
// What comes before the rows in encodeBmp's file: the headers and the table
// (nothing for an empty bitmap). The rows follow bottom-up, as row() holds them.
std::vector<std::uint8_t> bmpHeader(const Bitmap& bitmap);

// Reads and decodes the file at `path`; "Cannot open file <path>" when it
// cannot be read.
Bitmap loadBmpFile(const std::string& path);

} // namespace quorvel
