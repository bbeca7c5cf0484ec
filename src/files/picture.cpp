/*
 * Loads picture files into a Picture and gives access to the pixels it shows. Each loader for JPEG
 * and PNG reads the whole file under a size limit and passes the bytes to its decoder; loadPicture
 * picks the loader by file kind. Size, working copy and read-only view all go through shownBitmap,
 * so a bitmap and a decoded JPEG look the same to their callers.
 */
#include "files/picture.h"

#include "common/error.h"
#include "files/bmp.h"
#include "files/extension.h"
#include "files/filebytes.h"
#include "files/jpeg.h"
#include "files/png.h"

namespace quorvel {

// The pointer leads into this picture's own content, so it must not be used after the picture is
// assigned to or destroyed.
const Bitmap* Picture::shownBitmap() const {
    if (const auto* b = std::get_if<Bitmap>(&content_)) return b;
    if (const auto* j = std::get_if<JpegImage>(&content_)) return &j->decoded;
    return nullptr;
}

int Picture::width() const {
    const Bitmap* b = shownBitmap();
    return b ? b->width() : 0;
}

int Picture::height() const {
    const Bitmap* b = shownBitmap();
    return b ? b->height() : 0;
}

Bitmap workingBitmap(const Picture& picture) {
    const Bitmap* b = picture.shownBitmap();
    return b ? *b : Bitmap();
}

const Bitmap& shownPixels(const Picture& picture) {
    // Static, so that the reference returned for an empty picture stays valid after the call;
    // otherwise the reference is good only as long as the picture's content.
    static const Bitmap kNone;
    const Bitmap* shown = picture.shownBitmap();
    return shown ? *shown : kNone;
}

Picture loadJpegPicture(const std::string& path) {
    // A JPEG of the largest allowed picture is far smaller than this.
    constexpr std::uint64_t kLargestJpegFile = std::uint64_t{1} << 30;
    // Held by a shared_ptr so that copies of the picture share one buffer. A file over the limit
    // gets the error number the decoder gives for too large an image.
    auto bytes = std::make_shared<const FileBytes>(
        readWholeFile(path, kLargestJpegFile, "JPEG error #" + std::to_string(kJpegTooBigCode)));
    DecodedJpeg decoded = decodeJpeg(*bytes);
    return Picture(JpegImage{std::move(bytes), std::move(decoded.bitmap), decoded.damageWarnings, std::move(decoded.firstDamage)});
}

std::string damageWarning(const Picture& picture, const std::string& path) {
    const JpegImage* jpeg = picture.jpeg();
    if (!jpeg || jpeg->damageWarnings == 0) return {};
    return "The file " + path + " is damaged; part of the picture is filler (" + jpeg->firstDamage + ")";
}

namespace {
// A PNG of the largest allowed picture, stored without compression.
constexpr std::uint64_t kLargestPngFile = std::uint64_t{3} << 30;
} // namespace

Picture loadPngPicture(const std::string& path) {
    return Picture(decodePng(readWholeFile(path, kLargestPngFile, kPngNotValid)));
}

PixelsWithAlpha loadPngWithAlpha(const std::string& path) {
    return decodePngWithAlpha(readWholeFile(path, kLargestPngFile, kPngNotValid));
}

Picture loadBmpPicture(const std::string& path) {
    // Checked before loadBmpFile opens the path, and also when loadPicture has already been told
    // the kind is Bmp.
    if (lowerExtension(path) != ".bmp") throw Error(unknownExtensionMessage(path));
    return Picture(loadBmpFile(path));
}

Picture loadPictureByExtension(const std::string& path) { return loadPicture(path, fileKindOf(path)); }

Picture loadPicture(const std::string& path, FileKind kind) {
    switch (kind) {
    case FileKind::Jpeg: return loadJpegPicture(path);
    case FileKind::Bmp: return loadBmpPicture(path);
    case FileKind::Png: return loadPngPicture(path);
    case FileKind::Raw: throw Error(path + ": a raw file has no header; give its depth and size to read it");
    case FileKind::Unknown: break;
    }
    // Reached for Unknown, and for a value that is none of the listed kinds.
    throw Error(unknownExtensionMessage(path));
}

} // namespace quorvel
