/*
 * Makes JPEG bytes in two ways. One runs a pixel function through libjpeg, row by row, into a
 * memory buffer. The other writes the segments by hand, to get a file whose header claims a large
 * picture while its scans carry no data. Both return the finished file as a vector.
 */
#include "support/jpeg_fixture.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <jpeglib.h>

namespace quorvel::test {

std::vector<std::uint8_t> encodeTestJpeg(const JpegLayout& s) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before the compressor is created, because creation can
    // already report errors through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(s.width);
    info.image_height = static_cast<JDIMENSION>(s.height);
    info.input_components = s.gray ? 1 : s.cmyk ? 4 : 3;
    // Gray wins if both flags are set. The colour space must be known before jpeg_set_defaults,
    // which chooses the file's components from it; quality and progression come after, or the
    // defaults would overwrite them.
    info.in_color_space = s.gray ? JCS_GRAYSCALE : s.cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, s.quality, TRUE);
    if (s.progressive) jpeg_simple_progression(&info);
    info.arith_code = s.arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(s.width) * static_cast<std::size_t>(info.input_components));
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < s.width; ++x) {
            const std::uint32_t c = s.pixel(x, y);
            if (s.gray) {
                row[static_cast<std::size_t>(x)] = static_cast<JSAMPLE>(c & 0xFF);
            } else if (s.cmyk) {
                for (std::size_t k = 0; k < 4; ++k)
                    row[4 * static_cast<std::size_t>(x) + k] = static_cast<JSAMPLE>((c >> (8 * k)) & 0xFF);
            } else {
                row[3 * static_cast<std::size_t>(x)] = static_cast<JSAMPLE>(c & 0xFF);
                row[3 * static_cast<std::size_t>(x) + 1] = static_cast<JSAMPLE>((c >> 8) & 0xFF);
                row[3 * static_cast<std::size_t>(x) + 2] = static_cast<JSAMPLE>((c >> 16) & 0xFF);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // The buffer and size are final only after jpeg_finish_compress has flushed the output.
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    // libjpeg allocated this buffer with malloc and leaves it to the caller; destroying the
    // compressor does not free it.
    std::free(buffer);
    return bytes;
}

namespace {

void appendSegment(std::vector<std::uint8_t>& out, std::uint8_t marker, const std::vector<std::uint8_t>& body) {
    // The length counts its own two bytes but not the marker, so a body may hold at most 65533
    // bytes.
    const std::size_t length = body.size() + 2;
    out.insert(out.end(), {0xFF, marker, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length & 0xFF)});
    out.insert(out.end(), body.begin(), body.end());
}

} // namespace

std::vector<std::uint8_t> buildEmptyScanJpeg(int width, int height, int scans, std::size_t fileBytes) {
    std::vector<std::uint8_t> out{0xFF, 0xD8};
    std::vector<std::uint8_t> quant{0x00};
    // One leading byte, then 64 divisors of 1.
    quant.resize(65, 1);
    appendSegment(out, 0xDB, quant);
    appendSegment(out, 0xC2, {8, static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height & 0xFF),
                              static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width & 0xFF), 1, 1, 0x11, 0});
    // One one-bit code in each table: DC difference 0, and end of block.
    std::vector<std::uint8_t> tables;
    for (const int tableClass : {0x00, 0x10}) {
        tables.push_back(static_cast<std::uint8_t>(tableClass));
        tables.push_back(1);
        tables.insert(tables.end(), 15, 0);
        tables.push_back(0);
    }
    appendSegment(out, 0xC4, tables);
    for (std::size_t padding = fileBytes > out.size() + 2 ? fileBytes - out.size() - 2 - 10 * static_cast<std::size_t>(scans) : 0;
         padding > 4;) {
        // A comment costs four bytes beyond its body. With 99844 bytes to fill, the first takes
        // 65537 and the second the remaining 34307.
        const std::size_t body = std::min<std::size_t>(padding - 4, 65533);
        appendSegment(out, 0xFE, std::vector<std::uint8_t>(body, 'x'));
        padding -= body + 4;
    }
    for (int scan = 0; scan < scans; ++scan) {
        const std::uint8_t first = scan == 0 ? 0 : 1, last = scan == 0 ? 0 : 63;
        // Six body bytes plus marker and length make the 10 bytes per scan that the padding sets
        // aside.
        appendSegment(out, 0xDA, {1, 1, 0x00, first, last, 0x00});
    }
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

} // namespace quorvel::test
