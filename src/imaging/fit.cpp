#include "imaging/fit.h"

namespace quorvel {

Size fitSize(Size picture, Size box) {
    if (picture.width <= box.width && picture.height <= box.height) return picture;
    if (picture.width <= 0 || picture.height <= 0) return {0, 0};
    // Fit the longer side first, then the other if it still overflows.
    const long double aspect = static_cast<long double>(picture.width) / picture.height;
    long double w;
    long double h;
    if (picture.width > picture.height) {
        w = box.width;
        h = box.width / aspect;
        if (h > box.height) {
            h = box.height;
            w = box.height * aspect;
        }
    } else {
        h = box.height;
        w = box.height * aspect;
        if (w > box.width) {
            w = box.width;
            h = box.width / aspect;
        }
    }
    return {static_cast<int>(w), static_cast<int>(h)};
}

} // namespace quorvel
