/*
 * Assembles a BMP in memory in file order: headers, masks, colour table, pixel data. The header
 * fields are written first into zeroed bytes, while the data offset and the file size are filled
 * in once the parts before them have been appended. Sizes are not checked against the rows, so a
 * test can describe a file that contradicts its header.
 */
#include "support/bmp_builder.h"

#include <fstream>
#include <stdexcept>

namespace quorvel::test {

void putU16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    // at() throws when a field would run past the end instead of writing there.
    b.at(at) = static_cast<std::uint8_t>(v);
    b.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
}

void putU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    putU16(b, at, v & 0xFFFF);
    putU16(b, at + 2, v >> 16);
}

std::vector<std::uint8_t> buildBmp(const BmpLayout& s) {
    std::vector<std::uint8_t> b(14 + static_cast<std::size_t>(s.headerSize), 0);
    b[0] = 'B';
    b[1] = 'M';
    putU32(b, 14, static_cast<std::uint32_t>(s.headerSize));
    if (s.headerSize == 12) {
        putU16(b, 18, static_cast<std::uint32_t>(s.width));
        putU16(b, 20, static_cast<std::uint32_t>(s.height));
        putU16(b, 22, 1);
        putU16(b, 24, static_cast<std::uint32_t>(s.bits));
    } else {
        putU32(b, 18, static_cast<std::uint32_t>(s.width));
        putU32(b, 22, static_cast<std::uint32_t>(s.topDown ? -s.height : s.height));
        putU16(b, 26, 1);
        putU16(b, 28, static_cast<std::uint32_t>(s.bits));
        putU32(b, 30, s.compression);
        putU32(b, 46, s.coloursUsed);
        // Masks start right after the first 40 header bytes, at 14 + 40 = 54; a 52-byte header has
        // room for exactly three.
        for (std::size_t i = 0; i < s.masks.size() && s.headerSize > 40; ++i) putU32(b, 54 + 4 * i, s.masks[i]);
    }
    if (s.headerSize == 40)
        for (std::uint32_t m : s.masks) b.insert(b.end(), {std::uint8_t(m), std::uint8_t(m >> 8), std::uint8_t(m >> 16), std::uint8_t(m >> 24)});
    for (Colour c : s.table) {
        b.push_back(static_cast<std::uint8_t>(blue(c)));
        b.push_back(static_cast<std::uint8_t>(green(c)));
        b.push_back(static_cast<std::uint8_t>(red(c)));
        if (s.headerSize != 12) b.push_back(0);
    }
    // Must come after the table and before the pixels, since the size at this moment is the data
    // offset.
    putU32(b, 10, static_cast<std::uint32_t>(b.size()));
    if (!s.rle.empty()) {
        b.insert(b.end(), s.rle.begin(), s.rle.end());
    } else {
        // Rows are padded to four bytes: 3 pixels of 24 bits take 9 bytes and a stride of 12.
        const std::size_t stride = (static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.bits) + 31) / 32 * 4;
        for (std::size_t i = 0; i < s.rows.size(); ++i) {
            std::vector<std::uint8_t> row = s.rows[s.topDown ? i : s.rows.size() - 1 - i];
            // Without this check, resize would silently cut the row.
            if (row.size() > stride) throw std::logic_error("row longer than the stride");
            row.resize(stride, 0);
            b.insert(b.end(), row.begin(), row.end());
        }
    }
    putU32(b, 2, static_cast<std::uint32_t>(b.size()));
    return b;
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

} // namespace quorvel::test
