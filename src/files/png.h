// Decoding and encoding PNG files through libpng.
#pragma once

#include "imaging/alpha.h"
#include "imaging/bitmap.h"

#include <cstdint>
#include <span>
#include <vector>

namespace quorvel {

// Decodes the bytes of a PNG file (owned by the caller, read-only): gray,
// palette, RGB, with or without alpha, 1 to 16 bits a sample, interlaced or
// not. The result is a 24-bit bitmap; 16-bit samples are scaled to 8 bits
// with rounding, and a pixel with alpha is laid over white, since a shown
// picture has no alpha. Throws Error("PNG image is not valid", libpng's text
// or ours as the reason) for a damaged file, one whose size passes the
// picture limit, and one whose pixels would inflate to more than
// kMaxPngInflation times the file's length (no deflate stream can), all
// before the pixels are inflated.
Bitmap decodePng(std::span<const std::uint8_t> bytes);
// The same file for an export that keeps transparency: the colours as the
// file holds them, not laid over anything, and one alpha byte a pixel (from
// the alpha channel or the tRNS chunk); no alpha for a file without any.
PixelsWithAlpha decodePngWithAlpha(std::span<const std::uint8_t> bytes);

// The bytes of a PNG file of `bitmap`: 8-bit RGB, not interlaced, zlib's
// default level. An empty bitmap gives no bytes.
std::vector<std::uint8_t> encodePng(const Bitmap& bitmap);
// With an alpha byte a pixel beside the colours (rows top-down): 8-bit RGBA.
std::vector<std::uint8_t> encodePng(const Bitmap& bitmap, std::span<const std::uint8_t> alpha);

inline constexpr char kPngNotValid[] = "PNG image is not valid";
// Deflate codes at most 258 bytes in a little over two bits: about 1,032
// bytes out for each byte in. Ancillary chunks may take this much memory.
inline constexpr std::uint64_t kMaxPngInflation = 1032;
inline constexpr std::size_t kMaxPngChunkBytes = std::size_t{8} << 20;

} // namespace quorvel
