/*
 * Applies a scene's collision, gravity and pointer settings to global platform state in OnCreate,
 * and undoes them in OnDestroy. The values found beforehand are kept in the object, so the two
 * calls must pair up.
 */
#include "app/SceneSettings.h"

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "platform/ui/ColliderPointerRelay.h"

namespace app {

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<SceneSettings>("SceneSettings");
}

void SceneSettings::Fields(platform::FieldVisitor& f) {
    f("ignoreCollisions", _ignoreCollisions);
    f("pointerLayers", _pointerLayers);
    f("gravity", _gravity);
}

void SceneSettings::OnCreate() {
    for (const std::string& pair : _ignoreCollisions) {
        size_t slash = pair.find('/');
        // Both names must be non-empty: "Ball/" and "/Ball" are logged and skipped, and the
        // remaining entries still apply.
        if (slash == std::string::npos || slash == 0 || slash + 1 == pair.size()) {
            platform::Log::Error("SceneSettings on " + Object().PathName() + ": ignoreCollisions entry \"" + pair +
                                 "\" is not of the form \"LayerA/LayerB\"");
            continue;
        }
        int a = platform::Layers::Index(pair.substr(0, slash));
        int b = platform::Layers::Index(pair.substr(slash + 1));
        // The old state has to be read before the next line overwrites it.
        _pairsBefore.push_back({a, b, platform::Physics::LayersCollide(a, b)});
        platform::Physics::SetLayerCollision(a, b, false);
    }
    _gravityBefore = platform::Physics::Gravity();
    platform::Physics::SetGravity(_gravity);
    _applied = true;
    if (!_pointerLayers.empty()) {
        unsigned mask = platform::Layers::Mask(_pointerLayers);
        // The mask is captured by value, so the picker does not refer back to this object.
        platform::ColliderPointerRelay::SetPicker([mask](platform::Vec2 screen) {
            return platform::Physics::RaycastScreen(screen, mask, true);
        });
    }
}

void SceneSettings::OnDestroy() {
    // Without a completed OnCreate the saved gravity is still zero and must not be applied.
    if (!_applied) return;
    if (!_pointerLayers.empty()) platform::ColliderPointerRelay::SetPicker(nullptr);
    platform::Physics::SetGravity(_gravityBefore);
    // Reverse order matters for duplicates: a pair listed twice is saved as true, then false, and
    // only undoing the later entry first ends at true.
    for (auto it = _pairsBefore.rbegin(); it != _pairsBefore.rend(); ++it)
        platform::Physics::SetLayerCollision(it->a, it->b, it->collided);
    _pairsBefore.clear();
    _applied = false;
}

}  // namespace app
