#include "files/save.h"

#include "common/error.h"
#include "files/bmp.h"
#include "files/extension.h"
#include "files/jpeg.h"
#include "files/png.h"
#include "files/raw.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <iterator>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace quorvel {

namespace {

Error cannotCreate(const std::string& path, std::string reason = systemReason()) {
    return Error("Cannot create file " + path, std::move(reason));
}

std::string reasonOf(int error) { return std::strerror(error); }

// Named temporary files that INT, TERM and HUP remove: a fixed table the
// handler reads without locks or allocation.
struct SignalSlot {
    std::atomic<bool> taken{false};
    std::atomic<int> folder{-1};
    char name[NAME_MAX + 1] = {};
};
SignalSlot gSignalSlots[8];

int registerForSignals(int folder, const std::string& name) {
    for (int i = 0; i < static_cast<int>(std::size(gSignalSlots)); ++i) {
        SignalSlot& slot = gSignalSlots[i];
        bool expected = false;
        if (!slot.taken.compare_exchange_strong(expected, true)) continue;
        std::memcpy(slot.name, name.c_str(), name.size() + 1);
        slot.folder.store(folder);
        return i;
    }
    return -1; // more saves at once than the table holds: only this one is not removed on a signal
}

void unregisterForSignals(int& index) {
    if (index < 0) return;
    gSignalSlots[index].folder.store(-1);
    gSignalSlots[index].taken.store(false);
    index = -1;
}

extern "C" void removeTemporaryFilesAndEnd(int signal) {
    const int savedErrno = errno;
    for (SignalSlot& slot : gSignalSlots) {
        const int folder = slot.folder.load();
        if (folder >= 0) ::unlinkat(folder, slot.name, 0);
    }
    errno = savedErrno;
    // SA_RESETHAND has put back the default action: the signal ends the process as it would have.
    ::raise(signal);
}

// Where a save to `path` writes: the path itself, or the file its chain of
// symbolic links ends at. Refuses a link that the kernel's protected-links
// rule would not follow: in a sticky, world-writable folder, owned neither
// by the saver nor by the folder's owner.
std::string resolvedTarget(const std::string& path) {
    std::string target = path;
    for (int hops = 0;; ++hops) {
        struct stat link {};
        if (::lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return target;
        if (hops == 40) throw cannotCreate(path, reasonOf(ELOOP));
        const std::string folder = folderAndName(target).first;
        struct stat folderStat {};
        if (::stat(folder.c_str(), &folderStat) == 0 && (folderStat.st_mode & S_ISVTX) &&
            (folderStat.st_mode & S_IWOTH) && link.st_uid != ::geteuid() && link.st_uid != folderStat.st_uid)
            throw cannotCreate(path, "a symbolic link of another user in a shared folder");
        std::string text(PATH_MAX, '\0');
        const ssize_t length = ::readlink(target.c_str(), text.data(), text.size());
        if (length < 0) throw cannotCreate(path);
        if (length == 0 || length == PATH_MAX) throw cannotCreate(path, reasonOf(length == 0 ? ENOENT : ENAMETOOLONG));
        text.resize(static_cast<std::size_t>(length));
        // A relative link is read from the link's own folder.
        target = text.front() == '/' ? text : target.substr(0, target.size() - fileNameOf(target).size()) + text;
    }
}

// A fresh name for a temporary file beside `name`: the name, cut so that the
// whole stays within NAME_MAX bytes, then ".quorvel-" and six letters.
std::string temporaryNameFor(const std::string& name) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static constexpr std::size_t kSuffix = std::char_traits<char>::length(".quorvel-XXXXXX");
    std::size_t keep = std::min(name.size(), std::size_t{NAME_MAX} - kSuffix);
    // Never cut inside a UTF-8 sequence: back up over its continuation bytes.
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    std::string result = name.substr(0, keep) + ".quorvel-";
    std::uint8_t random[6];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        static std::atomic<std::uint64_t> calls{0};
        const auto seed = (static_cast<std::uint64_t>(::getpid()) * 1'000'003u + static_cast<std::uint64_t>(std::time(nullptr))) *
                              2'654'435'761u +
                          calls++;
        for (std::size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<std::uint8_t>(seed >> (i * 8));
    }
    for (std::uint8_t r : random) result += kLetters[r % (sizeof kLetters - 1)];
    return result;
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

ReplacingFile::ReplacingFile(const std::string& path, Temporary preferred) : path_(path) {
    try {
        open(preferred);
    } catch (...) {
        discard();
        throw;
    }
}

namespace {

constexpr const char* kAccessAcl = "system.posix_acl_access";

// The extended attributes of the file at `path` (not following a link), POSIX
// ACLs among them; none where the file system keeps none. Those the caller
// may not see (trusted.* for anyone but root) are not listed to it.
std::vector<std::pair<std::string, std::vector<char>>> extendedAttributesOf(const std::string& path, const std::string& shown) {
    std::vector<char> names;
    for (;;) {
        const ssize_t size = ::llistxattr(path.c_str(), nullptr, 0);
        if (size < 0 && (errno == ENOTSUP || errno == ENOSYS)) return {};
        if (size < 0) throw cannotCreate(shown, "its extended attributes cannot be read: " + systemReason());
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = size == 0 ? 0 : ::llistxattr(path.c_str(), names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE) throw cannotCreate(shown, "its extended attributes cannot be read: " + systemReason());
    }
    std::vector<std::pair<std::string, std::vector<char>>> attributes;
    for (std::size_t at = 0; at < names.size();) {
        const std::string name(names.data() + at);
        at += name.size() + 1;
        std::vector<char> value;
        for (;;) {
            const ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
            if (size < 0 && errno == ENODATA) break; // removed meanwhile
            if (size < 0) throw cannotCreate(shown, "its extended attribute " + name + " cannot be read: " + systemReason());
            value.resize(static_cast<std::size_t>(size));
            const ssize_t got = size == 0 ? 0 : ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
            if (got >= 0) {
                value.resize(static_cast<std::size_t>(got));
                attributes.emplace_back(name, std::move(value));
                break;
            }
            if (errno != ERANGE) throw cannotCreate(shown, "its extended attribute " + name + " cannot be read: " + systemReason());
        }
    }
    return attributes;
}

} // namespace

// Gives the new file the replaced file's extended attributes, and no access
// ACL it did not have (one the folder's default ACL gave the new file). Done
// once the file is made, to refuse before any work, and again before the
// rename, as a write takes file capabilities away.
void ReplacingFile::keepAttributes() const {
    bool accessAcl = false;
    for (const auto& [name, value] : attributes_) {
        accessAcl = accessAcl || name == kAccessAcl;
        if (::fsetxattr(fd_, name.c_str(), value.data(), value.size(), 0) != 0)
            throw cannotCreate(path_, "its extended attribute " + name + " cannot be kept: " + systemReason());
    }
    if (!accessAcl && ::fremovexattr(fd_, kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP)
        throw cannotCreate(path_, "an access list the folder gives new files cannot be taken off: " + systemReason());
}

void ReplacingFile::open(Temporary preferred) {
    const std::string& path = path_;
    const std::string target = resolvedTarget(path);
    auto [folder, name] = folderAndName(target);
    if (name.empty() || name == "." || name == "..") throw cannotCreate(path, reasonOf(EISDIR));
    name_ = std::move(name);

    folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    folderFlushable_ = folder_ >= 0;
    // A folder that may be written but not listed still takes the file; it cannot be flushed.
    if (folder_ < 0 && errno == EACCES) folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) throw cannotCreate(path);

    struct stat existing {};
    const bool replacing = ::fstatat(folder_, name_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (replacing && !S_ISREG(existing.st_mode)) throw cannotCreate(path, "not a regular file");
    if (replacing && ::faccessat(folder_, name_.c_str(), W_OK, AT_EACCESS) != 0) throw cannotCreate(path);

    if (preferred == Temporary::Unnamed) {
        fd_ = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        unnamed_ = fd_ >= 0;
    }
    // Without O_TMPFILE in the file system: a named file, whose failure gives the reason.
    for (int attempt = 0; fd_ < 0; ++attempt) {
        temporaryName_ = temporaryNameFor(name_);
        fd_ = ::openat(folder_, temporaryName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            signalSlot_ = registerForSignals(folder_, temporaryName_);
        } else {
            const int error = errno;
            temporaryName_.clear();
            // A file that may be written in a folder that may not: writing it
            // in place would lose the old picture on a failure, so it is refused.
            if (error == EACCES && replacing)
                throw cannotCreate(path, reasonOf(error) + ": the folder is not writable, so the file cannot be replaced without risk");
            if (error != EEXIST || attempt == 100) throw cannotCreate(path, reasonOf(error));
        }
    }

    struct stat made {};
    ::fstat(fd_, &made);
    if (!replacing) {
        mode_ = newFileMode();
        return;
    }
    // Keep the owner and group. Where they cannot be kept (another user's
    // file the saver may write through its group), refuse: a new owner would
    // take the file from the old one, and writing in place would lose the old
    // bytes on a failure.
    if ((made.st_uid != existing.st_uid || made.st_gid != existing.st_gid) &&
        ::fchown(fd_, existing.st_uid, existing.st_gid) != 0)
        throw cannotCreate(path, "its owner and group cannot be kept: " + systemReason());
    // The set-ID and sticky bits too, as the file keeps its owner and group.
    mode_ = existing.st_mode & 07777;
    // Its extended attributes, the access list among them: a list lost would
    // take access from those it named, and the group bits that held its mask
    // would widen the group's own.
    attributes_ = extendedAttributesOf(target, path);
    keepAttributes();
}

ReplacingFile::~ReplacingFile() { discard(); }

void ReplacingFile::discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!committed_ && !temporaryName_.empty()) ::unlinkat(folder_, temporaryName_.c_str(), 0);
    temporaryName_.clear();
    unregisterForSignals(signalSlot_);
    if (folder_ >= 0) ::close(folder_);
    folder_ = -1;
}

void ReplacingFile::writeFailed(const char* what) const {
    throw Error("Cannot write file " + path_ + ": " + what + " (" + systemReason() + ")");
}

void ReplacingFile::write(std::span<const std::uint8_t> bytes) {
    const std::span<const std::uint8_t> whole[] = {bytes};
    write(whole);
}

void ReplacingFile::write(std::span<const std::span<const std::uint8_t>> pieces) {
    // Gathered writes, up to IOV_MAX pieces a call; a short write goes on
    // where it stopped. A call writes at most kWriteBackStep bytes and starts
    // their write-back at once, so the disk works while the rest is written
    // and commit()'s fsync waits for less.
    constexpr std::size_t kWriteBackStep = std::size_t{8} << 20;
    std::vector<iovec> pending;
    pending.reserve(pieces.size());
    for (const auto& piece : pieces)
        for (std::size_t at = 0; at < piece.size(); at += kWriteBackStep)
            pending.push_back({const_cast<std::uint8_t*>(piece.data() + at), std::min(kWriteBackStep, piece.size() - at)});
    std::size_t first = 0;
    off_t written = ::lseek(fd_, 0, SEEK_CUR);
    while (first < pending.size()) {
        int count = 0;
        for (std::size_t bytes = 0; first + count < pending.size() && count < IOV_MAX &&
                                    (count == 0 || bytes + pending[first + count].iov_len <= kWriteBackStep);)
            bytes += pending[first + count++].iov_len;
        const ssize_t n = ::writev(fd_, pending.data() + first, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            writeFailed("the write failed");
        }
        // Only a start: where the file system cannot, the fsync does it all.
        if (written >= 0) ::sync_file_range(fd_, written, n, SYNC_FILE_RANGE_WRITE);
        if (written >= 0) written += n;
        auto left = static_cast<std::size_t>(n);
        while (first < pending.size() && left >= pending[first].iov_len) left -= pending[first++].iov_len;
        if (left > 0) {
            pending[first].iov_base = static_cast<std::uint8_t*>(pending[first].iov_base) + left;
            pending[first].iov_len -= left;
        }
    }
}

void ReplacingFile::commit() {
    if (!attributes_.empty()) keepAttributes();
    // The mode last: a write by anyone but root clears the set-ID bits.
    if (::fchmod(fd_, static_cast<mode_t>(mode_)) != 0) writeFailed("the permissions could not be set");
    if (::fsync(fd_) != 0) writeFailed("the data could not be flushed");
    if (unnamed_) {
        // A name to rename from: linkat cannot replace an existing file.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        for (int attempt = 0;; ++attempt) {
            temporaryName_ = temporaryNameFor(name_);
            if (::linkat(AT_FDCWD, self.c_str(), folder_, temporaryName_.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
                (errno == ENOENT && ::linkat(fd_, "", folder_, temporaryName_.c_str(), AT_EMPTY_PATH) == 0))
                break;
            const int error = errno;
            temporaryName_.clear();
            if (error != EEXIST || attempt == 100) throw cannotCreate(path_, reasonOf(error));
        }
        signalSlot_ = registerForSignals(folder_, temporaryName_);
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) writeFailed("the file could not be closed");
    if (::renameat(folder_, temporaryName_.c_str(), folder_, name_.c_str()) != 0) throw cannotCreate(path_);
    committed_ = true;
    unregisterForSignals(signalSlot_);
    temporaryName_.clear();
    // The new name lasts through a crash only once the folder is flushed;
    // file systems that cannot flush a folder say EINVAL.
    if (folderFlushable_ && ::fsync(folder_) != 0 && errno != EINVAL) writeFailed("the folder could not be flushed");
}

void writeFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes) {
    ReplacingFile file(path);
    file.write(bytes);
    file.commit();
}

void writeFileReplacing(const std::string& path, std::span<const std::span<const std::uint8_t>> pieces) {
    ReplacingFile file(path);
    file.write(pieces);
    file.commit();
}

void setUpSaveSignals() {
    std::signal(SIGXFSZ, SIG_IGN);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue; // nohup keeps HUP ignored
        struct sigaction action {};
        action.sa_handler = removeTemporaryFilesAndEnd;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

bool hasPictureToSave(const Picture& shown) { return !shown.isEmpty() && shown.width() > 0 && shown.height() > 0; }

void requirePictureToSave(const Picture& shown) {
    if (!hasPictureToSave(shown)) throw Error(kNoPictureToSave);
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

void saveJpegFile(const std::string& path, const Picture& picture) { writeFileReplacing(path, jpegFileBytes(picture)); }

void savePngFile(const std::string& path, const Picture& picture) { writeFileReplacing(path, encodePng(shownPixels(picture))); }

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

void saveRawFile(const std::string& path, const Picture& picture, int bytesPerPixel) {
    ReplacingFile file(path);
    writeRawBlocks(shownPixels(picture), bytesPerPixel, [&](std::span<const std::uint8_t> block) { file.write(block); });
    file.commit();
}

} // namespace quorvel
