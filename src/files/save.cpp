#include "files/save.h"

#include "app/error.h"
#include "files/bmp.h"
#include "files/jpeg.h"
#include "files/raw.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(temp.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw failed("the write failed");
        }
        done += static_cast<std::size_t>(n);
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

std::vector<std::uint8_t> jpegFileBytes(const Picture& picture) { return encodeJpeg(workingBitmap(picture)); }

std::vector<std::uint8_t> bmpFileBytes(const Picture& picture) { return encodeBmp(bitmapForBmpSave(picture)); }

std::vector<std::uint8_t> rawFileBytes(const Picture& picture, int bytesPerPixel) {
    return encodeRaw(workingBitmap(picture), bytesPerPixel);
}

} // namespace quorvel
