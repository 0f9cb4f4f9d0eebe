/*
 * Turns elapsed seconds into a popup's alpha and rise and writes them to its text. No time is kept
 * here: PopupPool sets an amount through a Show method, then passes its own clock and start point
 * to Apply on each update until FadedAt. Without a text, showing and applying do nothing.
 */
#include "game/field/MoneyText.h"

#include <algorithm>

#include "game/economy/PriceText.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"
#include "platform/tween/Ease.h"
#include "platform/ui/Text.h"

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<MoneyText>("MoneyText");

// Progress of a stretch of `duration` seconds that starts at `from`, eased; 0 before, 1 after.
float Part(float seconds, float from, float duration, platform::Ease ease) {
    // For a stretch from 0.6 lasting 0.3, 0.75 s gives t = 0.5; duration must not be zero.
    float t = std::clamp((seconds - from) / duration, 0.0f, 1.0f);
    return platform::EaseValue(ease, t);
}
}  // namespace

void MoneyText::Fields(platform::FieldVisitor& f) { f("_text", _text); }

MoneyText::Look MoneyText::LookAt(Kind kind, float s) {
    using platform::Ease;
    Look l;
    if (kind == Kind::GoalMoney) {
        // A relative rise starts from where the one before it left the text.
        l.rise = 10 * Part(s, 0, 0.3f, Ease::Default) + 40 * Part(s, 0.6f, 0.3f, Ease::InBack);
        // Both branches give 1 at 0.6 s, so the alpha does not jump there.
        l.alpha = s < 0.6f ? 0.3f + 0.7f * Part(s, 0, 0.6f, Ease::Default) : 1 - Part(s, 0.6f, 0.3f, Ease::InExpo);
    } else {
        l.rise = 40 * Part(s, 0, 0.6f, Ease::OutQuad);
        l.alpha = 1 - Part(s, 0, 0.6f, Ease::InCubic);
    }
    return l;
}

// Must match the end of the last stretch in LookAt: 0.6 + 0.3 for "$".
float MoneyText::FadedAt(Kind kind) { return kind == Kind::GoalMoney ? 0.9f : 0.6f; }

float MoneyText::EndsAt(Kind kind) { return kind == Kind::GoalMoney ? 3.9f : 1.6f; }

std::string MoneyText::TextFor(Kind kind, Amount amount) {
    return std::string(kind == Kind::GoalMoney ? "$" : "+").append(PriceText(amount));
}

void MoneyText::ShowGoalMoney(Amount number) { Show(Kind::GoalMoney, number); }

void MoneyText::ShowAddNumber(Amount number) { Show(Kind::AddNumber, number); }

void MoneyText::Show(Kind kind, Amount number) {
    platform::Text* text = _text.Get();
    if (!text) return;
    SetAmount(kind, number);
    platform::Color c = text->GetColor();
    // A reused popup ended its last run at alpha 0.
    c.a = 1;
    text->SetColor(c);
}

void MoneyText::SetAmount(Kind kind, Amount amount) {
    if (platform::Text* text = _text.Get()) text->SetText(TextFor(kind, amount));
}

void MoneyText::Apply(Kind kind, float seconds, platform::Vec2 start) {
    platform::Text* text = _text.Get();
    if (!text) return;
    Look l = LookAt(kind, seconds);
    platform::Color c = text->GetColor();
    c.a = l.alpha;
    text->SetColor(c);
    platform::SceneObject& o = text->Object();
    // Measured from start, not the current position, so repeated calls do not add up.
    o.SetLocalPosition({start.x, start.y + l.rise, o.LocalPosition().z});
}
