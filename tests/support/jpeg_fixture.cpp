#include "support/jpeg_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace quorvel::test {

std::vector<std::uint8_t> encodeTestJpeg(const JpegLayout& s) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(s.width);
    info.image_height = static_cast<JDIMENSION>(s.height);
    info.input_components = s.gray ? 1 : 3;
    info.in_color_space = s.gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, s.quality, TRUE);
    if (s.progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(s.width) * static_cast<std::size_t>(info.input_components));
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < s.width; ++x) {
            const std::uint32_t c = s.pixel(x, y);
            if (s.gray) {
                row[static_cast<std::size_t>(x)] = static_cast<JSAMPLE>(c & 0xFF);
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
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

} // namespace quorvel::test
