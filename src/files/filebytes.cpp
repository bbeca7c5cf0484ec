#include "files/filebytes.h"

#include "common/error.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace quorvel {

std::string cannotOpenMessage(const std::string& path) { return "Cannot open file " + path; }

Error cannotOpen(const std::string& path, const char* reason) {
    return Error(cannotOpenMessage(path), reason ? reason : systemReason());
}

FileBytes readWholeFile(const std::string& path, std::uint64_t maxBytes, const std::string& tooLargeMessage) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) throw cannotOpen(path);
    struct stat info {};
    if (fstat(fileno(file.get()), &info) != 0) throw cannotOpen(path);
    if (!S_ISREG(info.st_mode)) throw cannotOpen(path, "not a regular file");
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > maxBytes) throw Error(tooLargeMessage);
    FileBytes bytes(static_cast<std::size_t>(size)); // left unset: the read fills it
    const std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file.get());
    if (got != bytes.size() || std::ferror(file.get())) throw cannotOpen(path, "the file could not be read to its end");
    return bytes;
}

} // namespace quorvel
