// Reading a whole file into memory, with the program's "cannot open" error.
#pragma once

#include "common/error.h"
#include "common/pixel_memory.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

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
