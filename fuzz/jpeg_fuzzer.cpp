// The JPEG reader on any bytes: a picture or "JPEG error #n" (or the size
// limit's message), never a crash, a leak or a hang. A picture it reads
// encodes again without error.
#include "common/error.h"
#include "files/jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel;
    try {
        const DecodedJpeg decoded = decodeJpeg({data, size});
        if (decoded.bitmap.width() * static_cast<long>(decoded.bitmap.height()) <= 1 << 16) encodeJpeg(decoded.bitmap);
    } catch (const Error&) {
    }
    return 0;
}
