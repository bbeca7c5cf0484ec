/*
 * Plain text work on paths, with no file system access: the own name is cut out first, its
 * extension is taken from that and lowered, and the lowered form picks the loader, while the error
 * message uses the extension as written.
 */
#include "files/extension.h"

namespace quorvel {

std::string_view fileNameOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    // The result views the caller's characters, so it must not outlive them; a path ending in "/"
    // gives an empty name.
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::pair<std::string, std::string> folderAndName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string pathExtension(std::string_view path) {
    const std::string_view name = fileNameOf(path);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    const auto separator = name.find_last_of("\\:");
    // In "a.b\c" the dot (1) stands before the backslash (3), so it belongs to a folder and there
    // is no extension.
    if (separator != std::string_view::npos && separator > dot) return {};
    return std::string(name.substr(dot));
}

std::string lowerExtension(std::string_view path) {
    std::string ext = pathExtension(path);
    for (char& ch : ext) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return ext;
}

FileKind fileKindOf(std::string_view path) {
    const std::string ext = lowerExtension(path);
    // Substrings match too, so ".jpg~" is JPEG, and the order decides for an extension such as
    // ".bmpjpg".
    if (ext.find("jpg") != std::string::npos) return FileKind::Jpeg;
    if (ext.find("bmp") != std::string::npos) return FileKind::Bmp;
    if (ext.find("raw") != std::string::npos) return FileKind::Raw;
    if (ext == ".jpeg" || ext == ".jpe" || ext == ".jfif") return FileKind::Jpeg;
    if (ext == ".png") return FileKind::Png;
    return FileKind::Unknown;
}

std::string unknownExtensionMessage(std::string_view path) {
    const std::string ext = pathExtension(path);
    // substr(1) throws on an empty string, hence the test.
    return "Unknown picture file extension (." + (ext.empty() ? std::string() : ext.substr(1)) + ")";
}

} // namespace quorvel
