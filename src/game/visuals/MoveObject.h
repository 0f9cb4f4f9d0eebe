#pragma once
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/math/Vec3.h"

// Moves its own object from where it stands to that place plus `toPos` and back, endlessly.
class MoveObject : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnFirstFrame() override;

private:
    platform::Vec3 toPos{};  // local offset of the far end
    float time = 1;          // seconds of one way
    std::string ease = "Linear";  // standard ease name of each way ("InOutSine", ...)
};
