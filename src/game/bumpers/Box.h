#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace platform {
class Collider;
}
class Bump;

// A tray slot where bought bumpers arrive. Its collider is the drop target and is enabled
// exactly while the box holds no bumper. Editor field: _collider (found in the hierarchy when empty).
class Box : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnCreate() override;

    // Box j of the level's tray gets 20 + j, which names the record of the bumper in it.
    void Init(int index);
    int index() const { return _index; }
    bool hasBumper() const { return static_cast<bool>(_havingBumper); }
    Bump* havingBumper() const { return _havingBumper.Get(); }
    // Puts `bump` in the box (null empties it); the drop target follows.
    void SetBumper(Bump* bump);
    void BumperOut();
    platform::Collider* collider() const { return _collider.Get(); }

private:
    void TakeCollider();

    platform::Ref<platform::Collider> _collider;
    int _index = -1;
    platform::Ref<Bump> _havingBumper;
};
