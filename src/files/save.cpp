#include "files/save.h"

#include "common/error.h"
#include "files/bmp.h"
#include "files/jpeg.h"
#include "files/raw.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace quorvel {

namespace {

Error cannotCreate(const std::string& path, std::string reason = systemReason()) {
    return Error("Cannot create file " + path, std::move(reason));
}

// Removes the temporary file unless it was renamed into place.
struct TemporaryFile {
    std::string path;
    int fd = -1;
    bool kept = false;
    ~TemporaryFile() {
        if (fd >= 0) ::close(fd);
        if (!kept && !path.empty()) ::unlink(path.c_str());
    }
};

} // namespace

void writeFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::span<const std::uint8_t> whole[] = {bytes};
    writeFileReplacing(path, whole);
}

void writeFileReplacing(const std::string& path, std::span<const std::span<const std::uint8_t>> pieces) {
    struct stat existing {};
    const bool replacing = ::stat(path.c_str(), &existing) == 0;
    if (replacing && !S_ISREG(existing.st_mode)) throw cannotCreate(path, "not a regular file");

    TemporaryFile temp;
    std::string pattern = path + ".quorvel-XXXXXX";
    temp.fd = ::mkstemp(pattern.data());
    if (temp.fd < 0) throw cannotCreate(path);
    temp.path = pattern;

    mode_t mode;
    if (replacing) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(temp.fd, mode);

    const auto failed = [&](const char* what) {
        return Error("Cannot write file " + path + ": " + what + " (" + std::strerror(errno) + ")");
    };
    // Gathered writes, up to IOV_MAX pieces a call; a short write goes on
    // where it stopped.
    std::vector<iovec> pending;
    pending.reserve(pieces.size());
    for (const auto& piece : pieces)
        if (!piece.empty()) pending.push_back({const_cast<std::uint8_t*>(piece.data()), piece.size()});
    std::size_t first = 0;
    while (first < pending.size()) {
        const int count = static_cast<int>(std::min<std::size_t>(pending.size() - first, IOV_MAX));
        const ssize_t n = ::writev(temp.fd, pending.data() + first, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw failed("the write failed");
        }
        auto left = static_cast<std::size_t>(n);
        while (first < pending.size() && left >= pending[first].iov_len) left -= pending[first++].iov_len;
        if (left > 0) {
            pending[first].iov_base = static_cast<std::uint8_t*>(pending[first].iov_base) + left;
            pending[first].iov_len -= left;
        }
    }
    if (::fsync(temp.fd) != 0) throw failed("the data could not be flushed");
    const int fd = temp.fd;
    temp.fd = -1;
    if (::close(fd) != 0) throw failed("the file could not be closed");
    if (::rename(temp.path.c_str(), path.c_str()) != 0) throw cannotCreate(path);
    temp.kept = true;
}

Bitmap bitmapForBmpSave(const Picture& picture) {
    Bitmap working = workingBitmap(picture);
    if (!picture.isJpeg() || working.format() == PixelFormat::Rgb24) return working;
    Bitmap trueColour(working.width(), working.height());
    for (int y = 0; y < working.height(); ++y)
        for (int x = 0; x < working.width(); ++x) trueColour.setPixel(x, y, working.pixel(x, y));
    return trueColour;
}

// The encoders only read: they take the shown pixels, not a working copy.
std::vector<std::uint8_t> jpegFileBytes(const Picture& picture) { return encodeJpeg(shownPixels(picture)); }

std::vector<std::uint8_t> bmpFileBytes(const Picture& picture) { return encodeBmp(bitmapForBmpSave(picture)); }

void saveBmpFile(const std::string& path, const Picture& picture) {
    // A JPEG image whose pixels are not 24-bit is converted; anything else is
    // written from the picture itself.
    const Bitmap& shown = shownPixels(picture);
    Bitmap converted;
    if (picture.isJpeg() && shown.format() != PixelFormat::Rgb24) converted = bitmapForBmpSave(picture);
    const Bitmap& bitmap = converted.empty() ? shown : converted;
    const std::vector<std::uint8_t> header = bmpHeader(bitmap);
    std::vector<std::span<const std::uint8_t>> pieces{header};
    for (int y = bitmap.height() - 1; y >= 0; --y) pieces.emplace_back(bitmap.row(y), bitmap.stride());
    writeFileReplacing(path, pieces);
}

std::vector<std::uint8_t> rawFileBytes(const Picture& picture, int bytesPerPixel) {
    return encodeRaw(shownPixels(picture), bytesPerPixel);
}

} // namespace quorvel
