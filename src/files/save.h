// Saving the shown picture: the bytes of each format, and a write that never
// destroys the file it replaces.
#pragma once

#include "files/picture.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quorvel {

// Writes `bytes` to a new file beside `path` and renames it over `path` only
// once complete and flushed, so a failed save leaves any earlier file whole
// and no partial file behind. A new file gets the usual permissions; a
// replaced one keeps its own. Throws Error("Cannot create file <path>") when
// the file cannot be made, or a message naming the file and the reason when
// writing fails part-way.
void writeFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes);
// The same for a file made of pieces written one after the other.
void writeFileReplacing(const std::string& path, std::span<const std::span<const std::uint8_t>> pieces);

// What a BMP save writes: the picture's own format, or 24 bits for a JPEG
// image's decoded pixels.
Bitmap bitmapForBmpSave(const Picture& picture);

std::vector<std::uint8_t> jpegFileBytes(const Picture& picture);
std::vector<std::uint8_t> bmpFileBytes(const Picture& picture);
// Saves as bmpFileBytes would, writing the picture's rows straight from it.
void saveBmpFile(const std::string& path, const Picture& picture);
std::vector<std::uint8_t> rawFileBytes(const Picture& picture, int bytesPerPixel);

} // namespace quorvel
