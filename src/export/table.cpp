#include "export/table.h"

#include "common/parallel.h"
#include "imaging/histogram.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace quorvel {

namespace {

// Writes a table through `sink` in runs of rows of at most kTableChunkBytes
// of text (at most `bytesPerPixel` a pixel; at least one row a run): the
// threads format a batch of runs at a time, each run into a text of its own
// by format(y, rows, levels, text), given the GrayGrid levels of rows y .. y +
// rows - 1 row-major, and the sink takes the texts in order.
template <class Format>
void writeInRuns(const GrayLevelBuffers& working, const Bitmap& picture, std::size_t bytesPerPixel, const TableSink& sink,
                 Format format) {
    const std::int32_t width = picture.width(), height = picture.height();
    if (width == 0 || height == 0) return;
    const auto runRows = static_cast<std::int32_t>(
        std::clamp<std::size_t>(kTableChunkBytes / (bytesPerPixel * static_cast<std::size_t>(width)), 1, static_cast<std::size_t>(height)));
    const std::int32_t runs = (height - 1) / runRows + 1;
    std::vector<std::string> texts(static_cast<std::size_t>(std::min(threadCount(), runs)));
    const auto batch = static_cast<std::int32_t>(texts.size());
    for (std::int32_t first = 0; first < runs; first += batch) {
        const std::int32_t count = std::min(batch, runs - first);
        forEachChunk(count, 1, [&](std::int64_t from, std::int64_t to) {
            std::vector<std::uint8_t> band(static_cast<std::size_t>(width) * kGridBandRows);
            for (std::int64_t k = from; k < to; ++k) {
                std::string& text = texts[static_cast<std::size_t>(k)];
                text.clear();
                const auto y0 = static_cast<std::int32_t>((first + k) * runRows);
                const std::int32_t y1 = std::min(height, y0 + runRows);
                for (std::int32_t y = y0; y < y1; y += kGridBandRows) {
                    const int rows = std::min(kGridBandRows, y1 - y);
                    readGridBand(working, y, rows, width, band.data());
                    format(y, rows, band.data(), text);
                }
            }
        });
        for (std::int32_t k = 0; k < count; ++k) sink(texts[static_cast<std::size_t>(k)]);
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

void writeHexTable(GrayLevelBuffers& working, const Bitmap& picture, const TableSink& sink) {
    fillGrayGrid(working, picture);
    static constexpr std::array<HexEntry, 256> kEntries = hexEntries();
    const std::int32_t width = picture.width();
    writeInRuns(working, picture, 6, sink, [&](std::int32_t, int rows, const std::uint8_t* levels, std::string& text) {
        const std::size_t entries = static_cast<std::size_t>(rows) * static_cast<std::size_t>(width), at = text.size();
        // Room for the 6 bytes every entry copies.
        text.resize(at + entries * 6 + 6);
        char* out = text.data() + at;
        for (std::size_t i = 0; i < entries; ++i) {
            const HexEntry& e = kEntries[levels[i]];
            std::memcpy(out, e.text, sizeof e.text); // always 6: the bytes past a shorter entry are overwritten next
            out += e.length;
        }
        text.resize(static_cast<std::size_t>(out - text.data()));
    });
}

void writeBinTable(GrayLevelBuffers& working, const Bitmap& picture, const TableSink& sink) {
    fillGrayGrid(working, picture);
    const auto width = static_cast<std::size_t>(picture.width());
    // Pixel n of the reading order opens an entry with "0b" when n % 8 is 0
    // and closes it with ", " when n % 8 is 7, so a run starts anywhere.
    writeInRuns(working, picture, 2, sink, [&](std::int32_t y, int rows, const std::uint8_t* levels, std::string& text) {
        const std::size_t first = static_cast<std::size_t>(y) * width, count = static_cast<std::size_t>(rows) * width;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t n = first + i;
            if (n % 8 == 0) text += "0b";
            text += levels[i] >= 128 ? '1' : '0';
            if (n % 8 == 7) text += ", ";
        }
    });
}

std::string hexTable(GrayLevelBuffers& working, const Bitmap& picture) {
    std::string text;
    text.reserve(static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height()) * 6);
    writeHexTable(working, picture, [&](std::string_view chunk) { text += chunk; });
    return text;
}

std::string binTable(GrayLevelBuffers& working, const Bitmap& picture) {
    std::string text;
    text.reserve(static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height()) * 3 / 2 + 12);
    writeBinTable(working, picture, [&](std::string_view chunk) { text += chunk; });
    return text;
}

} // namespace quorvel
