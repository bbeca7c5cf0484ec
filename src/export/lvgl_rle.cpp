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
    // The last block the data does not fill, padded; the others are read in place.
    std::vector<std::uint8_t> last(data.begin() + static_cast<std::ptrdiff_t>(whole * block), data.end());
    const bool partial = !last.empty();
    last.resize(block, 0);
    const std::size_t blocks = whole + (partial ? 1 : 0);
    const auto at = [&](std::size_t k) { return k < whole ? data.data() + k * block : last.data(); };
    const auto same = [&](std::size_t a, std::size_t b) { return std::memcmp(at(a), at(b), block) == 0; };
    // How many blocks from `k` repeat it; the padded last block never repeats.
    const auto repeats = [&](std::size_t k) {
        std::size_t n = 1;
        while (n < kLongestRun && k + n < whole && same(k, k + n)) ++n;
        return n;
    };
    // A run pays once it saves more than its control byte.
    const std::size_t worthRepeating = block == 1 ? 3 : 2;
    std::vector<std::uint8_t> out;
    out.reserve(data.size() + data.size() / 64 + block + 2);
    std::size_t k = 0;
    while (k < blocks) {
        const std::size_t run = repeats(k);
        if (run >= worthRepeating) {
            out.push_back(static_cast<std::uint8_t>(run));
            out.insert(out.end(), at(k), at(k) + block);
            k += run;
            continue;
        }
        std::size_t literal = 1;
        while (literal < kLongestRun && k + literal < blocks && repeats(k + literal) < worthRepeating) ++literal;
        out.push_back(static_cast<std::uint8_t>(0x80 | literal));
        for (std::size_t i = 0; i < literal; ++i) out.insert(out.end(), at(k + i), at(k + i) + block);
        k += literal;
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
