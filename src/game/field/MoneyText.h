#pragma once
#include <string>

#include "game/economy/Amount.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec2.h"

namespace platform {
class Text;
}

// A popup of money or of an added number. Its text fades in or out and rises over a fixed
// sequence; the popups of a field are kept and animated together by a PopupPool, which switches
// a popup off when its sequence has ended and shows it again later with another amount.
class MoneyText : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;

    enum class Kind { GoalMoney, AddNumber };

    // How the popup looks `seconds` into its sequence: the text's alpha, and how far above its
    // starting point it has risen, in canvas pixels.
    struct Look {
        float alpha = 1;
        float rise = 0;
    };
    // "$": alpha 0.3 to 1 over 0.6 s, up 10 in the first 0.3 s; then up 40 more (in-back) while
    // fading out (in-expo) until 0.9 s.
    // "+": up 40 (out-quad) while fading out (in-cubic) over 0.6 s.
    static Look LookAt(Kind kind, float seconds);
    // When the popup has faded out; it is switched off then.
    static float FadedAt(Kind kind);
    // When the popup's sequence ends: "$" 3.9 s, "+" 1.6 s (the rest after the fade is a wait).
    static float EndsAt(Kind kind);
    // The popup's text for `amount`: "$" or "+" and the amount's price text.
    static std::string TextFor(Kind kind, Amount amount);

    // Sets the text to "$" and the amount, fully opaque until the sequence starts.
    void ShowGoalMoney(Amount number);
    // Sets the text to "+" and the amount, fully opaque until the sequence starts.
    void ShowAddNumber(Amount number);
    // Shows the amount in the popup's text (a popup that counts up changes it while shown).
    void SetAmount(Kind kind, Amount amount);
    // The look of the sequence at `seconds`, risen from `start` (its local position when shown).
    void Apply(Kind kind, float seconds, platform::Vec2 start);

    platform::Text* text() const { return _text.Get(); }

private:
    void Show(Kind kind, Amount number);

    platform::Ref<platform::Text> _text;
};
