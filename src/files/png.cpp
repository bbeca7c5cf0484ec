/*
 * Turns PNG bytes into a 24-bit Bitmap and a Bitmap into PNG bytes, both in memory, with libpng
 * doing the coding. Decoding checks the signature, reads the header and sets the transformations,
 * refuses a size the file's length cannot back, and only then allocates and reads the pixels.
 * Encoding gathers the rows in one buffer and lets libpng append the file to a vector. Both
 * directions use a PngSession, which libpng hands back to the callbacks as its error and I/O
 * pointer, so it must stay at one address while the png structure lives.
 */
#include "files/png.h"

#include "common/error.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <string>

namespace quorvel {

namespace {

// libpng reports errors by longjmp: every function below that calls it sets
// its jump point first and makes no C++ object after it, so a jump skips no
// destructor. The message waits here until the jump has landed.
struct PngSession {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Borrowed from the caller, who keeps the bytes alive as long as the session; inputAt never
    // passes inputSize.
    const std::uint8_t* input = nullptr;
    std::size_t inputSize = 0, inputAt = 0;
    std::vector<std::uint8_t>* output = nullptr;
    char message[256] = {};
};

// libpng requires that its error handler does not return. The text is copied before the jump
// because libpng may have built it in a stack buffer that the jump abandons; snprintf cuts it to
// 255 characters and a closing zero.
[[noreturn]] void onError(png_structp png, png_const_charp text) {
    auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
    std::snprintf(session->message, sizeof session->message, "%s", text ? text : "libpng error");
    png_longjmp(png, 1);
}

// An empty handler keeps warnings quiet: with a null one libpng would print them to stderr.
void onWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep into, png_size_t size) {
    auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding, so a huge size cannot wrap around. With 100
    // bytes of input and inputAt 90, a request for 16 exceeds the 10 left and ends the read.
    if (size > session->inputSize - session->inputAt) png_error(png, "the file ends before its data");
    std::memcpy(into, session->input + session->inputAt, size);
    session->inputAt += size;
}

void writeBytes(png_structp png, png_bytep bytes, png_size_t size) {
    auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
    try {
        // libpng delivers the file in order and in pieces, so appending is enough. Growing the
        // vector can throw, and an exception must not unwind through libpng's C frames.
        session->output->insert(session->output->end(), bytes, bytes + size);
    } catch (...) {
        png_error(png, "out of memory");
    }
}

// Has nothing to do, yet must be given: in place of a null one, libpng's stdio default would treat
// the session pointer as a FILE*.
void flushBytes(png_structp) {}

struct PngShape {
    png_uint_32 width = 0, height = 0;
    bool alpha = false;
    std::uint64_t inflatedBytes = 0;
};

// The header and the chunks before the pixels, and the transformations that
// give 8-bit blue, green, red (and alpha) samples. False with the message set
// on damage.
bool readShape(PngSession& s, PngShape& shape) {
    // setjmp returns 0 at first and nonzero when onError jumps back. The jump point is good only
    // while this function runs, which is why readPixels and writePixels each set their own.
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_set_user_limits(s.png, static_cast<png_uint_32>(kMaxPictureSide), static_cast<png_uint_32>(kMaxPictureSide));
    png_set_chunk_malloc_max(s.png, kMaxPngChunkBytes);
    png_set_chunk_cache_max(s.png, 1000);
    png_read_info(s.png, s.info);
    shape.width = png_get_image_width(s.png, s.info);
    shape.height = png_get_image_height(s.png, s.info);
    // Must come before the transformations, since it measures rows as the file stores them, each
    // with one filter byte in front. A 100-pixel row of 8-bit RGB counts 301 bytes.
    shape.inflatedBytes = (static_cast<std::uint64_t>(png_get_rowbytes(s.png, s.info)) + 1) * shape.height;
    const png_byte colourType = png_get_color_type(s.png, s.info);
    // tRNS counts as alpha because png_set_expand makes a fourth channel of it. decodedPng sizes
    // its rows by this flag, so a wrong answer would make libpng write past them.
    shape.alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(s.png, s.info, PNG_INFO_tRNS);
    png_set_expand(s.png);
    png_set_scale_16(s.png);
    png_set_gray_to_rgb(s.png);
    png_set_bgr(s.png);
    png_set_interlace_handling(s.png);
    // Brings the info structure up to date with the transformations; they must all be set before
    // this call.
    png_read_update_info(s.png, s.info);
    return true;
}

bool readPixels(PngSession& s, png_bytepp rows) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_read_image(s.png, rows);
    // Reads on to the end chunk, so a file cut off after its pixels still fails; the null info
    // drops what the trailing chunks hold.
    png_read_end(s.png, nullptr);
    return true;
}

bool writePixels(PngSession& s, png_uint_32 width, png_uint_32 height, int colourType, png_bytepp rows) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_set_write_fn(s.png, &s, writeBytes, flushBytes);
    png_set_IHDR(s.png, s.info, width, height, 8, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(s.png, s.info);
    // Set after the header is written and before the rows: the rows come in as blue, green, red,
    // while the file holds red, green, blue.
    png_set_bgr(s.png);
    png_write_image(s.png, rows);
    png_write_end(s.png, nullptr);
    return true;
}

class ReadSession {
public:
    explicit ReadSession(std::span<const std::uint8_t> bytes) {
        s.input = bytes.data();
        s.inputSize = bytes.size();
        s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, onError, onWarning);
        if (s.png) s.info = png_create_info_struct(s.png);
        if (!s.png || !s.info) throw Error(kPngNotValid, "libpng could not start");
        png_set_read_fn(s.png, &s, readBytes);
    }
    ~ReadSession() { png_destroy_read_struct(&s.png, &s.info, nullptr); }
    // A copy would free the same libpng structures twice, and the callbacks would still point into
    // the first session.
    ReadSession(const ReadSession&) = delete;
    ReadSession& operator=(const ReadSession&) = delete;
    PngSession s;
};

} // namespace

namespace {

// The pixels as 24-bit colours; with alpha, each pixel's alpha too: laid over
// white into the colours (levelOver) or kept beside them.
Bitmap decodedPng(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>* keptAlpha) {
    // The length test comes first because png_sig_cmp reads 8 bytes. They are not consumed: libpng
    // reads the signature again from the session's start.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) throw Error(kPngNotValid, "no PNG signature");
    ReadSession session(bytes);
    PngSession& s = session.s;
    PngShape shape;
    if (!readShape(s, shape)) throw Error(kPngNotValid, s.message);
    requirePictureSize("The picture", shape.width, shape.height);
    // The extra 64 KiB leaves room for tiny files: 100 bytes may claim up to 100 * 1032 + 65536 =
    // 168736 inflated bytes. Checked before the bitmap is allocated, so a short file cannot demand
    // a huge one.
    if (shape.inflatedBytes > bytes.size() * kMaxPngInflation + (std::uint64_t{64} << 10))
        throw Error(kPngNotValid, "a file of " + std::to_string(bytes.size()) + " bytes cannot hold " +
                                      std::to_string(shape.width) + " x " + std::to_string(shape.height) + " pixels");

    const int width = static_cast<int>(shape.width), height = static_cast<int>(shape.height);
    Bitmap bitmap = Bitmap::unfilled(width, height, PixelFormat::Rgb24);
    // Without alpha this stays empty and libpng writes straight into the bitmap's rows; with alpha
    // it takes 4 bytes a pixel, since the bitmap has room for only 3.
    std::vector<std::uint8_t> withAlpha(shape.alpha ? static_cast<std::size_t>(width) * 4 * height : 0);
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] =
            shape.alpha ? withAlpha.data() + static_cast<std::size_t>(y) * width * 4 : bitmap.row(y);
    if (!readPixels(s, rows.data())) throw Error(kPngNotValid, s.message);
    if (!shape.alpha) return bitmap;
    // Reached only for a file with alpha, so a caller's empty vector stays empty otherwise and
    // tells the two cases apart.
    if (keptAlpha) keptAlpha->resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = rows[static_cast<std::size_t>(y)];
        std::uint8_t* out = bitmap.row(y);
        std::uint8_t* alphaOut = keptAlpha ? keptAlpha->data() + static_cast<std::size_t>(y) * width : nullptr;
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            if (alphaOut) {
                std::copy_n(in, 3, out);
                alphaOut[x] = in[3];
            } else
                for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(levelOver(in[c], 255, in[3]));
        }
    }
    return bitmap;
}

} // namespace

Bitmap decodePng(std::span<const std::uint8_t> bytes) { return decodedPng(bytes, nullptr); }

PixelsWithAlpha decodePngWithAlpha(std::span<const std::uint8_t> bytes) {
    PixelsWithAlpha pixels;
    pixels.colours = decodedPng(bytes, &pixels.alpha);
    return pixels;
}

// An empty alpha span selects plain RGB in the overload below.
std::vector<std::uint8_t> encodePng(const Bitmap& bitmap) { return encodePng(bitmap, {}); }

std::vector<std::uint8_t> encodePng(const Bitmap& bitmap, std::span<const std::uint8_t> alpha) {
    if (bitmap.empty()) return {};
    const int width = bitmap.width(), height = bitmap.height();
    const bool withAlpha = !alpha.empty();
    if (withAlpha && alpha.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        throw Error("Cannot make the PNG file", "the alpha plane is not the picture's size");
    const std::size_t channels = withAlpha ? 4 : 3;
    // Rows are packed without padding: in a 3-pixel-wide picture with alpha, row 1 starts at byte
    // 1 * 3 * 4 = 12.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * channels * height);
    std::vector<Colour> colours(static_cast<std::size_t>(width));
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = pixels.data() + static_cast<std::size_t>(y) * width * channels;
        rows[static_cast<std::size_t>(y)] = out;
        bitmap.readRow(y, colours.data());
        for (int x = 0; x < width; ++x) {
            const Colour c = colours[static_cast<std::size_t>(x)];
            *out++ = static_cast<std::uint8_t>(blue(c));
            *out++ = static_cast<std::uint8_t>(green(c));
            *out++ = static_cast<std::uint8_t>(red(c));
            if (withAlpha) *out++ = alpha[static_cast<std::size_t>(y) * width + x];
        }
    }
    std::vector<std::uint8_t> file;
    PngSession s;
    s.output = &file;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s, onError, onWarning);
    if (s.png) s.info = png_create_info_struct(s.png);
    const bool written = s.png && s.info &&
                         writePixels(s, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                                     withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, rows.data());
    // Runs on success and failure alike, before the throw, as no destructor frees these structures
    // here. The message outlives them because it lies in the session.
    png_destroy_write_struct(&s.png, &s.info);
    if (!written) throw Error("Cannot make the PNG file", s.message);
    return file;
}

} // namespace quorvel
