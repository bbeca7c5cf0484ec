// Reading a whole file into memory, with the program's "cannot open" error.
#pragma once

#include "common/error.h"
#include "common/pixel_memory.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quorvel {

// A file opened for reading only, known to be a regular file. The open never
// waits: a FIFO or a device named like a picture is refused, not waited on.
class RegularFile {
public:
    // Throws cannotOpen(path) when it cannot be opened, and cannotOpen(path,
    // "not a regular file") for a folder, FIFO, socket or device.
    explicit RegularFile(const std::string& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // The file's true length in bytes when it was opened.
    std::uint64_t length() const { return length_; }
    // Fills `size` bytes at `into` from the file's first byte on; throws
    // cannotOpen(path, "the file could not be read to its end") when the file
    // holds fewer now.
    void readStart(std::uint8_t* into, std::size_t size) const;
    // Fills each of `runs` in turn from the file's bytes at `offset` on; throws
    // as readStart does when the file ends first.
    struct Run {
        std::uint8_t* bytes;
        std::size_t length;
    };
    void readRuns(std::uint64_t offset, std::span<const Run> runs) const;
    int descriptor() const { return descriptor_; }

private:
    std::string path_;
    int descriptor_ = -1;
    std::uint64_t length_ = 0;
};

// The whole content of the regular file at `path`. Throws Error("Cannot open
// file <path>") when it cannot be opened or read, and Error(tooLargeMessage)
// when it holds more than `maxBytes` bytes (nothing larger is allocated).
// A file's content in picture memory (huge pages for a large one).
using FileBytes = std::vector<std::uint8_t, PixelAllocator<std::uint8_t>>;

FileBytes readWholeFile(const std::string& path, std::uint64_t maxBytes, const std::string& tooLargeMessage);

// A regular file's bytes mapped into memory, read only: a page is read from
// the disk only when it is looked at, and it stays in the system's cache, not
// in the program's own memory, so a dump of gigabytes costs what is sampled
// of it. Bytes cut off the file while it is mapped read as zeros rather than
// ending the program.
class MappedFile {
public:
    // Throws as readWholeFile does.
    MappedFile(const std::string& path, std::uint64_t maxBytes, const std::string& tooLargeMessage);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const std::uint8_t* data() const { return bytes_; }
    std::size_t size() const { return size_; }

private:
    const std::uint8_t* bytes_ = nullptr;
    std::size_t size_ = 0;
    int slot_ = -1;
};

std::string cannotOpenMessage(const std::string& path);
// "Cannot open file <path>", with errno's text (or `reason`) as its reason.
Error cannotOpen(const std::string& path, const char* reason = nullptr);

} // namespace quorvel
