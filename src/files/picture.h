// The shown picture: empty, a bitmap, or a JPEG image, and how a command
// takes its working copy.
#pragma once

#include "files/extension.h"
#include "files/filebytes.h"
#include "imaging/alpha.h"
#include "imaging/bitmap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace quorvel {

// A JPEG file as opened: its bytes, shared read-only by every copy, and the
// bitmap decoded from them.
struct JpegImage {
    std::shared_ptr<const FileBytes> fileBytes;
    Bitmap decoded;
    // How many of libjpeg's damaged-data warnings the decoding gave, and the
    // first one's text: part of the picture is filler when there were any.
    int damageWarnings = 0;
    std::string firstDamage;
};

class Picture {
public:
    Picture() = default;
    explicit Picture(Bitmap bitmap) : content_(std::move(bitmap)) {}
    explicit Picture(JpegImage jpeg) : content_(std::move(jpeg)) {}

    bool isEmpty() const { return std::holds_alternative<std::monostate>(content_); }
    bool isJpeg() const { return std::holds_alternative<JpegImage>(content_); }
    bool isBitmap() const { return std::holds_alternative<Bitmap>(content_); }
    const JpegImage* jpeg() const { return std::get_if<JpegImage>(&content_); }
    // The pixels as shown: the bitmap, the JPEG's decoded bitmap, or nullptr.
    const Bitmap* shownBitmap() const;
    int width() const;
    int height() const;

private:
    std::variant<std::monostate, Bitmap, JpegImage> content_;
};

// "The file <path> is damaged; part of the picture is filler (<libjpeg's
// first warning>)" for a picture decoded with damage warnings; empty otherwise.
std::string damageWarning(const Picture& picture, const std::string& path);

// The copy every command works on: the bitmap, or the JPEG's decoded bitmap,
// in its own pixel format; an empty bitmap for an empty picture. Independent
// of the picture: writing into it changes nothing shown.
Bitmap workingBitmap(const Picture& picture);

// The shown pixels themselves, for a command that only reads them and makes
// its result anew (an empty bitmap for an empty picture): no copy is taken.
const Bitmap& shownPixels(const Picture& picture);

// Loads a BMP or JPEG file the way Open does. A path whose extension holds
// "bmp" but is not ".bmp" throws "Unknown picture file extension (.<ext>)"
// before the file is touched; an unreadable file "Cannot open file <path>";
// damaged content the loader's message.
Picture loadJpegPicture(const std::string& path);
Picture loadBmpPicture(const std::string& path);
// A PNG file as a 24-bit bitmap, alpha laid over white (decodePng).
Picture loadPngPicture(const std::string& path);
// A PNG file's colours and alpha as it holds them (decodePngWithAlpha).
PixelsWithAlpha loadPngWithAlpha(const std::string& path);

// Loads a JPEG, BMP or PNG path of the kind its extension gave (fileKindOf);
// throws Error for a raw or unknown kind too, for callers without a raw import.
Picture loadPicture(const std::string& path, FileKind kind);
// loadPicture by the path's own kind, as Open finds it.
Picture loadPictureByExtension(const std::string& path);

} // namespace quorvel
