// The PNG reader on any bytes: a picture or "PNG image is not valid" (or the
// size limit's message), never a crash, a leak or a hang. A picture it reads
// writes out as a PNG that reads back with the same pixels.
#include "common/error.h"
#include "files/png.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel;
    Bitmap picture;
    try {
        picture = decodePng({data, size});
    } catch (const Error&) {
        return 0;
    }
    if (picture.empty() || static_cast<long>(picture.width()) * picture.height() > 1 << 20) return 0;
    const Bitmap again = decodePng(encodePng(picture));
    if (again.width() != picture.width() || again.height() != picture.height()) std::abort();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (again.pixel(x, y) != picture.pixel(x, y)) std::abort();
    return 0;
}
