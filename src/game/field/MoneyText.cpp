/*
 * Plays the two popup animations as tween sequences on the popup's own text. Each show method
 * writes the label, then chains fades and rises from the two helpers, switches the object off once
 * the text is transparent and destroys it after a further wait. Callbacks and tweens hold Refs and
 * test them, so a popup removed early does no harm to a sequence still running.
 */
#include "game/field/MoneyText.h"

#include <functional>

#include "game/economy/PriceText.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Lifecycle.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<MoneyText>("MoneyText");

// Alpha of the text from `start` to `end`; the start value is written at once.
platform::Tween Fade(platform::Text& text, float start, float end, float duration) {
    // The setter rereads the colour at each step and replaces the alpha alone, so a tint set
    // meanwhile survives.
    platform::Ref<platform::Text> ref(&text);
    return platform::Tween::FromTo(
               [ref](float a) {
                   if (platform::Text* t = ref.Get()) {
                       platform::Color c = t->GetColor();
                       c.a = a;
                       t->SetColor(c);
                   }
               },
               start, end, duration)
        .SetTarget(text);
}

// The text's anchored y, up by `by` from where it is when the tween starts.
platform::Tween Rise(platform::Text& text, float by, float duration) {
    platform::Ref<platform::Text> ref(&text);
    auto rect = [ref]() -> platform::RectTransform* { return ref ? ref->Rect() : nullptr; };
    return platform::Tween::To(
               [rect]() { return rect() ? rect()->AnchoredPosition().y : 0.0f; },
               [rect](float y) {
                   if (platform::RectTransform* r = rect()) r->SetAnchoredPosition({r->AnchoredPosition().x, y});
               },
               by, duration)
        .SetRelative()
        .SetTarget(text);
}

// Faded out, a popup waits for its end switched off: nothing lays it out, draws or hit-tests it.
std::function<void()> SwitchOff(const platform::Ref<platform::SceneObject>& self) {
    return [self] {
        if (self) self->SetActive(false);
    };
}
}  // namespace

void MoneyText::Fields(platform::FieldVisitor& f) { f("_text", _text); }

void MoneyText::ShowGoalMoney(int number) {
    platform::Text* text = _text.Get();
    platform::Ref<platform::SceneObject> self(&Object());
    // With no text to animate, the object is still destroyed after the same time as the full
    // sequence takes.
    if (!text) {
        platform::Destroy(Object(), 3.9);
        return;
    }
    text->SetText(std::string("$").append(PriceText(number)));
    _sequence = platform::Sequence::Create();
    // Joined tweens start with the one appended before them: fade in 0 to 0.6 s with the first
    // rise ending at 0.3 s, then rise and fade out together from 0.6 to 0.9 s. The 3 s wait brings
    // the destroy to 3.9 s, matching the delay used without a text.
    _sequence.Append(Fade(*text, 0.3f, 1, 0.6f))
        .Join(Rise(*text, 10, 0.3f))
        .Append(Rise(*text, 40, 0.3f).SetEase(platform::Ease::InBack))
        .Join(Fade(*text, 1, 0, 0.3f).SetEase(platform::Ease::InExpo))
        .AppendCallback(SwitchOff(self))
        .AppendInterval(3)
        .AppendCallback([self] {
            if (self) platform::Destroy(*self.Get());
        });
}

void MoneyText::ShowAddNumber(int number) {
    platform::Text* text = _text.Get();
    platform::Ref<platform::SceneObject> self(&Object());
    if (!text) {
        platform::Destroy(Object(), 1.6);
        return;
    }
    text->SetText(std::string("+").append(PriceText(number)));
    _sequence = platform::Sequence::Create();
    // Rise and fade share 0 to 0.6 s, and the 1 s wait puts the destroy at 1.6 s.
    _sequence.Append(Rise(*text, 40, 0.6f).SetEase(platform::Ease::OutQuad))
        .Join(Fade(*text, 1, 0, 0.6f).SetEase(platform::Ease::InCubic))
        .AppendCallback(SwitchOff(self))
        .AppendInterval(1)
        .AppendCallback([self] {
            if (self) platform::Destroy(*self.Get());
        });
}
