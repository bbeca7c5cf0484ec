// The extension of a path, and which loader a path's extension picks.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// From the last "." to the end, dot included, when that dot stands after the
// last "/", "\" and ":"; otherwise empty. Case kept.
std::string pathExtension(std::string_view path);

// pathExtension, with A-Z lowered (other bytes kept, so UTF-8 names stay intact).
std::string lowerExtension(std::string_view path);

// What Open, Save as and the command-line tool do with a path: the first of
// the substring tests "jpg", "bmp", "raw" on the lowered extension that
// matches; when none does, the other JPEG names ".jpeg", ".jpe" and ".jfif"
// (the whole lowered extension) are JPEG too, and ".png" is PNG.
enum class FileKind { Jpeg, Bmp, Raw, Png, Unknown };
FileKind fileKindOf(std::string_view path);

// "Unknown picture file extension (.<ext>)", the extension as written, without
// its dot ("(.)" for a name without one).
std::string unknownExtensionMessage(std::string_view path);

} // namespace quorvel
