#include "platform/render/Renderer.h"

#include <algorithm>

#include "platform/core/FieldVisitor.h"

namespace platform {

namespace {
// Must equal the initial value of the index members in Renderer: it means "not in that list".
constexpr size_t kNone = static_cast<size_t>(-1);
}  // namespace

// Every list below removes in O(1): by swapping with the last entry, or (the sorted list) by
// clearing the entry, which the next draw order drops in one pass.
struct DrawList {
    struct Entry {
        Renderer* renderer;
        float z;
        int order;
        std::uint64_t seq;
    };
    std::vector<Renderer*> all;
    std::vector<Entry> sorted;
    std::vector<Renderer*> pending;  // enabled since the last draw order
    std::vector<Renderer*> order;    // the last draw order handed out
    std::uint64_t nextSeq = 0;
    bool holes = false;
    bool changed = false;  // entries left or joined since the last order was handed out

    // `seq` is unique per entry, so no two tie and the unstable std::sort still gives a fixed
    // result.
    static bool Before(const Entry& a, const Entry& b) {
        if (a.z != b.z) return a.z > b.z;
        if (a.order != b.order) return a.order < b.order;
        return a.seq < b.seq;
    }
    static Entry EntryOf(Renderer* r) { return {r, r->Object().Position().z, r->Order(), r->_enableSeq}; }

    void Add(Renderer& r) {
        r._enableSeq = ++nextSeq;
        r._allIndex = all.size();
        all.push_back(&r);
        if (!r._resting) Wake(r);
    }

    void Remove(Renderer& r) {
        SwapOut(all, r._allIndex, &Renderer::_allIndex);
        Rest(r);
    }

    // Into the next draw order, with the sequence number it was enabled with.
    void Wake(Renderer& r) {
        r._pendingIndex = pending.size();
        pending.push_back(&r);
    }

    void Rest(Renderer& r) {
        SwapOut(pending, r._pendingIndex, &Renderer::_pendingIndex);
        if (r._drawIndex != kNone) {
            sorted[r._drawIndex].renderer = nullptr;
            r._drawIndex = kNone;
            holes = true;
        }
    }

    // Removing A from [A, B, C] moves C to slot 0 and stores 0 in C's index. `index` refers to the
    // removed renderer's own member, so it is cleared last: when that renderer is itself the last
    // entry, the line before has just written `i` into it.
    static void SwapOut(std::vector<Renderer*>& v, size_t& index, size_t Renderer::*member) {
        if (index == kNone) return;
        size_t i = index;
        v[i] = v.back();
        v[i]->*member = i;
        v.pop_back();
        index = kNone;
    }

    const std::vector<Renderer*>& Order() {
        bool resort = false;
        for (Entry& e : sorted) {
            if (!e.renderer) continue;
            float z = e.renderer->Object().Position().z;
            int o = e.renderer->Order();
            if (z != e.z || o != e.order) resort = true, e.z = z, e.order = o;
        }
        if (holes) std::erase_if(sorted, [](const Entry& e) { return !e.renderer; });
        changed |= holes;
        holes = false;
        if (!pending.empty()) {
            changed = true;
            size_t old = sorted.size();
            for (Renderer* r : pending) {
                sorted.push_back(EntryOf(r));
                r->_pendingIndex = kNone;
            }
            pending.clear();
            if (!resort) {
                std::sort(sorted.begin() + static_cast<long>(old), sorted.end(), Before);
                std::inplace_merge(sorted.begin(), sorted.begin() + static_cast<long>(old), sorted.end(), Before);
            }
        }
        if (resort) std::sort(sorted.begin(), sorted.end(), Before);
        // Most frames change nothing: the last order handed out still stands.
        if (!resort && !changed && order.size() == sorted.size()) return order;
        changed = false;
        order.clear();
        for (size_t i = 0; i < sorted.size(); ++i) {
            sorted[i].renderer->_drawIndex = i;
            order.push_back(sorted[i].renderer);
        }
        return order;
    }
};

namespace {
DrawList& Registry() {
    static DrawList list;
    return list;
}
}  // namespace

// The materials are not plain fields: their colours are exposed as one list, so each declaration
// reads the current colours first and writes back whatever the visitor left.
void Renderer::Fields(FieldVisitor& f) {
    std::vector<Color> colors;
    for (auto& m : _materials) colors.push_back(m.MainColor());
    Color emission = GetMaterial().EmissionColor();
    f("colors", colors);
    f("emission", emission);
    f("order", _order);
    // The list only grows: given fewer colours than materials, the remaining materials keep
    // theirs.
    if (colors.size() > _materials.size()) _materials.resize(colors.size());
    for (size_t i = 0; i < colors.size(); ++i) _materials[i].SetMainColor(colors[i]);
    if (emission != GetMaterial().EmissionColor()) GetMaterial().SetColor("_EmissionColor", emission);
}

void Renderer::OnEnable() { Registry().Add(*this); }

void Renderer::OnDisable() { Registry().Remove(*this); }

const std::vector<Renderer*>& Renderer::All() { return Registry().all; }

void Renderer::SetResting(bool resting) {
    if (_resting == resting) return;
    _resting = resting;
    // Only an enabled renderer is in the lists; one enabled later joins them as it is then.
    if (_allIndex == kNone) return;
    if (resting) Registry().Rest(*this);
    else Registry().Wake(*this);
}

const std::vector<Renderer*>& Renderer::InDrawOrder() { return Registry().Order(); }

Material& Renderer::GetMaterial() {
    // `_materials` is open to callers through Materials() and may have been emptied.
    if (_materials.empty()) _materials.emplace_back();
    return _materials.front();
}

Color Renderer::DrawColor() {
    Material& m = GetMaterial();
    Color c = m.MainColor(), e = m.EmissionColor();
    auto clamp = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    // Emission brightens only the colour channels: red 0.8 plus 0.5 stops at 1, while alpha comes
    // from the main colour alone.
    return {clamp(c.r + e.r), clamp(c.g + e.g), clamp(c.b + e.b), clamp(c.a)};
}

}  // namespace platform
