#include "export/table.h"

#include "imaging/histogram.h"

namespace quorvel {

std::string hexTable(WorkingState& working, const Bitmap& picture) {
    fillGrayGrid(working, picture);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height()) * 6);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const unsigned level = working.GrayGrid[grayGridIndex(working, x, y)];
            text += "0x";
            if (level >= 16) text += kDigits[level >> 4];
            text += kDigits[level & 15];
            text += ", ";
        }
    }
    return text;
}

std::string binTable(WorkingState& working, const Bitmap& picture) {
    fillGrayGrid(working, picture);
    std::string text;
    text.reserve(static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height()) * 3 / 2 + 12);
    int bit = 7;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (bit == 7) text += "0b";
            text += working.GrayGrid[grayGridIndex(working, x, y)] >= 128 ? '1' : '0';
            if (bit == 0) text += ", ";
            bit = bit > 0 ? bit - 1 : 7;
        }
    }
    return text;
}

} // namespace quorvel
