// A path's own name and folder, its extension, and which loader the
// extension picks.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace quorvel {

// The one rule that splits a path: the own name is what follows the last "/"
// (the whole path without one), the folder what stands before it ("." without
// one, "/" for a name at the root). "a/b.bmp" gives "a" and "b.bmp".
std::string_view fileNameOf(std::string_view path);
std::pair<std::string, std::string> folderAndName(const std::string& path);

// From the own name's last "." to the end, dot included, when that dot also
// stands after the name's last "\" and ":"; otherwise empty. Case kept.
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
