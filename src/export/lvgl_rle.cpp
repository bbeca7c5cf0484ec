#include "export/lvgl_rle.h"

#include <algorithm>
#include <cstring>

namespace quorvel {

namespace {

constexpr std::size_t kLongestRun = 127;

} // namespace

std::vector<std::uint8_t> lvglRleCompressed(std::span<const std::uint8_t> data, unsigned blockSize) {
    const std::size_t block = blockSize;
    const std::size_t whole = data.size() / block;
    std::vector<std::uint8_t> padded(data.begin(), data.end());
    const bool partial = data.size() % block != 0;
    if (partial) padded.resize((whole + 1) * block, 0);
    const std::size_t blocks = padded.size() / block;
    const auto same = [&](std::size_t a, std::size_t b) {
        return std::memcmp(padded.data() + a * block, padded.data() + b * block, block) == 0;
    };
    // How many blocks from `at` repeat it; the padded last block never repeats.
    const auto repeats = [&](std::size_t at) {
        std::size_t n = 1;
        while (n < kLongestRun && at + n < whole && at < whole && same(at, at + n)) ++n;
        return n;
    };
    // A run pays once it saves more than its control byte.
    const std::size_t worthRepeating = block == 1 ? 3 : 2;
    std::vector<std::uint8_t> out;
    out.reserve(padded.size() + padded.size() / 64 + 2);
    std::size_t at = 0;
    while (at < blocks) {
        const std::size_t run = repeats(at);
        if (run >= worthRepeating) {
            out.push_back(static_cast<std::uint8_t>(run));
            out.insert(out.end(), padded.begin() + static_cast<std::ptrdiff_t>(at * block),
                       padded.begin() + static_cast<std::ptrdiff_t>((at + 1) * block));
            at += run;
            continue;
        }
        std::size_t literal = 1;
        while (literal < kLongestRun && at + literal < blocks && repeats(at + literal) < worthRepeating) ++literal;
        out.push_back(static_cast<std::uint8_t>(0x80 | literal));
        out.insert(out.end(), padded.begin() + static_cast<std::ptrdiff_t>(at * block),
                   padded.begin() + static_cast<std::ptrdiff_t>((at + literal) * block));
        at += literal;
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> lvglRleDecompressed(std::span<const std::uint8_t> input,
                                                             std::size_t outputLength, unsigned blockSize) {
    // The loop of lv_rle_decompress, its lengths counted as it counts them.
    std::vector<std::uint8_t> output(outputLength);
    std::size_t read = 0, written = 0;
    const std::size_t block = blockSize;
    while (read < input.size()) {
        const unsigned control = input[read++];
        if (control & 0x80) {
            const std::size_t bytes = block * (control & 0x7F);
            if (read + bytes > input.size()) return std::nullopt;
            if (written + bytes > outputLength) {
                if (written + bytes > outputLength + block) return std::nullopt;
                std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(read), outputLength - written,
                            output.begin() + static_cast<std::ptrdiff_t>(written));
                return output; // LVGL stops here, the output full
            }
            std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(read), bytes,
                        output.begin() + static_cast<std::ptrdiff_t>(written));
            read += bytes, written += bytes;
        } else {
            if (read + block > input.size()) return std::nullopt;
            const std::size_t bytes = block * control;
            if (written + bytes > outputLength) {
                if (written + bytes > outputLength + block) return std::nullopt;
                // LVGL writes all but the last repeat, which would overrun,
                // and reports the output full: its last bytes stay unwritten.
                for (unsigned i = 0; i + 1 < control; ++i, written += block)
                    std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(read), block,
                                output.begin() + static_cast<std::ptrdiff_t>(written));
                if (written != outputLength) return std::nullopt;
                return output;
            }
            for (unsigned i = 0; i < control; ++i, written += block)
                std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(read), block,
                            output.begin() + static_cast<std::ptrdiff_t>(written));
            read += block;
        }
    }
    if (written != outputLength) return std::nullopt;
    return output;
}

} // namespace quorvel
