#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/tween/Sequence.h"

namespace platform {
class Text;
}

// A popup of money or of an added number: rises, fades and destroys its object.
class MoneyText : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;

    // "$" and the amount; gone after 3.9 s.
    void ShowGoalMoney(int number);
    // "+" and the amount; gone after 1.6 s.
    void ShowAddNumber(int number);

    platform::Text* text() const { return _text.Get(); }

private:
    platform::Ref<platform::Text> _text;
    platform::Sequence _sequence;
};
