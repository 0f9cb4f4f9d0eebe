#pragma once
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/math/Vec3.h"

namespace app {

// Physics and input settings of a scene, as data: layer pairs that never touch ("Ball/Ball"),
// the layers whose colliders take presses (triggers included, so a bumper in a tray box can be
// picked up), and the world gravity. Applied to the run when the scene object is created; what it
// changed (pairs, gravity, picker) is put back when it goes away.
class SceneSettings : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnCreate() override;
    void OnDestroy() override;

private:
    std::vector<std::string> _ignoreCollisions;
    std::vector<std::string> _pointerLayers;
    platform::Vec3 _gravity{0, -9.81f, 0};

    struct PairBefore {
        int a, b;
        bool collided;
    };
    std::vector<PairBefore> _pairsBefore;
    platform::Vec3 _gravityBefore{};
    bool _applied = false;
};

}  // namespace app
