/*
 * Rendered lines live in a list ordered by last use, with a hash map from key to list node; text
 * sizes sit in a second map. Get moves a hit to the front and stamps it with the frame number, and
 * EndFrame trims from the back until the byte total fits. Get and Measure both build their key in
 * the shared member _key, so calls must not overlap.
 */
#include "platform/window/TextLineCache.h"

namespace platform {

namespace {
// Measures are a few bytes each; past this many the table starts over.
constexpr size_t kMaxMeasures = 8192;

size_t BytesOf(const TextPixels* p, size_t keyBytes) {
    if (!p) return keyBytes;
    return keyBytes + p->rgba.size() + p->packed.size() * sizeof(std::uint32_t) + p->ink.size() * sizeof(p->ink[0]);
}
}  // namespace

void TextLineCache::BuildKey(const std::string& text, float pixelHeight, bool bold, char outline) {
    _key.assign(text);
    // The separator keeps text and size apart: "1" at 12 points and "11" at 2 points would
    // otherwise both begin "112".
    _key += '\x1f';
    _key += std::to_string(FontCache::Points(pixelHeight));
    _key += bold ? 'b' : '-';
    _key += outline;
}

TextLineCache::Line& TextLineCache::Get(const std::string& text, float pixelHeight, bool bold, bool outline) {
    BuildKey(text, pixelHeight, bold, outline ? 'o' : '-');
    auto it = _lines.find(_key);
    if (it != _lines.end()) {
        // Splicing relinks the node without moving it, so the iterator held in _lines stays valid.
        _order.splice(_order.begin(), _order, it->second);
        it->second->line.lastUsed = _frame;
        return it->second->line;
    }
    Entry entry;
    entry.key = _key;
    entry.line.pixels = _fonts.Render(text, pixelHeight, bold, outline);
    if (entry.line.pixels) {
        entry.line.width = entry.line.pixels->width;
        entry.line.height = entry.line.pixels->height;
    }
    // The key counts twice because the list entry and the map each hold a copy.
    entry.line.bytes = BytesOf(entry.line.pixels.get(), 2 * _key.size());
    entry.line.lastUsed = _frame;
    ++_rendered;
    _bytes += entry.line.bytes;
    _order.push_front(std::move(entry));
    _lines.emplace(_key, _order.begin());
    return _order.front().line;
}

Vec2 TextLineCache::Measure(const std::string& text, float pixelHeight, bool bold) {
    BuildKey(text, pixelHeight, bold, 'm');
    auto it = _measures.find(_key);
    if (it != _measures.end()) return it->second;
    if (_measures.size() >= kMaxMeasures) _measures.clear();
    Vec2 size = _fonts.Measure(text, pixelHeight, bold);
    _measures.emplace(_key, size);
    return size;
}

void TextLineCache::EndFrame() {
    // The list is in order of use, so the first line stamped with this frame ends the trim, even
    // with the total still over budget.
    while (_bytes > _budget && !_order.empty() && _order.back().line.lastUsed != _frame) {
        _bytes -= _order.back().line.bytes;
        // The map entry goes first, since its key is read from the node that pop_back destroys.
        _lines.erase(_order.back().key);
        _order.pop_back();
    }
}

void TextLineCache::Clear() {
    _lines.clear();
    _order.clear();
    _measures.clear();
    _bytes = 0;
}

}  // namespace platform
