/*
 * Each frame measures the free height between the HUD and the field, then puts each level's title
 * either in its middle or back at its own place. Place asks Band for the range once and Rest for
 * each title's original position and scale. Those originals are recorded when a title is first
 * met, before it is moved.
 */
#include "game/visuals/TitleBand.h"

#include <algorithm>

#include "game/field/Level.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/TextLabel.h"
#include "platform/ui/RectTransform.h"

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<TitleBand>("TitleBand");
}  // namespace

void TitleBand::Fields(platform::FieldVisitor& f) {
    f("_levels", _levels);
    f("_above", _above);
    f("_fieldTop", _fieldTop);
    f("_scale", _scale);
    f("_minBand", _minBand);
}

void TitleBand::OnFrame() { Place(); }

bool TitleBand::Band(float& bottom, float& top) const {
    const platform::Camera* camera = platform::Camera::Main();
    if (!camera) return false;
    top = camera->VisibleRect().max.y;
    for (const auto& ref : _above)
        if (const platform::RectTransform* rect = ref.Get(); rect && rect->Object().ActiveInHierarchy()) {
            const auto r = rect->ScreenRectangle();
            // The lowest edge wins. Inactive rectangles are skipped, so hiding one can widen the
            // band.
            top = std::min(top, camera->ScreenToWorldPoint({r.x, r.y, 0}).y);
        }
    bottom = _fieldTop;
    // With the defaults, top must reach about 8.1 (6.9 + 1.2).
    return top - bottom >= _minBand;
}

TitleBand::Title& TitleBand::Rest(platform::TextLabel& label) {
    // Entries of labels that are gone are dropped first, so the list does not grow as levels are
    // replaced. The returned reference holds only until the next call, which may move the entries.
    std::erase_if(_titles, [](const Title& t) { return !t.label; });
    for (Title& t : _titles)
        if (t.label.Get() == &label) return t;
    return _titles.emplace_back(Title{&label, label.Object().LocalPosition(), label.Object().LocalScale()});
}

void TitleBand::Place() {
    platform::SceneObject* levels = _levels.Get();
    if (!levels) return;
    float bottom = 0, top = 0;
    const bool inBand = Band(bottom, top);
    for (const auto& child : levels->Children()) {
        const Level* level = child->GetBehaviour<Level>();
        platform::TextLabel* label = level ? level->title() : nullptr;
        if (!label) continue;
        const Title& rest = Rest(*label);
        platform::SceneObject& o = label->Object();
        // Restored before the world position is read, so x and z follow the level's layout, and a
        // title returns home once the band is too small.
        o.SetLocalPosition(rest.position);
        o.SetLocalScale(rest.scale);
        if (!inBand) continue;
        // Only its height changes: the title still slides in and out with its level.
        platform::Vec3 p = o.Position();
        p.y = (bottom + top) / 2;
        o.SetPosition(p);
        o.SetLocalScale(rest.scale * _scale);
    }
}
