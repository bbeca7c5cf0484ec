// The proportional fit of a picture control: where a picture is drawn.
#pragma once

namespace quorvel {

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// The size a picture of `picture` pixels is drawn at from the top-left corner
// of a control of `box` pixels: its own size when it fits, otherwise scaled
// down to fit with its aspect kept (each side truncated). Never scaled up.
Size fitSize(Size picture, Size box);

} // namespace quorvel
