/*
 * Animates a demo scene from the run's clock and reacts to clicks on its button. The class is
 * registered by name during static initialisation; on creation an object stores itself as the
 * run's instance and attaches the click handler, and each frame then moves the slider and spinner
 * and times the bursts. The game report reads the click count through that stored instance.
 */
#include "app/DemoDriver.h"

#include <cmath>

#include "app/GameReport.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/RunInstances.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/TextLabel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace app {

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<DemoDriver>("DemoDriver");
constexpr float kBurstEvery = 1.5f;
constexpr float kFillSeconds = 4;

const bool kReported = GameReport::Add("demo", [](nlohmann::ordered_json& game) {
    DemoDriver* demo = platform::RunInstance<DemoDriver>();
    if (demo && demo->ObjectPtr()) game["demo_clicks"] = demo->Clicks();
});
}  // namespace

void DemoDriver::Fields(platform::FieldVisitor& f) {
    f("button", _button);
    f("counter", _counter);
    f("label", _label);
    f("burst", _burst);
    f("slider", _slider);
    f("spinner", _spinner);
}

void DemoDriver::OnCreate() {
    platform::RunInstance<DemoDriver>() = this;
    if (auto* b = _button.Get())
        b->AddListener([this] {
            ++_clicks;
            if (auto* t = _counter.Get()) t->SetText("Clicks: <b><color=#ffd040>" + std::to_string(_clicks) + "</color></b>");
            // Shows 2 to the power of the clicks: 3 clicks give 8. The exponent stops at 30, for
            // 1073741824, as a larger one would not fit an int.
            if (auto* l = _label.Get()) l->SetText(std::to_string(1 << std::min(_clicks, 30)));
            if (auto* p = _burst.Get()) p->Play();
        });
}

void DemoDriver::OnFrame() {
    platform::Runtime& rt = platform::Runtime::Current();
    // At 5 s the remainder is 1, so the slider stands at 0.25.
    if (auto* s = _slider.Get()) s->SetValue(std::fmod(static_cast<float>(rt.Time()), kFillSeconds) / kFillSeconds);
    if (auto* o = _spinner.Get()) o->SetLocalRotation(platform::Quat::Euler(0, 0, static_cast<float>(rt.Time()) * 90));
    _sinceBurst += rt.DeltaTime();
    if (_sinceBurst >= kBurstEvery) {
        // Time beyond the interval is dropped, so a long frame plays one burst.
        _sinceBurst = 0;
        if (auto* p = _burst.Get()) p->Play();
    }
}

}  // namespace app
