#pragma once
#include "platform/core/Behaviour.h"

// A trigger volume that copies every ball entering it, once per ball.
class MultipleArea : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnTriggerEntry(platform::Collider& other) override;

    int addNumberRatio() const { return _addNumberRatio; }

private:
    // Copies made of each ball that enters; 1 doubles the balls.
    int _addNumberRatio = 1;
};
