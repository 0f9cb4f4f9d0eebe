#include "platform/window/AtlasPacker.h"

namespace platform {

std::optional<AtlasPacker::Rect> AtlasPacker::Place(int w, int h) {
    if (w <= 0 || h <= 0 || w > _size || h > _size) return std::nullopt;
    // A shelf up to a third taller than the rectangle wastes little; glyphs of one size share one.
    for (Shelf& s : _shelves)
        if (s.h >= h && s.h <= h + h / 3 + 2 && _size - s.used >= w) {
            Rect r{s.used, s.y, w, h};
            s.used += w;
            return r;
        }
    const int y = UsedHeight();
    if (_size - y < h) return std::nullopt;
    _shelves.push_back({y, h, w});
    return Rect{0, y, w, h};
}

}  // namespace platform
