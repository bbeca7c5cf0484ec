#include "files/jpeg.h"

#include "common/error.h"

#include <csetjmp>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace quorvel {

const int kJpegTooBigCode = JERR_IMAGE_TOO_BIG;
static_assert(kMaxJpegSide == JPEG_MAX_DIMENSION);

namespace {

// libjpeg reports errors by calling error_exit, which must not return. Ours
// jumps back to the stage function that called into libjpeg; those functions
// hold no C++ object with a destructor, so nothing is skipped.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    int failureCode;
    // libjpeg's text for the failure, or our own for a refusal of ours.
    char failureText[JMSG_LENGTH_MAX];
    // Warnings that part of the picture was made up, and the first one's text.
    int damageWarnings;
    char firstDamageText[JMSG_LENGTH_MAX];
};

struct ScanWork {
    int lastScan;
    std::uint64_t blocksDecoded; // blocks of every scan begun so far
    std::uint64_t allowedBlocks;
};

struct Session {
    jpeg_decompress_struct info;
    ErrorManager errors;
    jpeg_progress_mgr progress;
    ScanWork work;
};

extern "C" void onErrorExit(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    errors->failureCode = info->err->msg_code;
    if (errors->failureText[0] == '\0') info->err->format_message(info, errors->failureText);
    std::longjmp(errors->jump, 1);
}

// Fails with libjpeg's message number `code` and our own text for it, made
// with printf's `format`: no C++ object may be alive where error_exit jumps from.
[[noreturn]] __attribute__((format(printf, 3, 4))) void refuse(j_common_ptr info, int code, const char* format, ...) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    std::va_list values;
    va_start(values, format);
    std::vsnprintf(errors->failureText, sizeof errors->failureText, format, values);
    va_end(values);
    info->err->msg_code = code;
    info->err->error_exit(info);
    std::abort(); // error_exit never returns
}

bool isDamageWarning(int code) {
    switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_NOT_SEQUENTIAL: return true;
    default: return false;
    }
}

extern "C" void onEmitMessage(j_common_ptr info, int level) {
    // Warnings do not stop decoding: libjpeg fills what it could not decode.
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    if (level >= 0 || !isDamageWarning(info->err->msg_code)) return;
    if (errors->damageWarnings++ == 0) info->err->format_message(info, errors->firstDamageText);
}

extern "C" void onOutputMessage(j_common_ptr) {}

// Called before each step of reading the scans; a new scan has its blocks
// counted before any of its data is decoded.
extern "C" void onProgress(j_common_ptr info) {
    auto* d = reinterpret_cast<j_decompress_ptr>(info);
    if (d->input_scan_number > kMaxJpegScans)
        refuse(info, JERR_BAD_PROGRESSION, "the file has more than %d scans", kMaxJpegScans);
    auto* session = reinterpret_cast<Session*>(d);
    ScanWork& work = session->work;
    if (d->input_scan_number == work.lastScan || d->comps_in_scan == 0) return;
    work.lastScan = d->input_scan_number;
    work.blocksDecoded += std::uint64_t{d->MCUs_per_row} * d->MCU_rows_in_scan * static_cast<std::uint64_t>(d->blocks_in_MCU);
    if (work.blocksDecoded > work.allowedBlocks)
        refuse(info, JERR_BAD_PROGRESSION, "its scans would decode more blocks than a file of its length can code");
}

void prepare(Session& s) {
    s.info.err = jpeg_std_error(&s.errors.base);
    s.errors.base.error_exit = onErrorExit;
    s.errors.base.emit_message = onEmitMessage;
    s.errors.base.output_message = onOutputMessage;
    s.errors.failureCode = 0;
    s.errors.failureText[0] = '\0';
    s.errors.damageWarnings = 0;
    s.errors.firstDamageText[0] = '\0';
    s.progress.progress_monitor = onProgress;
    s.work = ScanWork{0, 0, 0};
}

// The 8 x 8 blocks of every component, as the header's sampling factors give them.
std::uint64_t allBlocks(const jpeg_decompress_struct& info) {
    std::uint64_t blocks = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        const auto across = (std::uint64_t{info.image_width} * component.h_samp_factor + 8u * info.max_h_samp_factor - 1) /
                            (8u * info.max_h_samp_factor);
        const auto down = (std::uint64_t{info.image_height} * component.v_samp_factor + 8u * info.max_v_samp_factor - 1) /
                          (8u * info.max_v_samp_factor);
        blocks += across * down;
    }
    return blocks;
}

// What startStage returns for a header whose picture is past the size limit.
constexpr int kPictureTooLarge = -1;

// Reads the header and starts decompression; 0, libjpeg's message number or
// kPictureTooLarge.
int startStage(Session& s, const std::uint8_t* data, unsigned long size) {
    if (setjmp(s.errors.jump)) return s.errors.failureCode;
    jpeg_create_decompress(&s.info);
    s.info.progress = &s.progress;
    s.info.mem->max_memory_to_use = 2000L * 1000L * 1000L;
    jpeg_mem_src(&s.info, data, size);
    jpeg_read_header(&s.info, TRUE);
    const std::uint64_t pixels = static_cast<std::uint64_t>(s.info.image_width) * s.info.image_height;
    if (!pictureSizeAllowed(s.info.image_width, s.info.image_height)) return kPictureTooLarge;
    const std::uint64_t densest = s.info.arith_code ? kMaxArithmeticJpegPixelsPerByte : kMaxJpegPixelsPerByte;
    if (pixels > static_cast<std::uint64_t>(size) * densest)
        refuse(reinterpret_cast<j_common_ptr>(&s.info), JERR_IMAGE_TOO_BIG, "a file of %lu bytes cannot code %u x %u pixels",
               size, static_cast<unsigned>(s.info.image_width), static_cast<unsigned>(s.info.image_height));
    s.work.allowedBlocks = static_cast<std::uint64_t>(size) * kMaxJpegScanBlocksPerByte +
                           kFreeJpegScanPasses * allBlocks(s.info);
    s.info.scale_num = 1;
    s.info.scale_denom = 1;
    s.info.dct_method = JDCT_FLOAT;
    s.info.do_block_smoothing = TRUE;
    s.info.do_fancy_upsampling = TRUE;
    s.info.buffered_image = FALSE;
    if (s.info.num_components == 1) {
        s.info.out_color_space = JCS_GRAYSCALE;
        s.info.quantize_colors = TRUE;
        s.info.desired_number_of_colors = 236;
        s.info.two_pass_quantize = FALSE;
        s.info.dither_mode = JDITHER_FS;
    } else {
        s.info.out_color_space = JCS_EXT_BGR; // the byte order of a 24-bit row
    }
    jpeg_start_decompress(&s.info);
    return 0;
}

// Decodes every row into `rows`; 0 or libjpeg's message number.
int readStage(Session& s, JSAMPROW* rows) {
    if (setjmp(s.errors.jump)) return s.errors.failureCode;
    while (s.info.output_scanline < s.info.output_height) {
        jpeg_read_scanlines(&s.info, rows + s.info.output_scanline, s.info.output_height - s.info.output_scanline);
    }
    jpeg_finish_decompress(&s.info);
    return 0;
}

[[noreturn]] void fail(int code, const char* reason = "") { throw Error("JPEG error #" + std::to_string(code), reason); }

struct SessionGuard {
    Session& s;
    ~SessionGuard() { jpeg_destroy_decompress(&s.info); }
};

struct CompressSession {
    jpeg_compress_struct info;
    ErrorManager errors;
    unsigned char* buffer;
    unsigned long size;
};

int compressStage(CompressSession& s, int width, int height, JSAMPROW* rows, J_COLOR_SPACE rowOrder) {
    if (setjmp(s.errors.jump)) return s.errors.failureCode;
    jpeg_create_compress(&s.info);
    jpeg_mem_dest(&s.info, &s.buffer, &s.size);
    s.info.image_width = static_cast<JDIMENSION>(width);
    s.info.image_height = static_cast<JDIMENSION>(height);
    s.info.input_components = 3;
    s.info.in_color_space = rowOrder;
    jpeg_set_defaults(&s.info);
    jpeg_set_quality(&s.info, kJpegSaveQuality, TRUE);
    s.info.dct_method = JDCT_FLOAT;
    jpeg_start_compress(&s.info, TRUE);
    while (s.info.next_scanline < s.info.image_height) jpeg_write_scanlines(&s.info, rows + s.info.next_scanline, 1);
    jpeg_finish_compress(&s.info);
    return 0;
}

struct CompressGuard {
    CompressSession& s;
    ~CompressGuard() {
        jpeg_destroy_compress(&s.info);
        std::free(s.buffer);
    }
};

} // namespace

namespace {

std::vector<std::uint8_t> compress(const Bitmap& bitmap, std::vector<JSAMPROW>& rows, J_COLOR_SPACE rowOrder) {
    CompressSession s{};
    s.info.err = jpeg_std_error(&s.errors.base);
    s.errors.base.error_exit = onErrorExit;
    s.errors.base.emit_message = onEmitMessage;
    s.errors.base.output_message = onOutputMessage;
    s.errors.failureText[0] = '\0';
    CompressGuard guard{s};
    if (const int code = compressStage(s, bitmap.width(), bitmap.height(), rows.data(), rowOrder))
        fail(code, s.errors.failureText);
    return std::vector<std::uint8_t>(s.buffer, s.buffer + s.size);
}

void requireJpegSides(const Bitmap& bitmap) {
    if (bitmap.width() > kMaxJpegSide || bitmap.height() > kMaxJpegSide)
        throw Error("The picture is " + std::to_string(bitmap.width()) + " x " + std::to_string(bitmap.height()) +
                    " pixels; a JPEG file holds at most " + std::to_string(kMaxJpegSide) + " pixels a side");
}

} // namespace

std::vector<std::uint8_t> encodeJpegThroughRgb(const Bitmap& bitmap) {
    if (bitmap.empty()) return {};
    requireJpegSides(bitmap);
    // Rows of R, G, B, the order libjpeg's RGB input takes.
    const auto width = static_cast<std::size_t>(bitmap.width());
    std::vector<JSAMPLE> pixels(width * 3 * static_cast<std::size_t>(bitmap.height()));
    std::vector<JSAMPROW> rows(static_cast<std::size_t>(bitmap.height()));
    for (int y = 0; y < bitmap.height(); ++y) {
        JSAMPLE* row = pixels.data() + static_cast<std::size_t>(y) * width * 3;
        rows[static_cast<std::size_t>(y)] = row;
        for (int x = 0; x < bitmap.width(); ++x) {
            const Colour c = bitmap.pixel(x, y);
            row[3 * x] = static_cast<JSAMPLE>(red(c));
            row[3 * x + 1] = static_cast<JSAMPLE>(green(c));
            row[3 * x + 2] = static_cast<JSAMPLE>(blue(c));
        }
    }
    return compress(bitmap, rows, JCS_RGB);
}

std::vector<std::uint8_t> encodeJpeg(const Bitmap& bitmap) {
    if (bitmap.format() != PixelFormat::Rgb24) return encodeJpegThroughRgb(bitmap);
    if (bitmap.empty()) return {};
    requireJpegSides(bitmap);
    // A 24-bit bitmap's rows are blue, green, red already: libjpeg-turbo reads
    // them as they are, with the same conversion to YCbCr as from RGB.
    std::vector<JSAMPROW> rows(static_cast<std::size_t>(bitmap.height()));
    for (int y = 0; y < bitmap.height(); ++y) rows[static_cast<std::size_t>(y)] = const_cast<JSAMPLE*>(bitmap.row(y));
    return compress(bitmap, rows, JCS_EXT_BGR);
}

DecodedJpeg decodeJpeg(std::span<const std::uint8_t> bytes) {
    Session s{};
    prepare(s);
    SessionGuard guard{s};
    const int started = startStage(s, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (started == kPictureTooLarge) requirePictureSize("The picture", s.info.image_width, s.info.image_height);
    if (started) fail(started, s.errors.failureText);

    const auto width = static_cast<int>(s.info.output_width);
    const auto height = static_cast<int>(s.info.output_height);
    DecodedJpeg out;
    if (s.info.quantize_colors) {
        std::vector<Colour> table;
        for (int i = 0; i < s.info.actual_number_of_colors; ++i) table.push_back(grayColour(s.info.colormap[0][i]));
        out.bitmap = Bitmap(width, height, PixelFormat::Indexed8, std::move(table));
    } else {
        if (s.info.output_components != 3) fail(JERR_CONVERSION_NOTIMPL, "Unsupported color conversion request");
        out.bitmap = Bitmap(width, height, PixelFormat::Rgb24);
    }
    std::vector<JSAMPROW> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) rows[static_cast<std::size_t>(y)] = out.bitmap.row(y);
    if (const int code = readStage(s, rows.data())) fail(code, s.errors.failureText);
    out.damageWarnings = s.errors.damageWarnings;
    out.firstDamage = s.errors.firstDamageText;
    return out;
}

} // namespace quorvel
