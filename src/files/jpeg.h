// Decoding JPEG files through libjpeg with the program's settings.
#pragma once

#include "imaging/bitmap.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quorvel {

struct DecodedJpeg {
    Bitmap bitmap;
    // libjpeg's warnings of damaged data (the file ends early, a scan's data
    // stops short, a bad code): it went on, and made up what it could not
    // decode (gray where the data ended). The text of the first one.
    int damageWarnings = 0;
    std::string firstDamage;
};

// Decodes the bytes of a JPEG file (owned by the caller, read-only) at full
// size with the floating-point inverse DCT, block smoothing and fancy
// upsampling. Colour files give a 24-bit bitmap; one-component files an 8-bit
// bitmap with libjpeg's 236-level gray table, Floyd-Steinberg dithered.
// Damaged files throw Error("JPEG error #N") with libjpeg's message number,
// and libjpeg's text for it as the reason; so do files whose dimensions their
// length cannot code (the number of JERR_IMAGE_TOO_BIG), and progressive files
// of more than kMaxJpegScans scans or whose scans would decode more blocks
// than their length allows (JERR_BAD_PROGRESSION), each with a reason of ours.
DecodedJpeg decodeJpeg(std::span<const std::uint8_t> bytes);

// The bytes of a baseline JPEG file of `bitmap`: its pixels as 24-bit RGB,
// quality 90 with baseline tables forced, the floating-point DCT, three
// components (a gray picture is stored in colour), no progressive mode and
// libjpeg's defaults otherwise. An empty bitmap gives no bytes at all; one
// wider or taller than kMaxJpegSide throws Error, saying that limit.
std::vector<std::uint8_t> encodeJpeg(const Bitmap& bitmap);
// The same file through rows converted to R, G, B: the reference encodeJpeg's
// direct reading of 24-bit rows is tested against.
std::vector<std::uint8_t> encodeJpegThroughRgb(const Bitmap& bitmap);

inline constexpr int kJpegSaveQuality = 90;

inline constexpr int kMaxJpegScans = 1000;
// libjpeg's number for "Maximum supported image dimension".
extern const int kJpegTooBigCode;
// A Huffman-coded block costs at least one bit (the one symbol of a
// progressive file's first DC scan; two in a sequential file), and every
// picture has a component of one block per 64 pixels: at most 512 pixels per
// byte of file. This allows twice that.
inline constexpr std::uint64_t kMaxJpegPixelsPerByte = 1024;
// The arithmetic coder spends at least one bit on 32,768 of its likeliest
// decisions, and a block takes at least one: 2^24 pixels per byte of file.
inline constexpr std::uint64_t kMaxArithmeticJpegPixelsPerByte = std::uint64_t{1} << 24;
// Every scan of a progressive file goes through each of its blocks. A file
// may decode kFreeJpegScanPasses times its blocks, and kMaxJpegScanBlocksPerByte
// more per byte of file: a flat picture in libjpeg's progression, arithmetic-
// coded, the densest real kind, needs about half of that (1.5 M of 2.8 M
// blocks for 4000 x 3000 in colour).
inline constexpr std::uint64_t kFreeJpegScanPasses = 2;
inline constexpr std::uint64_t kMaxJpegScanBlocksPerByte = 64;
// libjpeg's largest width or height.
inline constexpr int kMaxJpegSide = 65500;

} // namespace quorvel
