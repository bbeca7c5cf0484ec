#include "files/jpeg.h"

#include "common/error.h"

#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace quorvel {

const int kJpegTooBigCode = JERR_IMAGE_TOO_BIG;

namespace {

// libjpeg reports errors by calling error_exit, which must not return. Ours
// jumps back to the stage function that called into libjpeg; those functions
// hold no C++ object with a destructor, so nothing is skipped.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    int failureCode;
    bool endedEarly;
};

struct Session {
    jpeg_decompress_struct info;
    ErrorManager errors;
    jpeg_progress_mgr progress;
};

extern "C" void onErrorExit(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    errors->failureCode = info->err->msg_code;
    std::longjmp(errors->jump, 1);
}

extern "C" void onEmitMessage(j_common_ptr info, int level) {
    // Warnings do not stop decoding; a premature end is remembered.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<ErrorManager*>(info->err)->endedEarly = true;
}

extern "C" void onOutputMessage(j_common_ptr) {}

extern "C" void onProgress(j_common_ptr info) {
    auto* d = reinterpret_cast<j_decompress_ptr>(info);
    if (d->input_scan_number > kMaxJpegScans) {
        info->err->msg_code = JERR_BAD_PROGRESSION;
        info->err->error_exit(info);
    }
}

void prepare(Session& s) {
    s.info.err = jpeg_std_error(&s.errors.base);
    s.errors.base.error_exit = onErrorExit;
    s.errors.base.emit_message = onEmitMessage;
    s.errors.base.output_message = onOutputMessage;
    s.errors.failureCode = 0;
    s.errors.endedEarly = false;
    s.progress.progress_monitor = onProgress;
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
    if (pixels > static_cast<std::uint64_t>(size) * kMaxJpegPixelsPerByte) {
        s.info.err->msg_code = JERR_IMAGE_TOO_BIG;
        s.info.err->error_exit(reinterpret_cast<j_common_ptr>(&s.info));
    }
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

[[noreturn]] void fail(int code) { throw Error("JPEG error #" + std::to_string(code)); }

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
    CompressGuard guard{s};
    if (const int code = compressStage(s, bitmap.width(), bitmap.height(), rows.data(), rowOrder)) fail(code);
    return std::vector<std::uint8_t>(s.buffer, s.buffer + s.size);
}

} // namespace

std::vector<std::uint8_t> encodeJpegThroughRgb(const Bitmap& bitmap) {
    if (bitmap.empty()) return {};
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
    if (started) fail(started);

    const auto width = static_cast<int>(s.info.output_width);
    const auto height = static_cast<int>(s.info.output_height);
    DecodedJpeg out;
    if (s.info.quantize_colors) {
        std::vector<Colour> table;
        for (int i = 0; i < s.info.actual_number_of_colors; ++i) table.push_back(grayColour(s.info.colormap[0][i]));
        out.bitmap = Bitmap(width, height, PixelFormat::Indexed8, std::move(table));
    } else {
        if (s.info.output_components != 3) fail(JERR_CONVERSION_NOTIMPL);
        out.bitmap = Bitmap(width, height, PixelFormat::Rgb24);
    }
    std::vector<JSAMPROW> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) rows[static_cast<std::size_t>(y)] = out.bitmap.row(y);
    if (const int code = readStage(s, rows.data())) fail(code);
    out.endedEarly = s.errors.endedEarly;
    return out;
}

} // namespace quorvel
