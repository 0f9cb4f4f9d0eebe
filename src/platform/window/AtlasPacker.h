#pragma once
#include <optional>
#include <vector>

namespace platform {

// Places rectangles in a square texture of fixed size, on shelves: a rectangle goes on the first
// shelf that is tall enough (and not much taller) with room left, else on a new shelf below the
// last. Nothing is ever freed alone: when a rectangle no longer fits, the owner starts over with
// Clear and places again what it still needs.
class AtlasPacker {
public:
    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
    };

    explicit AtlasPacker(int size) : _size(size) {}
    int Size() const { return _size; }
    // The place of a w x h rectangle, or nothing when the texture has no room for it.
    std::optional<Rect> Place(int w, int h);
    void Clear() { _shelves.clear(); }
    // Rows of the texture in use, from the top.
    int UsedHeight() const { return _shelves.empty() ? 0 : _shelves.back().y + _shelves.back().h; }

private:
    struct Shelf {
        int y, h, used;
    };
    int _size;
    std::vector<Shelf> _shelves;
};

}  // namespace platform
