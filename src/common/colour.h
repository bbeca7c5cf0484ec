// Colour: a 32-bit 0x00BBGGRR value, red in the low byte, and its channel rules.
#pragma once

#include <cstdint>

namespace quorvel {

using Colour = std::uint32_t;

// What a pixel read outside a bitmap yields; its channels read as 255.
inline constexpr Colour CLR_INVALID = 0xFFFFFFFFu;

// Channels are the low 8 bits after the shift: the top byte never reaches one.
constexpr int red(Colour c) { return static_cast<int>(c & 0xFFu); }
constexpr int green(Colour c) { return static_cast<int>((c >> 8) & 0xFFu); }
constexpr int blue(Colour c) { return static_cast<int>((c >> 16) & 0xFFu); }

// Each channel already in 0..255.
constexpr Colour rgb(int r, int g, int b) {
    return static_cast<Colour>(r) | (static_cast<Colour>(g) << 8) | (static_cast<Colour>(b) << 16);
}

// The gray Colour of level v (0..255): red = green = blue = v.
constexpr Colour grayColour(int v) { return static_cast<Colour>(v) * 0x010101u; }

inline constexpr Colour kWhite = 0x00FFFFFFu;
inline constexpr Colour kBlack = 0x00000000u;

// A level of alpha 0..255 laid over a level beneath it, rounded to the nearest.
constexpr int levelOver(int value, int under, unsigned alpha) {
    return static_cast<int>((static_cast<unsigned>(value) * alpha + static_cast<unsigned>(under) * (255 - alpha) + 127) / 255);
}
constexpr Colour colourOver(Colour c, Colour under, unsigned alpha) {
    return rgb(levelOver(red(c), red(under), alpha), levelOver(green(c), green(under), alpha), levelOver(blue(c), blue(under), alpha));
}

} // namespace quorvel
