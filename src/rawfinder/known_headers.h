// Files that are pictures already: the layout their own header gives (BMP,
// TGA, PPM/PGM/PAM, XWD), which the raw layout finder lists first.
#pragma once

#include "files/rawlayout.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

struct KnownHeaderLayout {
    RawLayout layout;
    std::string reason; // "BMP header", "XWD header, depth 24", ...
};

// The layout of the pixels the file's header describes, when the bytes begin
// with a BMP, PPM, PGM, PAM or XWD header (or are a TGA file, told by its
// footer or by its exact length) whose pixels lie inside the file and fit one
// of the raw layouts; nullopt otherwise. Colour-table pixels read as their
// indices in gray8. Reads only inside [bytes, bytes + length).
std::optional<KnownHeaderLayout> knownHeaderLayout(const std::uint8_t* bytes, std::size_t length);

} // namespace quorvel
