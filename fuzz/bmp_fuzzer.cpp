// The BMP reader on any bytes: a picture or "Bitmap image is not valid" (or
// the size limit's message), never a crash, a leak or a hang. A picture it
// reads writes out as a BMP that reads back with the same pixels.
#include "common/error.h"
#include "files/bmp.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel;
    Bitmap picture;
    try {
        picture = decodeBmp({data, size});
    } catch (const Error&) {
        return 0;
    }
    // A short run-length file may claim a large picture: the round trip is
    // checked where it is quick, so the fuzzer spends its time on the reader.
    if (picture.empty() || static_cast<long>(picture.width()) * picture.height() > 1 << 20) return 0;
    const std::vector<std::uint8_t> written = encodeBmp(picture);
    const Bitmap again = decodeBmp(written);
    if (again.width() != picture.width() || again.height() != picture.height()) std::abort();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (again.pixel(x, y) != picture.pixel(x, y)) std::abort();
    return 0;
}
