/*
 * Reads regular files through a descriptor that RegularFile opens in its constructor and closes in
 * its destructor. Both read methods pass explicit offsets, so the descriptor's own position plays
 * no part, and they loop because one system call may deliver less than was asked. readWholeFile
 * checks the length against the caller's limit before it allocates and reads.
 */
#include "files/filebytes.h"

#include "common/error.h"

#include <cerrno>
#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace quorvel {

std::string cannotOpenMessage(const std::string& path) { return "Cannot open file " + path; }

Error cannotOpen(const std::string& path, const char* reason) {
    return Error(cannotOpenMessage(path), reason ? reason : systemReason());
}

RegularFile::RegularFile(const std::string& path) : path_(path) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer
    // for ever. It changes nothing for the regular file that is read.
    descriptor_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor_ < 0) throw cannotOpen(path);
    struct stat info {};
    if (fstat(descriptor_, &info) != 0) {
        // cannotOpen takes its reason from errno, which close may overwrite, so the error is built
        // first. A constructor that throws gets no destructor call, so the descriptor is closed by
        // hand.
        const Error failure = cannotOpen(path);
        ::close(descriptor_);
        throw failure;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(descriptor_);
        throw cannotOpen(path, "not a regular file");
    }
    length_ = static_cast<std::uint64_t>(info.st_size);
}

RegularFile::~RegularFile() { ::close(descriptor_); }

void RegularFile::readRuns(std::uint64_t offset, std::span<const Run> runs) const {
    // At most IOV_MAX runs a call; a call that reads less goes on where it stopped.
    std::vector<iovec> pieces;
    pieces.reserve(runs.size());
    for (const Run& run : runs) pieces.push_back({run.bytes, run.length});
    std::size_t next = 0;
    while (next < pieces.size()) {
        // Empty runs are passed over: with nothing but empty runs left, preadv would return 0,
        // which is taken below for the end of the file.
        if (pieces[next].iov_len == 0) {
            ++next;
            continue;
        }
        const int count = static_cast<int>(std::min<std::size_t>(pieces.size() - next, IOV_MAX));
        const ssize_t got = ::preadv(descriptor_, &pieces[next], count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw cannotOpen(path_);
        if (got == 0) throw cannotOpen(path_, "the file could not be read to its end");
        offset += static_cast<std::uint64_t>(got);
        // Spreads the bytes just read over the runs: with runs of 4 and 6 bytes and got = 7, the
        // first is finished and the second advances by 3, leaving 3 bytes for the next call.
        for (auto left = static_cast<std::size_t>(got); left > 0;) {
            const std::size_t taken = std::min(left, pieces[next].iov_len);
            pieces[next].iov_base = static_cast<std::uint8_t*>(pieces[next].iov_base) + taken;
            pieces[next].iov_len -= taken;
            left -= taken;
            if (pieces[next].iov_len == 0) ++next;
        }
    }
}

void RegularFile::readStart(std::uint8_t* into, std::size_t size) const {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(descriptor_, into + done, size - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw cannotOpen(path_);
        if (got == 0) throw cannotOpen(path_, "the file could not be read to its end");
        done += static_cast<std::size_t>(got);
    }
}

FileBytes readWholeFile(const std::string& path, std::uint64_t maxBytes, const std::string& tooLargeMessage) {
    const RegularFile file(path);
    if (file.length() > maxBytes) throw Error(tooLargeMessage);
    // The length dates from the opening: bytes appended since then stay unread, and a file that
    // has shrunk makes readStart throw.
    FileBytes bytes(static_cast<std::size_t>(file.length())); // left unset: the read fills it
    file.readStart(bytes.data(), bytes.size());
    return bytes;
}

} // namespace quorvel
