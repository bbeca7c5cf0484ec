// Decoding JPEG files through libjpeg with the program's settings.
#pragma once

#include "imaging/bitmap.h"

#include <cstdint>
#include <span>
#include <vector>

namespace quorvel {

struct DecodedJpeg {
    Bitmap bitmap;
    // The data ended before the picture did: libjpeg decoded the rest as gray
    // and went on, and the picture opens with that gray part.
    bool endedEarly = false;
};

// Decodes the bytes of a JPEG file (owned by the caller, read-only) at full
// size with the floating-point inverse DCT, block smoothing and fancy
// upsampling. Colour files give a 24-bit bitmap; one-component files an 8-bit
// bitmap with libjpeg's 236-level gray table, Floyd-Steinberg dithered.
// Damaged files throw Error("JPEG error #N") with libjpeg's message number; so
// do files whose dimensions their size cannot describe (the number of
// JERR_IMAGE_TOO_BIG) and progressive files of more than kMaxJpegScans scans.
DecodedJpeg decodeJpeg(std::span<const std::uint8_t> bytes);

// The bytes of a baseline JPEG file of `bitmap`: its pixels as 24-bit RGB,
// quality 90 with baseline tables forced, the floating-point DCT, three
// components (a gray picture is stored in colour), no progressive mode and
// libjpeg's defaults otherwise. An empty bitmap gives no bytes at all.
std::vector<std::uint8_t> encodeJpeg(const Bitmap& bitmap);
// The same file through rows converted to R, G, B: the reference encodeJpeg's
// direct reading of 24-bit rows is tested against.
std::vector<std::uint8_t> encodeJpegThroughRgb(const Bitmap& bitmap);

inline constexpr int kJpegSaveQuality = 90;

inline constexpr int kMaxJpegScans = 1000;
// libjpeg's number for "Maximum supported image dimension".
extern const int kJpegTooBigCode;
// The densest real JPEG holds well under this many pixels per byte of file.
inline constexpr std::uint64_t kMaxJpegPixelsPerByte = 1024;

} // namespace quorvel
