#pragma once
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"

namespace platform {
class RectTransform;
class SceneObject;
}  // namespace platform

// Collecting the away earnings flies a spray of coins from the collect button to the money, where
// the count-up shows them arrive. The coins are UI images made under `_root` (a rectangle over a
// canvas that stays shown), moved in real time and gone when they land.
// Editor fields: _from (a UI object), _to (a field object: the money label), _root, _count,
// _seconds (the flight of one coin), _size (canvas pixels), _color.
class CoinFly : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnEnable() override;
    void OnDisable() override;

    // Sends the coins now.
    void Fly();
    // Coins still in the air.
    size_t Flying() const;

private:
    platform::Ref<platform::SceneObject> _from;
    platform::Ref<platform::SceneObject> _to;
    platform::Ref<platform::RectTransform> _root;
    int _count = 12;
    float _seconds = 0.6f;
    float _size = 30;
    platform::Color _color{1.0f, 0.82f, 0.25f, 1};
    int _subscription = -1;
    std::vector<platform::Ref<platform::SceneObject>> _coins;
};
