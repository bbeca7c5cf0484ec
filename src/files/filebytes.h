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

std::string cannotOpenMessage(const std::string& path);
// "Cannot open file <path>", with errno's text (or `reason`) as its reason.
Error cannotOpen(const std::string& path, const char* reason = nullptr);

} // namespace quorvel
