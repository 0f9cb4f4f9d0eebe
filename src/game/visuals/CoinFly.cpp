/*
 * While enabled, listens for the away-collected event and answers it with Fly, which can also be
 * called directly. Fly brings both ends of the flight into the root's local canvas pixels, then
 * makes the coins and gives each its own tween. A tween destroys its coin on completion, so
 * nothing here runs per frame; _coins holds only references, for Flying to count.
 */
#include "game/visuals/CoinFly.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/GameEvents.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/EventBus.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<CoinFly>("CoinFly");
constexpr const char* kCoinSprite = "sprites/CenterCircle";
// The last coin takes this much longer than the first, so they land one after another.
constexpr float kStagger = 0.6f;
}  // namespace

void CoinFly::Fields(platform::FieldVisitor& f) {
    f("_from", _from);
    f("_to", _to);
    f("_root", _root);
    f("_count", _count);
    f("_seconds", _seconds);
    f("_size", _size);
    f("_color", _color);
}

void CoinFly::OnEnable() {
    _subscription = platform::EventBus::Subscribe(GameEvents::kAwayCollected, [this] { Fly(); });
}

void CoinFly::OnDisable() {
    if (_subscription >= 0) platform::EventBus::Unsubscribe(_subscription);
    // -1 stands for no subscription, so a repeated disable does not unsubscribe twice.
    _subscription = -1;
}

size_t CoinFly::Flying() const {
    // Coins that have landed stay listed as empty references until the next Fly, so the list's
    // size would count too many.
    return static_cast<size_t>(std::count_if(_coins.begin(), _coins.end(), [](const auto& c) { return c.Get() != nullptr; }));
}

void CoinFly::Fly() {
    platform::RectTransform* root = _root.Get();
    platform::SceneObject* from = _from.Get();
    platform::SceneObject* to = _to.Get();
    platform::Canvas* canvas = root ? root->Object().GetBehaviourInParent<platform::Canvas>() : nullptr;
    const platform::Camera* camera = platform::Camera::Main();
    // Checked before anything is made, so a flight starts with both ends known or not at all; the
    // scale is a divisor below.
    if (!root || !from || !to || !canvas || !camera || canvas->ScaleFactor() <= 0) return;
    // Drops landed coins so the list does not grow with every flight, while those of an earlier
    // flight still in the air stay counted.
    std::erase_if(_coins, [](const auto& c) { return !c; });
    // Both ends in the root's canvas pixels: a UI object's world position is its screen point, a
    // field object's goes through the camera.
    const float scale = canvas->ScaleFactor();
    const platform::Vec3 centre = root->Object().Position();
    auto toLocal = [&](platform::Vec3 screen) {
        // With the root's centre at x 400 and a scale of 2, screen x 500 becomes 50.
        return platform::Vec2{(screen.x - centre.x) / scale, (screen.y - centre.y) / scale};
    };
    const platform::Vec2 start = toLocal(from->Position());
    const platform::Vec2 end = toLocal(camera->WorldToScreenPoint(to->Position()));
    // A count of zero or less still sends one coin, which also keeps the division by `count` below
    // valid.
    const int count = std::clamp(_count, 1, 64);
    for (int i = 0; i < count; ++i) {
        platform::SceneObject& coin = root->Object().GetScene()->CreateObject("Coin" + std::to_string(i), &root->Object());
        auto& rect = coin.AddBehaviour<platform::RectTransform>();
        rect.SetSizeDelta({_size, _size});
        // A spray around the button on a golden-angle spiral: spread evenly, the same every time.
        const float angle = 2.39996f * static_cast<float>(i), reach = _size * 0.9f * std::sqrt(static_cast<float>(i) + 0.5f);
        // At size 30 the first coin starts about 19 pixels from the button's centre and the
        // twelfth about 92.
        const platform::Vec2 at = start + platform::Vec2{std::cos(angle), std::sin(angle)} * reach;
        rect.SetAnchoredPosition(at);
        auto& image = coin.AddBehaviour<platform::Image>();
        image.SetSprite(kCoinSprite);
        image.SetColor(_color);
        // Keeps a coin from catching presses meant for the UI beneath it.
        image.SetRaycastTarget(false);
        platform::RectTransform* r = &rect;
        // The completion callback holds this reference rather than the raw pointer, since the coin
        // may be gone by then.
        platform::Ref<platform::SceneObject> handle(&coin);
        // With 12 coins and 0.6 seconds the first flies 0.6 and the last 0.93: `i` stops at 11, so
        // the full stagger is never quite reached.
        const float seconds = _seconds * (1 + kStagger * static_cast<float>(i) / static_cast<float>(count));
        platform::Tween::To([r] { return r->AnchoredPosition(); }, [r](platform::Vec2 v) { r->SetAnchoredPosition(v); }, end,
                            seconds)
            .SetEase(platform::Ease::InQuad)
            .SetRealtime()
            .SetTarget(rect)
            .OnComplete([handle] {
                if (platform::SceneObject* c = handle.Get()) platform::Destroy(*c);
            });
        _coins.push_back(handle);
    }
}
