#include "platform/sdl/sdl_scale.h"

#include "data/data_layout.h"

#include <algorithm>

namespace {

// Target line j shows the picture line nearest to it: the one whose span holds the centre of
// j, floor((j + 1/2) * count / size). Picture line i therefore starts at the first target line
// whose centre reaches i * size / count, ceil(i * size / count - 1/2); every line fills the
// whole part of size / count target lines or one more, the wider ones spread evenly.
template <std::size_t N> void spread(std::array<int, N>& starts, int count, int size) {
    for (int i = 0; i <= count; ++i) {
        starts[static_cast<std::size_t>(i)] =
            static_cast<int>((2LL * i * size + count - 1) / (2LL * count));
    }
}

} // namespace

PictureLayout layOutPicture(int windowWidth, int windowHeight, Scaling scaling) {
    PictureLayout layout;
    if (windowWidth <= 0 || windowHeight <= 0) {
        return layout;
    }
    const int whole = std::min(windowWidth / SCREEN_WIDTH, windowHeight / SCREEN_HEIGHT);
    if (scaling == Scaling::Integer && whole >= 1) {
        layout.w = SCREEN_WIDTH * whole;
        layout.h = SCREEN_HEIGHT * whole;
    } else if (static_cast<long long>(windowWidth) * 3 >=
               static_cast<long long>(windowHeight) * 4) {
        layout.h = windowHeight;
        layout.w = static_cast<int>(static_cast<long long>(windowHeight) * 4 / 3);
    } else {
        layout.w = windowWidth;
        layout.h = static_cast<int>(static_cast<long long>(windowWidth) * 3 / 4);
    }
    layout.scaling = scaling == Scaling::Integer && whole < 1 ? Scaling::Sharp : scaling;
    layout.x = (windowWidth - layout.w) / 2;
    layout.y = (windowHeight - layout.h) / 2;
    if (layout.w % SCREEN_WIDTH == 0 && layout.h == layout.w / SCREEN_WIDTH * SCREEN_HEIGHT) {
        layout.scale = layout.w / SCREEN_WIDTH;
    }
    spread(layout.columnStart, SCREEN_WIDTH, layout.w);
    spread(layout.rowStart, SCREEN_HEIGHT, layout.h);
    return layout;
}
