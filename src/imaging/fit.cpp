#include "imaging/fit.h"

namespace quorvel {

Size fitSize(Size picture, Size box) {
    if (picture.width <= box.width && picture.height <= box.height) return picture;
    if (picture.width <= 0 || picture.height <= 0) return {0, 0};
    // Fit the longer side first, then the other if it still overflows. The
    // aspect is held as a double: 1300 x 1000 fits as 494 x 380, not 493.
    const double aspect = static_cast<double>(static_cast<long double>(picture.width) / picture.height);
    const long double a = aspect;
    // Each side is truncated as it is computed, before it is compared.
    int w;
    int h;
    if (picture.width > picture.height) {
        w = box.width;
        h = static_cast<int>(box.width / a);
        if (h > box.height) {
            h = box.height;
            w = static_cast<int>(box.height * a);
        }
    } else {
        h = box.height;
        w = static_cast<int>(box.height * a);
        if (w > box.width) {
            w = box.width;
            h = static_cast<int>(box.width / a);
        }
    }
    return {w, h};
}

} // namespace quorvel
