#pragma once
#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/math/Vec2.h"
#include "platform/window/FontCache.h"

namespace platform {

// Rendered text lines (the software painter's) and text measures (every painter's): a line is
// rendered once per content, size, weight and rim, and kept while the lines' bytes stay within a
// budget; above it the least recently drawn lines go first, never one drawn in the current frame.
// Colour is a tint applied when drawing, so it is not part of the key.
class TextLineCache {
public:
    struct Line {
        std::unique_ptr<TextPixels> pixels;  // null when the text renders to nothing
        int width = 0, height = 0;
        size_t bytes = 0;
        unsigned long lastUsed = 0;
    };

    static constexpr size_t kDefaultBudget = 16u << 20;
    explicit TextLineCache(size_t byteBudget = kDefaultBudget) : _budget(byteBudget) {}

    // The line, rendered on first use (also when nothing renders: it is not tried again).
    Line& Get(const std::string& text, float pixelHeight, bool bold, bool outline);
    // Width and height of a line of `text`, measured once per text, size and weight.
    Vec2 Measure(const std::string& text, float pixelHeight, bool bold);

    // Frames mark which lines are in use; the end of one trims the cache to its budget.
    void BeginFrame() { ++_frame; }
    void EndFrame();
    void Clear();

    size_t Lines() const { return _lines.size(); }
    // Lines rendered since creation: the cache's misses.
    size_t Rendered() const { return _rendered; }
    size_t Bytes() const { return _bytes; }
    size_t Budget() const { return _budget; }
    // The font the lines are rendered with, for painters that lay text out glyph by glyph.
    FontCache& Fonts() { return _fonts; }

private:
    struct Entry {
        std::string key;
        Line line;
    };
    using Order = std::list<Entry>;  // most recently used first
    void BuildKey(const std::string& text, float pixelHeight, bool bold, char outline);

    FontCache _fonts;
    Order _order;
    std::unordered_map<std::string, Order::iterator> _lines;
    std::unordered_map<std::string, Vec2> _measures;
    std::string _key;
    size_t _budget;
    size_t _bytes = 0;
    size_t _rendered = 0;
    unsigned long _frame = 0;
};

}  // namespace platform
