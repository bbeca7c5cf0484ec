#include "files/filebytes.h"

#include "app/error.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace quorvel {

std::string cannotOpenMessage(const std::string& path) { return "Cannot open file " + path; }

std::vector<std::uint8_t> readWholeFile(const std::string& path, std::uint64_t maxBytes,
                                        const std::string& tooLargeMessage) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) throw Error(cannotOpenMessage(path));
    struct stat info {};
    if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) throw Error(cannotOpenMessage(path));
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > maxBytes) throw Error(tooLargeMessage);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    const std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file.get());
    if (got != bytes.size() || std::ferror(file.get())) throw Error(cannotOpenMessage(path));
    return bytes;
}

} // namespace quorvel
