// LVGL's run-length compression of image data: a control byte, then either
// one block repeated (control 1 .. 127 times) or control & 0x7F blocks as
// they are (control 0x81 .. 0xFF), a block being one pixel's bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quorvel {

// The runs of `data` in blocks of `blockSize` bytes. A last block that the
// data does not fill is padded with zeros and sent as it is, which LVGL's
// decompression cuts to the data's length; a repeat of it would lose its
// bytes there.
std::vector<std::uint8_t> lvglRleCompressed(std::span<const std::uint8_t> data, unsigned blockSize);

// What lv_rle_decompress writes for `input` into `outputLength` bytes, by its
// loop: nothing when it fails (input cut inside a run, output overrun by more
// than a block) or gives another length than `outputLength`.
std::optional<std::vector<std::uint8_t>> lvglRleDecompressed(std::span<const std::uint8_t> input,
                                                             std::size_t outputLength, unsigned blockSize);

} // namespace quorvel
