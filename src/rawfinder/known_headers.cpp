/*
 * Turns the header of a picture file into a raw layout: pixel format, width, rows, offset, stride
 * and row order. Each reader gets the same view of the bytes, refuses what does not match its own
 * format, picks a pixel format, and hands its numbers to one shared check that the pixels lie in
 * the file. The entry point runs the readers in turn and takes the first layout, so the reader
 * without a signature to go by comes last. No state is kept between calls.
 */
#include "rawfinder/known_headers.h"

#include <cstring>
#include <string_view>

namespace quorvel {

namespace {

// Reads whole numbers from the file, little- or big-endian; nothing past its end.
struct FieldReader {
    const std::uint8_t* a;
    std::size_t length;

    // Subtracts instead of adding at + n, which could wrap round; the first test keeps length - at
    // from going below zero. With length 30, has(14, 16) holds and has(15, 16) does not.
    bool has(std::size_t at, std::size_t n) const { return at <= length && n <= length - at; }
    // Neither this nor be() checks the range, so callers must have covered it with has() first. At
    // most 4 bytes fit the result. The bytes 36 01 read as 0x0136 here and as 0x3601 in be().
    std::uint32_t le(std::size_t at, int bytes) const {
        std::uint32_t v = 0;
        for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | a[at + static_cast<std::size_t>(k)];
        return v;
    }
    std::uint32_t be(std::size_t at, int bytes) const {
        std::uint32_t v = 0;
        for (int k = 0; k < bytes; ++k) v = (v << 8) | a[at + static_cast<std::size_t>(k)];
        return v;
    }
};

// The layout when it lies inside the file, whole.
std::optional<KnownHeaderLayout> inside(const RawLayout& layout, std::size_t length, std::string reason) {
    if (!rawLayoutProblem(layout, length).empty()) return std::nullopt;
    return KnownHeaderLayout{layout, std::move(reason)};
}

// The 32-bit format whose bytes, read as a little-endian word, hold red,
// green and blue under these masks, with alpha or a spare byte in the rest.
std::optional<RawFormat> format32OfMasks(std::uint32_t red, std::uint32_t green, std::uint32_t blue, bool alpha) {
    // The lowest mask belongs to the first byte in the file: red in 0xFF0000 is the third byte, so
    // the order is blue, green, red, then alpha or spare.
    if (red == 0xFF0000 && green == 0xFF00 && blue == 0xFF) return alpha ? RawFormat::Bgra32 : RawFormat::Bgrx32;
    if (red == 0xFF && green == 0xFF00 && blue == 0xFF0000) return alpha ? RawFormat::Rgba32 : RawFormat::Rgbx32;
    if (red == 0xFF00 && green == 0xFF0000 && blue == 0xFF000000) return alpha ? RawFormat::Argb32 : RawFormat::Xrgb32;
    if (red == 0xFF000000 && green == 0xFF0000 && blue == 0xFF00 && !alpha) return RawFormat::Xbgr32;
    return std::nullopt;
}

// The two differ in green: six bits (0x7E0) push red up to 0xF800, five bits (0x3E0) leave it at
// 0x7C00. Other masks give nullopt.
std::optional<RawFormat> format16OfMasks(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    if (red == 0xF800 && green == 0x7E0 && blue == 0x1F) return RawFormat::Rgb565le;
    if (red == 0x7C00 && green == 0x3E0 && blue == 0x1F) return RawFormat::Rgb555le;
    return std::nullopt;
}

std::optional<KnownHeaderLayout> bmpLayout(const FieldReader& f) {
    // 26 bytes are the 14-byte file header plus the shortest info header, 12 bytes, so the fixed
    // reads of that variant need no further check.
    if (!f.has(0, 26) || f.a[0] != 'B' || f.a[1] != 'M') return std::nullopt;
    const std::uint32_t offset = f.le(10, 4), infoSize = f.le(14, 4);
    std::int64_t width = 0, height = 0;
    std::uint32_t bits = 0, compression = 0;
    // The info header's size tells its variant. The 12-byte one has 16-bit sizes and no
    // compression field, so compression stays 0.
    if (infoSize == 12) {
        width = f.le(18, 2), height = static_cast<std::int16_t>(f.le(20, 2)), bits = f.le(24, 2);
    } else if (infoSize >= 16 && infoSize <= 124 && f.has(14, infoSize)) {
        width = static_cast<std::int32_t>(f.le(18, 4)), height = static_cast<std::int32_t>(f.le(22, 4));
        // The bit count ends at byte 30, which is why 16 bytes of info header are the least
        // accepted; compression ends at byte 34 and is read only from 20 bytes up.
        bits = f.le(28, 2), compression = infoSize >= 20 ? f.le(30, 4) : 0;
    } else {
        return std::nullopt;
    }
    if (width < 1 || height == 0 || offset < 14 + infoSize) return std::nullopt;
    // Bit fields follow a 40-byte header and lie inside the longer ones, at
    // the same place either way.
    constexpr std::size_t masksAt = 54;
    // Three masks fill bytes 54 to 65: either the info header is long enough to hold them, or the
    // pixels start late enough to leave room. Asking for 16 bytes also covers the fourth mask,
    // read on the next line.
    const bool masksKnown = f.has(masksAt, 16) && (infoSize >= 52 || offset >= masksAt + 12);
    // Alpha counts only where a fourth mask exists, in a header of 56 bytes or more or with
    // compression 6, and only when that mask is not zero.
    const bool alphaMask = masksKnown && (infoSize >= 56 || compression == 6) && f.le(masksAt + 12, 4) != 0;
    std::optional<RawFormat> format;
    std::string what;
    if (bits == 8 && compression == 0) format = RawFormat::Gray8, what = ", 8-bit colour indices";
    else if (bits == 24 && compression == 0) format = RawFormat::Bgr24;
    else if (bits == 16 && compression == 0) format = RawFormat::Rgb555le;
    else if (bits == 32 && compression == 0) format = RawFormat::Bgrx32;
    else if ((compression == 3 || compression == 6) && masksKnown && bits == 16)
        format = format16OfMasks(f.le(masksAt, 4), f.le(masksAt + 4, 4), f.le(masksAt + 8, 4));
    else if ((compression == 3 || compression == 6) && masksKnown && bits == 32)
        format = format32OfMasks(f.le(masksAt, 4), f.le(masksAt + 4, 4), f.le(masksAt + 8, 4), alphaMask);
    if (!format) return std::nullopt;
    const bool bottomUp = height > 0;
    // A negative height means rows stored top-down. The value is 64 bits wide by now, so even the
    // lowest 32-bit height can be negated.
    const std::int64_t rows = bottomUp ? height : -height;
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) /
    // 32 = 4 words, 16 bytes.
    const std::int64_t stride = (width * bits + 31) / 32 * 4;
    return inside(RawLayout{*format, width, rows, offset, stride, bottomUp}, f.length,
                  std::string("BMP header") + (bottomUp ? ", rows bottom-up" : "") + what);
}

// TGA has no signature: a file is taken for one when its header is a plain
// uncompressed one and its pixels end where the file does, or where its footer begins.
std::optional<KnownHeaderLayout> tgaLayout(const FieldReader& f) {
    if (!f.has(0, 18)) return std::nullopt;
    const std::uint32_t idLength = f.a[0], mapType = f.a[1], type = f.a[2], mapLength = f.le(5, 2), mapBits = f.a[7];
    const std::int64_t width = f.le(12, 2), height = f.le(14, 2);
    const std::uint32_t bits = f.a[16], descriptor = f.a[17];
    // Strict tests make up for the missing signature. 0xD0 covers the right-to-left and
    // interleaving bits, which the raw layout built here cannot express.
    if (mapType > 1 || (mapType == 0 && (mapLength != 0 || mapBits != 0)) || width < 1 || height < 1 || (descriptor & 0xD0) != 0)
        return std::nullopt;
    std::optional<RawFormat> format;
    if (type == 3 && bits == 8 && mapType == 0) format = RawFormat::Gray8;
    else if (type == 1 && bits == 8 && mapType == 1) format = RawFormat::Gray8;
    else if (type == 2 && mapType == 0 && bits == 24) format = RawFormat::Bgr24;
    else if (type == 2 && mapType == 0 && bits == 16) format = RawFormat::Rgb555le;
    else if (type == 2 && mapType == 0 && bits == 32) format = (descriptor & 15) ? RawFormat::Bgra32 : RawFormat::Bgrx32;
    if (!format) return std::nullopt;
    // Pixels follow the header, the id text and the colour map, whose entries take whole bytes:
    // 256 entries of 24 bits and no id give 18 + 768 = 786, and a 15-bit entry counts as 2 bytes.
    const std::int64_t offset = 18 + idLength + (mapType ? mapLength * ((mapBits + 7) / 8) : 0);
    const std::int64_t end = offset + width * height * (bits / 8);
    // The length is spelled out because the signature includes its closing zero byte, where a view
    // made from the literal alone would stop.
    constexpr std::string_view kFooter{"TRUEVISION-XFILE.\0", 18};
    const bool footer = f.length >= 26 && std::memcmp(f.a + f.length - 18, kFooter.data(), kFooter.size()) == 0;
    const auto length = static_cast<std::int64_t>(f.length);
    // Without a footer the pixels must end exactly at the end of the file. With one they may end
    // earlier, as other data can stand between them and the 26-byte footer.
    if (!(end == length || (footer && end <= length - 26))) return std::nullopt;
    const bool bottomUp = (descriptor & 0x20) == 0;
    return inside(RawLayout{*format, width, height, offset, width * (bits / 8), bottomUp}, f.length,
                  std::string(footer ? "TGA header and footer" : "TGA header") + (bottomUp ? ", rows bottom-up" : "") +
                      (type == 1 ? ", 8-bit colour indices" : ""));
}

// The whole number at `at` in a netpbm header, past white space and comments.
std::optional<std::int64_t> netpbmNumber(const FieldReader& f, std::size_t& at) {
    // A comment is skipped up to its newline, which the next turn then takes as white space, so
    // several comments in a row are passed too.
    while (at < f.length && (f.a[at] == ' ' || f.a[at] == '\t' || f.a[at] == '\n' || f.a[at] == '\r' || f.a[at] == '#')) {
        if (f.a[at] == '#')
            while (at < f.length && f.a[at] != '\n') ++at;
        else
            ++at;
    }
    // At most nine digits are taken, which keeps the value far from overflow. `at` is left on the
    // first byte after them.
    std::int64_t v = 0;
    const std::size_t start = at;
    while (at < f.length && f.a[at] >= '0' && f.a[at] <= '9' && at - start < 9) v = v * 10 + (f.a[at++] - '0');
    if (at == start) return std::nullopt;
    return v;
}

std::optional<KnownHeaderLayout> pnmLayout(const FieldReader& f) {
    if (!f.has(0, 3) || f.a[0] != 'P' || (f.a[1] != '5' && f.a[1] != '6')) return std::nullopt;
    std::size_t at = 2;
    // The three calls run left to right and share `at`, so their order is the header's order. For
    // "P6\n4 2\n255\n" `at` ends on the newline at 10, and the pixels start at 11.
    const auto width = netpbmNumber(f, at), height = netpbmNumber(f, at), maxval = netpbmNumber(f, at);
    if (!width || !height || !maxval || *maxval < 1 || *maxval > 65535 || at >= f.length) return std::nullopt;
    const bool gray = f.a[1] == '5';
    if (!gray && *maxval > 255) return std::nullopt; // 48-bit colour has no raw layout
    // Samples above 255 take two bytes in netpbm files, high byte first.
    const RawFormat format = gray ? (*maxval > 255 ? RawFormat::Gray16be : RawFormat::Gray8) : RawFormat::Rgb24;
    const auto offset = static_cast<std::int64_t>(at + 1); // one white space ends the header
    return inside(RawLayout{format, *width, *height, offset, *width * rawBytesPerPixel(format)}, f.length,
                  gray ? "PGM header" : "PPM header");
}

std::optional<KnownHeaderLayout> pamLayout(const FieldReader& f) {
    if (!f.has(0, 3) || f.a[0] != 'P' || f.a[1] != '7' || f.a[2] != '\n') return std::nullopt;
    // Zero stands for a key not seen: without WIDTH, DEPTH or MAXVAL the file is refused below.
    std::int64_t width = 0, height = 0, depth = 0, maxval = 0;
    std::size_t at = 3;
    while (at < f.length && at < 4096) {
        std::size_t end = at;
        while (end < f.length && f.a[end] != '\n') ++end;
        const std::string_view line(reinterpret_cast<const char*>(f.a + at), end - at);
        // Keys may come in any order, and a repeated one replaces the earlier value. The number is
        // read from the file itself, starting just behind the key.
        const auto number = [&](std::string_view key, std::int64_t& into) {
            if (line.substr(0, key.size()) != key) return;
            std::size_t p = at + key.size();
            if (const auto v = netpbmNumber(f, p)) into = *v;
        };
        number("WIDTH", width), number("HEIGHT", height), number("DEPTH", depth), number("MAXVAL", maxval);
        // Steps over the newline before the ENDHDR test, so that `at` is already the pixel offset
        // when the loop breaks. A last line without a newline puts it at length + 1, which the
        // check below refuses.
        at = end + 1;
        if (line == "ENDHDR") break;
    }
    if (at > f.length || maxval < 1 || maxval > 65535) return std::nullopt;
    std::optional<RawFormat> format;
    // The number of channels alone picks the format; a tuple type line is not looked at.
    if (depth == 1) format = maxval > 255 ? RawFormat::Gray16be : RawFormat::Gray8;
    else if (depth == 3 && maxval <= 255) format = RawFormat::Rgb24;
    else if (depth == 4 && maxval <= 255) format = RawFormat::Rgba32;
    if (!format || width < 1) return std::nullopt;
    return inside(RawLayout{*format, width, height, static_cast<std::int64_t>(at), width * rawBytesPerPixel(*format)}, f.length,
                  "PAM header");
}

// X11's window dump, whose header is in the writer's byte order (xwd writes
// it big-endian, Xvfb's framebuffer file in its own).
std::optional<KnownHeaderLayout> xwdLayout(const FieldReader& f) {
    if (!f.has(0, 100)) return std::nullopt;
    // The second word is the file version, 7, and serves to find the header's byte order. It
    // cannot be 7 both ways, so equal flags mean it is 7 in neither.
    const bool big = f.be(4, 4) == 7, little = f.le(4, 4) == 7;
    if (big == little) return std::nullopt;
    // k counts 4-byte words: field(4) is bytes 16 to 19. The 100 bytes checked above hold words 0
    // to 24.
    const auto field = [&](std::size_t k) { return big ? f.be(4 * k, 4) : f.le(4 * k, 4); };
    const std::uint32_t headerSize = field(0), pixmapFormat = field(2), depth = field(3);
    const std::int64_t width = field(4), height = field(5);
    const std::uint32_t byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12), redMask = field(14);
    const std::uint32_t colours = field(19);
    if (headerSize < 100 || headerSize > 4096 || pixmapFormat != 2 || byteOrder > 1 || colours > 65536) return std::nullopt;
    // The pixels' byte order is a field of its own, independent of the order the header was
    // written in.
    const bool msbFirst = byteOrder == 1;
    std::optional<RawFormat> format;
    // Red under 0xFF0000 is the third byte when the low byte comes first (Bgrx32) and the second
    // when the high byte does (Xrgb32).
    if (bitsPerPixel == 32 && redMask == 0xFF0000) format = msbFirst ? RawFormat::Xrgb32 : RawFormat::Bgrx32;
    else if (bitsPerPixel == 32 && redMask == 0xFF) format = msbFirst ? RawFormat::Xbgr32 : RawFormat::Rgbx32;
    else if (bitsPerPixel == 24 && redMask == 0xFF0000) format = msbFirst ? RawFormat::Rgb24 : RawFormat::Bgr24;
    else if (bitsPerPixel == 24 && redMask == 0xFF) format = msbFirst ? RawFormat::Bgr24 : RawFormat::Rgb24;
    else if (bitsPerPixel == 16 && redMask == 0xF800) format = msbFirst ? RawFormat::Rgb565be : RawFormat::Rgb565le;
    else if (bitsPerPixel == 16 && redMask == 0x7C00 && !msbFirst) format = RawFormat::Rgb555le;
    else if (bitsPerPixel == 8) format = RawFormat::Gray8;
    if (!format) return std::nullopt;
    // Each colour entry takes 12 bytes between header and pixels: a 104-byte header with 256
    // colours gives 104 + 3072 = 3176. The stride is the file's own bytes per line, so row padding
    // is kept.
    const std::int64_t offset = std::int64_t{headerSize} + 12 * std::int64_t{colours};
    return inside(RawLayout{*format, width, height, offset, bytesPerLine}, f.length,
                  "XWD header, depth " + std::to_string(depth) + (bitsPerPixel == 8 ? ", colour indices" : ""));
}

} // namespace

std::optional<KnownHeaderLayout> knownHeaderLayout(const std::uint8_t* bytes, std::size_t length) {
    const FieldReader f{bytes, length};
    // TGA must stay last: it is told by its length or footer, and the others test marks at the
    // start. A reader's refusal is not final, as the next one still gets the file. Each begins
    // with a has() check, so an empty input is never read.
    for (const auto reader : {bmpLayout, pnmLayout, pamLayout, xwdLayout, tgaLayout})
        if (auto found = reader(f)) return found;
    return std::nullopt;
}

} // namespace quorvel
