#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace platform {
class Button;
class ParticleEffect;
class SceneObject;
class Slider;
class Text;
class TextLabel;
}  // namespace platform

namespace app {

// Drives the demo scene: the slider fills over 4 s and starts again, a burst plays every 1.5 s
// and on every click of the button, which also counts its clicks on the label and the text, and
// the spinner turns. Editor fields: button, counter, label, burst, slider, spinner.
class DemoDriver : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnCreate() override;
    void OnFrame() override;
    int Clicks() const { return _clicks; }

private:
    platform::Ref<platform::Button> _button;
    platform::Ref<platform::Text> _counter;
    platform::Ref<platform::TextLabel> _label;
    platform::Ref<platform::ParticleEffect> _burst;
    platform::Ref<platform::Slider> _slider;
    platform::Ref<platform::SceneObject> _spinner;
    int _clicks = 0;
    float _sinceBurst = 0;
};

}  // namespace app
