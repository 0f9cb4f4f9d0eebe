/*
 * Copies the declared fields of one behaviour into another by running Fields twice: once on the
 * source to collect values, once on the target to apply them. Position alone pairs the two passes,
 * as field names are ignored, so both behaviours must visit the same types in the same order.
 * References are redirected through the remap table on the way in.
 */
#include "platform/core/FieldCopier.h"

#include <variant>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/FieldVisitor.h"

namespace platform {

namespace {

using Value = std::variant<int, std::int64_t, float, bool, std::string, Vec2, Vec3, Color, std::vector<int>, std::vector<std::int64_t>, std::vector<float>,
                           std::vector<std::string>, std::vector<Color>, Tracked*, std::vector<Tracked*>>;

// Each visit appends exactly one value, a whole list included, so the nth visit fills slot n.
// Reference slots are stored as plain pointers to their targets, still those of the source.
class Collector final : public FieldVisitor {
public:
    std::vector<Value> values;
    void Visit(const char*, int& v) override { values.emplace_back(v); }
    void Visit(const char*, std::int64_t& v) override { values.emplace_back(v); }
    void Visit(const char*, float& v) override { values.emplace_back(v); }
    void Visit(const char*, bool& v) override { values.emplace_back(v); }
    void Visit(const char*, std::string& v) override { values.emplace_back(v); }
    void Visit(const char*, Vec2& v) override { values.emplace_back(v); }
    void Visit(const char*, Vec3& v) override { values.emplace_back(v); }
    void Visit(const char*, Color& v) override { values.emplace_back(v); }
    void Visit(const char*, std::vector<int>& v) override { values.emplace_back(v); }
    void Visit(const char*, std::vector<std::int64_t>& v) override { values.emplace_back(v); }
    void Visit(const char*, std::vector<float>& v) override { values.emplace_back(v); }
    void Visit(const char*, std::vector<std::string>& v) override { values.emplace_back(v); }
    void Visit(const char*, std::vector<Color>& v) override { values.emplace_back(v); }
    void Visit(const char*, RefSlot& v) override { values.emplace_back(v.Get()); }
    void Visit(const char*, RefListSlot& v) override {
        std::vector<Tracked*> list;
        for (size_t i = 0; i < v.Size(); ++i) list.push_back(v.Get(i));
        values.emplace_back(std::move(list));
    }
};

// Replays the collected values, moving one slot on with each visit. It borrows the values and the
// table, so both must outlive it.
class Applier final : public FieldVisitor {
public:
    Applier(std::vector<Value>& v, const RemapTable& m) : _values(v), _map(m) {}
    void Visit(const char*, int& v) override { Take(v); }
    void Visit(const char*, std::int64_t& v) override { Take(v); }
    void Visit(const char*, float& v) override { Take(v); }
    void Visit(const char*, bool& v) override { Take(v); }
    void Visit(const char*, std::string& v) override { Take(v); }
    void Visit(const char*, Vec2& v) override { Take(v); }
    void Visit(const char*, Vec3& v) override { Take(v); }
    void Visit(const char*, Color& v) override { Take(v); }
    void Visit(const char*, std::vector<int>& v) override { Take(v); }
    void Visit(const char*, std::vector<std::int64_t>& v) override { Take(v); }
    void Visit(const char*, std::vector<float>& v) override { Take(v); }
    void Visit(const char*, std::vector<std::string>& v) override { Take(v); }
    void Visit(const char*, std::vector<Color>& v) override { Take(v); }
    void Visit(const char*, RefSlot& v) override {
        // std::get throws std::bad_variant_access when the slot holds another type, which shows
        // that the two passes have diverged.
        Tracked* t = std::get<Tracked*>(_values[_next++]);
        v.Set(Remap(t));
    }
    void Visit(const char*, RefListSlot& v) override {
        auto& list = std::get<std::vector<Tracked*>>(_values[_next++]);
        // The target's list takes the source's length first, so entries from its defaults do not
        // linger and each index exists before Set.
        v.Resize(list.size());
        for (size_t i = 0; i < list.size(); ++i) v.Set(i, Remap(list[i]));
    }

private:
    template <class T>
    void Take(T& out) {
        // Moving is fine because each slot is read once and the values are the collector's own
        // copies, not the source's fields.
        out = std::move(std::get<T>(_values[_next++]));
    }
    // Keeps references inside a copied group within the copy. If A refers to B and the table maps
    // B to B2, the copy of A gets B2; an object or behaviour absent from the table stays shared
    // with the source. Null stays null, and targets of other kinds are passed through unchanged.
    Tracked* Remap(Tracked* t) const {
        if (!t) return nullptr;
        if (auto* o = dynamic_cast<SceneObject*>(t)) {
            auto it = _map.objects.find(o);
            return it != _map.objects.end() ? it->second : o;
        }
        if (auto* b = dynamic_cast<Behaviour*>(t)) {
            auto it = _map.behaviours.find(b);
            return it != _map.behaviours.end() ? it->second : b;
        }
        return t;
    }
    std::vector<Value>& _values;
    const RemapTable& _map;
    size_t _next = 0;
};

}  // namespace

void CopyFields(const Behaviour& from, Behaviour& to, const RemapTable& map) {
    Collector c;
    // Visiting only reads the source's fields.
    const_cast<Behaviour&>(from).Fields(c);
    // A behaviour that declares no fields has nothing to apply, and the target keeps its defaults.
    if (c.values.empty()) return;
    Applier a(c.values, map);
    to.Fields(a);
}

}  // namespace platform
