#include "export/table.h"

#include "imaging/histogram.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace quorvel {

namespace {

// Calls row(levels) for each row of the picture's GrayGrid levels, top-down.
template <class Row>
void forEachGridRow(const WorkingState& working, const Bitmap& picture, Row row) {
    const std::int32_t width = picture.width();
    std::vector<std::uint8_t> band(static_cast<std::size_t>(width) * kGridBandRows);
    for (int y0 = 0; y0 < picture.height(); y0 += kGridBandRows) {
        const int rows = std::min(kGridBandRows, picture.height() - y0);
        readGridBand(working, y0, rows, width, band.data());
        for (int r = 0; r < rows; ++r) row(band.data() + static_cast<std::size_t>(r) * width);
    }
}

struct HexEntry {
    char text[6];
    std::uint8_t length;
};

constexpr std::array<HexEntry, 256> hexEntries() {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::array<HexEntry, 256> entries{};
    for (unsigned level = 0; level < 256; ++level) {
        HexEntry& e = entries[level];
        int n = 0;
        e.text[n++] = '0';
        e.text[n++] = 'x';
        if (level >= 16) e.text[n++] = kDigits[level >> 4];
        e.text[n++] = kDigits[level & 15];
        e.text[n++] = ',';
        e.text[n++] = ' ';
        e.length = static_cast<std::uint8_t>(n);
    }
    return entries;
}

} // namespace

void writeHexTable(WorkingState& working, const Bitmap& picture, const TableSink& sink) {
    fillGrayGrid(working, picture);
    static constexpr std::array<HexEntry, 256> kEntries = hexEntries();
    const std::int32_t width = picture.width();
    // Room for a whole chunk, one more row and the 6 bytes every entry copies.
    std::string chunk(kTableChunkBytes + static_cast<std::size_t>(width) * 6 + 6, '\0');
    char* const start = chunk.data();
    char* out = start;
    forEachGridRow(working, picture, [&](const std::uint8_t* levels) {
        for (std::int32_t x = 0; x < width; ++x) {
            const HexEntry& e = kEntries[levels[x]];
            std::memcpy(out, e.text, sizeof e.text); // always 6: the bytes past a shorter entry are overwritten next
            out += e.length;
        }
        if (static_cast<std::size_t>(out - start) >= kTableChunkBytes) {
            sink(std::string_view(start, static_cast<std::size_t>(out - start)));
            out = start;
        }
    });
    if (out != start) sink(std::string_view(start, static_cast<std::size_t>(out - start)));
}

void writeBinTable(WorkingState& working, const Bitmap& picture, const TableSink& sink) {
    fillGrayGrid(working, picture);
    std::string chunk;
    chunk.reserve(kTableChunkBytes + static_cast<std::size_t>(picture.width()) * 3 / 2 + 12);
    int bit = 7;
    forEachGridRow(working, picture, [&](const std::uint8_t* levels) {
        for (std::int32_t x = 0; x < picture.width(); ++x) {
            if (bit == 7) chunk += "0b";
            chunk += levels[x] >= 128 ? '1' : '0';
            if (bit == 0) chunk += ", ";
            bit = bit > 0 ? bit - 1 : 7;
        }
        if (chunk.size() >= kTableChunkBytes) {
            sink(chunk);
            chunk.clear();
        }
    });
    if (!chunk.empty()) sink(chunk);
}

std::string hexTable(WorkingState& working, const Bitmap& picture) {
    std::string text;
    writeHexTable(working, picture, [&](std::string_view chunk) { text += chunk; });
    return text;
}

std::string binTable(WorkingState& working, const Bitmap& picture) {
    std::string text;
    writeBinTable(working, picture, [&](std::string_view chunk) { text += chunk; });
    return text;
}

} // namespace quorvel
