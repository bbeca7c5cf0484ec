/*
 * Describes, checks, decodes and encodes headerless pixel dumps, given a format, size, offset,
 * stride and row direction. One table ties each format to its text name and pixel size, and the
 * text functions and size arithmetic look it up. decodeRawLayout lets rawLayoutProblem check the
 * layout against the data's length, then has threads decode whole rows into a 24-bit bitmap; the
 * row decoder checks no bounds itself. decodeRow, decodeRawLayoutPixel and encodeRawLayout each
 * spell out the byte order of every format, so a change to one must be made in all three.
 */
#include "files/rawlayout.h"

#include "common/error.h"
#include "common/parallel.h"

#include <charconv>
#include <limits>

namespace quorvel {

namespace {

// One format's row in the table; bytesPerPixel must equal the bytes decodeRow steps over for each
// pixel, because the bounds checks are computed from it.
struct FormatEntry {
    RawFormat format;
    const char* name;
    int bytesPerPixel;
};

// The names are both written by rawLayoutText and accepted by parseRawLayout, so renaming one
// makes earlier texts unreadable. A name may not hold a colon, where the parser ends it. The
// array's size must match its rows: a missing row would leave a null name for rawFormatNamed to
// compare.
constexpr std::array<FormatEntry, 16> kFormats = {{
    {RawFormat::Gray8, "gray8", 1},
    {RawFormat::Gray16le, "gray16le", 2},
    {RawFormat::Gray16be, "gray16be", 2},
    {RawFormat::Rgb565beBgr, "rgb565be-bgr", 2},
    {RawFormat::Rgb565le, "rgb565le", 2},
    {RawFormat::Rgb565be, "rgb565be", 2},
    {RawFormat::Rgb555le, "rgb555le", 2},
    {RawFormat::Rgb24, "rgb24", 3},
    {RawFormat::Bgr24, "bgr24", 3},
    {RawFormat::Rgba32, "rgba32", 4},
    {RawFormat::Bgra32, "bgra32", 4},
    {RawFormat::Argb32, "argb32", 4},
    {RawFormat::Bgrx32, "bgrx32", 4},
    {RawFormat::Rgbx32, "rgbx32", 4},
    {RawFormat::Xrgb32, "xrgb32", 4},
    {RawFormat::Xbgr32, "xbgr32", 4},
}};

const FormatEntry& entryOf(RawFormat format) {
    for (const FormatEntry& e : kFormats)
        if (e.format == format) return e;
    // A value outside the table gets the gray8 entry, so the reference is valid for any argument.
    return kFormats[0];
}

// Digits only: no sign, so "-0" is refused as "-1" is.
std::optional<std::int64_t> parseWhole(std::string_view text) {
    std::int64_t value = 0;
    if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
    // from_chars stops at the first character that is no digit, so the end must be the end of the
    // text: "12a" is refused. A number above 2^63 - 1 comes back as an error; leading zeros pass,
    // so "007" is 7.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

constexpr std::int64_t kRowsAtATime = 64; // rows a thread takes at a time

// Blue, green and red of one pixel, written as a 24-bit Bitmap row holds them.
inline void put(std::uint8_t* out, int r, int g, int b) {
    out[0] = static_cast<std::uint8_t>(b);
    out[1] = static_cast<std::uint8_t>(g);
    out[2] = static_cast<std::uint8_t>(r);
}

// Splits a 16-bit word into fields of 5, 6 and 5 bits and widens each to 8. For 0xF800 only the
// high field is set: red when redHigh, blue otherwise. Callers have already put the two bytes in
// order.
inline void put565(std::uint8_t* out, int word, bool redHigh) {
    const int high = expand5((word >> 11) & 31), mid = expand6((word >> 5) & 63), low = expand5(word & 31);
    if (redHigh) put(out, high, mid, low);
    else put(out, low, mid, high);
}

// Reads width pixels from `in` and writes 3 * width bytes to `out`, leaving any row padding alone.
// Alpha and spare bytes are skipped, not blended. The caller guarantees that the whole row lies
// inside the data.
void decodeRow(const std::uint8_t* in, std::int64_t width, RawFormat format, std::uint8_t* out) {
    switch (format) {
    case RawFormat::Gray8:
        for (std::int64_t x = 0; x < width; ++x, out += 3) put(out, in[x], in[x], in[x]);
        return;
    case RawFormat::Gray16le:
        // Only the high byte of a 16-bit sample is kept, which is the second one here: bytes 0x12
        // 0xAB give gray 0xAB.
        for (std::int64_t x = 0; x < width; ++x, out += 3) put(out, in[2 * x + 1], in[2 * x + 1], in[2 * x + 1]);
        return;
    case RawFormat::Gray16be:
        for (std::int64_t x = 0; x < width; ++x, out += 3) put(out, in[2 * x], in[2 * x], in[2 * x]);
        return;
    case RawFormat::Rgb565beBgr:
        for (std::int64_t x = 0; x < width; ++x, out += 3) put565(out, (in[2 * x] << 8) | in[2 * x + 1], false);
        return;
    case RawFormat::Rgb565le:
        for (std::int64_t x = 0; x < width; ++x, out += 3) put565(out, in[2 * x] | (in[2 * x + 1] << 8), true);
        return;
    case RawFormat::Rgb565be:
        for (std::int64_t x = 0; x < width; ++x, out += 3) put565(out, (in[2 * x] << 8) | in[2 * x + 1], true);
        return;
    case RawFormat::Rgb555le:
        for (std::int64_t x = 0; x < width; ++x, out += 3) {
            const int w = in[2 * x] | (in[2 * x + 1] << 8);
            // Red lies in bits 14 to 10 and bit 15 is ignored: bytes 0x00 0x7C make 0x7C00, full
            // red alone.
            put(out, expand5((w >> 10) & 31), expand5((w >> 5) & 31), expand5(w & 31));
        }
        return;
    case RawFormat::Rgb24:
        for (std::int64_t x = 0; x < width; ++x, out += 3, in += 3) put(out, in[0], in[1], in[2]);
        return;
    case RawFormat::Bgr24:
        for (std::int64_t x = 0; x < width; ++x, out += 3, in += 3) put(out, in[2], in[1], in[0]);
        return;
    case RawFormat::Rgba32:
    case RawFormat::Rgbx32:
        for (std::int64_t x = 0; x < width; ++x, out += 3, in += 4) put(out, in[0], in[1], in[2]);
        return;
    case RawFormat::Bgra32:
    case RawFormat::Bgrx32:
        for (std::int64_t x = 0; x < width; ++x, out += 3, in += 4) put(out, in[2], in[1], in[0]);
        return;
    case RawFormat::Argb32:
    case RawFormat::Xrgb32:
        for (std::int64_t x = 0; x < width; ++x, out += 3, in += 4) put(out, in[1], in[2], in[3]);
        return;
    case RawFormat::Xbgr32:
        for (std::int64_t x = 0; x < width; ++x, out += 3, in += 4) put(out, in[3], in[2], in[1]);
        return;
    }
}

} // namespace

const char* rawFormatName(RawFormat format) { return entryOf(format).name; }

// An exact match, case included; an unknown name gives nullopt, not the gray8 fallback of entryOf.
std::optional<RawFormat> rawFormatNamed(std::string_view name) {
    for (const FormatEntry& e : kFormats)
        if (name == e.name) return e.format;
    return std::nullopt;
}

int rawBytesPerPixel(RawFormat format) { return entryOf(format).bytesPerPixel; }

// Offset and stride are written even when they are the defaults, as in "rgb565le:600x400+0/1200",
// so parseRawLayout gets the same layout back without guessing.
std::string rawLayoutText(const RawLayout& layout) {
    return std::string(rawFormatName(layout.format)) + ":" + std::to_string(layout.width) + "x" + std::to_string(layout.height) +
           "+" + std::to_string(layout.offset) + "/" + std::to_string(layout.stride) + (layout.bottomUp ? ",bottom-up" : "");
}

// Takes the text apart from its end: the bottom-up suffix, the stride after '/', the offset after
// '+', then the size around 'x'. The offset must stand before the stride, since in
// "600x400/1200+16" the stride would read "1200+16" and be refused. Only the form is checked here;
// a size of 0x0 parses and is left to rawLayoutProblem.
std::optional<RawLayout> parseRawLayout(std::string_view text) {
    constexpr std::string_view kBottomUp = ",bottom-up";
    const bool bottomUp = text.size() > kBottomUp.size() && text.substr(text.size() - kBottomUp.size()) == kBottomUp;
    if (bottomUp) text.remove_suffix(kBottomUp.size());
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto format = rawFormatNamed(text.substr(0, colon));
    if (!format) return std::nullopt;
    std::string_view rest = text.substr(colon + 1);
    std::optional<std::int64_t> stride, offset;
    if (const auto slash = rest.find('/'); slash != std::string_view::npos) {
        stride = parseWhole(rest.substr(slash + 1));
        if (!stride) return std::nullopt;
        rest = rest.substr(0, slash);
    }
    if (const auto plus = rest.find('+'); plus != std::string_view::npos) {
        offset = parseWhole(rest.substr(plus + 1));
        if (!offset) return std::nullopt;
        rest = rest.substr(0, plus);
    }
    const auto x = rest.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const auto width = parseWhole(rest.substr(0, x));
    const auto height = parseWhole(rest.substr(x + 1));
    if (!width || !height) return std::nullopt;
    // A missing offset means 0 and a missing stride means packed rows: "rgb565le:600x400" gets 600
    // * 2 = 1200. A stride given as 0 is kept as 0.
    RawLayout layout{*format, *width, *height, offset.value_or(0), 0, bottomUp};
    // A width beyond any picture keeps its stride unset; rawLayoutProblem refuses it.
    layout.stride = stride ? *stride : (*width <= kMaxPictureSide ? *width * rawBytesPerPixel(*format) : 0);
    return layout;
}

// The length a file must have to hold every pixel, or nullopt for values out of range or a sum
// past 2^63 - 1. The last row counts only its pixels, not its padding: 600x400 rgb565le at stride
// 1280 needs 399 * 1280 + 1200 = 511920 bytes, not 512000.
std::optional<std::int64_t> rawLayoutBytesNeeded(const RawLayout& l) {
    if (l.width < 1 || l.height < 1 || l.offset < 0 || l.stride < 0 || l.width > kMaxPictureSide) return std::nullopt;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const std::int64_t row = l.width * rawBytesPerPixel(l.format);
    if (l.offset > kMax - row) return std::nullopt;
    // The sum is tested by division, before anything can overflow. The line above keeps the
    // dividend from going negative, and the height test avoids dividing by zero for a single row.
    if (l.height - 1 > 0 && l.stride > (kMax - l.offset - row) / (l.height - 1)) return std::nullopt;
    return l.offset + (l.height - 1) * l.stride + row;
}

RawLayout rawLayoutShown(const RawLayout& layout) {
    RawLayout shown = layout;
    // Cuts the height to what both picture limits allow at this width, and leaves a width below 1
    // alone because it divides by it. The rows kept are the first ones in the file, even when the
    // layout is bottom-up.
    if (layout.width >= 1) shown.height = std::min(layout.height, std::min(kMaxPictureSide, kMaxPicturePixels / layout.width));
    return shown;
}

// An empty string means the layout can be read. The order matters: the size is limited before it
// is multiplied, and a stride at least one row long keeps rows from overlapping.
std::string rawLayoutProblem(const RawLayout& l, std::uint64_t fileLength) {
    if (l.width < 1 || l.height < 1) return "a picture must be at least 1x1 pixels";
    if (!pictureSizeAllowed(l.width, l.height))
        return "a picture of " + std::to_string(l.width) + "x" + std::to_string(l.height) + " pixels is beyond the limit of " +
               std::to_string(kMaxPictureSide) + " a side and " + std::to_string(kMaxPicturePixels) + " in all";
    if (l.offset < 0) return "the offset may not be negative";
    const std::int64_t row = l.width * rawBytesPerPixel(l.format);
    if (l.stride < row)
        return "a stride of " + std::to_string(l.stride) + " bytes is shorter than a row of " + std::to_string(row) + " bytes";
    // The text below blames overflow alone, so every other cause of nullopt has to be refused
    // before this point.
    const auto needed = rawLayoutBytesNeeded(l);
    if (!needed)
        return "its offset and rows reach past 2^63 - 1 bytes, beyond any file (this one holds " + std::to_string(fileLength) +
               ")";
    // The cast is sound because the needed length is never negative. 600x400 rgb565le in packed
    // rows needs 480000 bytes, so a file of 479999 is refused.
    if (static_cast<std::uint64_t>(*needed) > fileLength)
        return "it needs " + std::to_string(*needed) + " bytes, but the file holds " + std::to_string(fileLength);
    return {};
}

Bitmap decodeRawLayout(const std::uint8_t* bytes, std::size_t length, const RawLayout& layout, const std::string& path) {
    // This is the one bounds check for the whole decode; the threads below trust it, and it also
    // limits the size before the casts to int.
    const std::string problem = rawLayoutProblem(layout, length);
    if (!problem.empty()) throw Error(path + ": cannot read it as " + rawLayoutText(layout) + ": " + problem);
    Bitmap bitmap = Bitmap::unfilled(static_cast<int>(layout.width), static_cast<int>(layout.height));
    // Each picture row is read from its own bytes; the threads take runs of rows.
    forEachChunk(layout.height, kRowsAtATime, [&](std::int64_t first, std::int64_t end) {
        for (std::int64_t y = first; y < end; ++y) {
            // The bitmap is filled top-down either way: with 400 rows stored bottom-up, picture
            // row 0 comes from file row 399.
            const std::int64_t fileRow = layout.bottomUp ? layout.height - 1 - y : y;
            decodeRow(bytes + layout.offset + fileRow * layout.stride, layout.width, layout.format, bitmap.row(static_cast<int>(y)));
        }
    });
    return bitmap;
}

// The channels decodeRow gives one pixel, without a row around it: the finder
// reads many single pixels.
Colour decodeRawLayoutPixel(const std::uint8_t* pixel, RawFormat format) {
    const std::uint8_t* in = pixel;
    // The same field split as put565, giving a Colour; the two must agree, or the finder would
    // judge other colours than the decoder shows.
    const auto of565 = [](int word, bool redHigh) {
        const int high = expand5((word >> 11) & 31), mid = expand6((word >> 5) & 63), low = expand5(word & 31);
        return redHigh ? rgb(high, mid, low) : rgb(low, mid, high);
    };
    switch (format) {
    case RawFormat::Gray8: return rgb(in[0], in[0], in[0]);
    case RawFormat::Gray16le: return rgb(in[1], in[1], in[1]);
    case RawFormat::Gray16be: return rgb(in[0], in[0], in[0]);
    case RawFormat::Rgb565beBgr: return of565((in[0] << 8) | in[1], false);
    case RawFormat::Rgb565le: return of565(in[0] | (in[1] << 8), true);
    case RawFormat::Rgb565be: return of565((in[0] << 8) | in[1], true);
    case RawFormat::Rgb555le: {
        const int w = in[0] | (in[1] << 8);
        return rgb(expand5((w >> 10) & 31), expand5((w >> 5) & 31), expand5(w & 31));
    }
    case RawFormat::Rgb24:
    case RawFormat::Rgba32:
    case RawFormat::Rgbx32: return rgb(in[0], in[1], in[2]);
    case RawFormat::Bgr24:
    case RawFormat::Bgra32:
    case RawFormat::Bgrx32: return rgb(in[2], in[1], in[0]);
    case RawFormat::Argb32:
    case RawFormat::Xrgb32: return rgb(in[1], in[2], in[3]);
    case RawFormat::Xbgr32: return rgb(in[3], in[2], in[1]);
    }
    std::uint8_t out[3];
    decodeRow(pixel, 1, format, out);
    return rgb(out[2], out[1], out[0]);
}

std::vector<std::uint8_t> encodeRawLayout(const Bitmap& bitmap, RawFormat format, std::int64_t offset, std::int64_t stride) {
    const std::int64_t bpp = rawBytesPerPixel(format);
    const std::int64_t width = bitmap.width(), height = bitmap.height();
    // The stride must hold a full row, and limiting it by the height keeps height * stride at 2
    // GiB or less.
    if (offset < 0 || stride < width * bpp || bitmap.empty() || stride > (std::int64_t{1} << 31) / std::max<std::int64_t>(height, 1))
        throw Error("A raw layout of stride " + std::to_string(stride) + " cannot hold a " + std::to_string(width) + "x" +
                    std::to_string(height) + " picture");
    // The zero fill is what the bytes before the offset and the padding after each row keep.
    // Unlike rawLayoutBytesNeeded, this counts the last row's padding too.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(offset + height * stride), 0);
    // Each picture row fills its own bytes; the threads take runs of rows.
    forEachChunk(height, kRowsAtATime, [&](std::int64_t first, std::int64_t end) {
        // Made inside the chunk so that each thread has its own row of colours.
        std::vector<Colour> row(static_cast<std::size_t>(width));
        for (auto y = static_cast<int>(first); y < end; ++y) {
            bitmap.readRow(y, row.data());
            std::uint8_t* p = out.data() + offset + y * stride;
            for (const Colour c : row) {
                const int r = red(c), g = green(c), b = blue(c);
                // The mean rounded to nearest: 10, 11, 11 gives 33 / 3 = 11, where plain division
                // of the sum would give 10.
                const int gray = (r + g + b + 1) / 3;
                // The low bits are dropped, not rounded. Red 200, green 100, blue 50 become 25, 25
                // and 6, the word 0xCB26, which rgb565le stores as 0x26 0xCB.
                const int w565 = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
                const int w565bgr = ((b >> 3) << 11) | ((g >> 2) << 5) | (r >> 3);
                const int w555 = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
                const auto byte = [](int v) { return static_cast<std::uint8_t>(v & 0xFF); };
                switch (format) {
                case RawFormat::Gray8: p[0] = byte(gray); break;
                case RawFormat::Gray16le:
                // The same byte twice makes the value gray * 257, so 255 becomes 0xFFFF, and both
                // byte orders come out alike.
                case RawFormat::Gray16be: p[0] = p[1] = byte(gray); break;
                case RawFormat::Rgb565beBgr: p[0] = byte(w565bgr >> 8), p[1] = byte(w565bgr); break;
                case RawFormat::Rgb565le: p[0] = byte(w565), p[1] = byte(w565 >> 8); break;
                case RawFormat::Rgb565be: p[0] = byte(w565 >> 8), p[1] = byte(w565); break;
                case RawFormat::Rgb555le: p[0] = byte(w555), p[1] = byte(w555 >> 8); break;
                case RawFormat::Rgb24: p[0] = byte(r), p[1] = byte(g), p[2] = byte(b); break;
                case RawFormat::Bgr24: p[0] = byte(b), p[1] = byte(g), p[2] = byte(r); break;
                // Formats with alpha are written opaque with 255, while those with a spare byte
                // get 0 there.
                case RawFormat::Rgba32: p[0] = byte(r), p[1] = byte(g), p[2] = byte(b), p[3] = 255; break;
                case RawFormat::Bgra32: p[0] = byte(b), p[1] = byte(g), p[2] = byte(r), p[3] = 255; break;
                case RawFormat::Argb32: p[0] = 255, p[1] = byte(r), p[2] = byte(g), p[3] = byte(b); break;
                case RawFormat::Bgrx32: p[0] = byte(b), p[1] = byte(g), p[2] = byte(r), p[3] = 0; break;
                case RawFormat::Rgbx32: p[0] = byte(r), p[1] = byte(g), p[2] = byte(b), p[3] = 0; break;
                case RawFormat::Xrgb32: p[0] = 0, p[1] = byte(r), p[2] = byte(g), p[3] = byte(b); break;
                case RawFormat::Xbgr32: p[0] = 0, p[1] = byte(b), p[2] = byte(g), p[3] = byte(r); break;
                }
                p += bpp;
            }
        }
    });
    return out;
}

// The result is shared: the file object lives until its last holder lets go. The third argument is
// the complete message for a file above the limit, with the path in front.
std::shared_ptr<const MappedFile> readRawLayoutFile(const std::string& path) {
    return std::make_shared<const MappedFile>(
        path, kMaxRawLayoutFileBytes,
        path + ": the file is larger than " + std::to_string(kMaxRawLayoutFileBytes) + " bytes, the most a raw layout is read from");
}

} // namespace quorvel
