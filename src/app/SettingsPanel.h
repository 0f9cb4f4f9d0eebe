#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace platform {
class SceneObject;
class Slider;
class Text;
}  // namespace platform

namespace app {

class GameAudio;

// The sound settings a player reaches without keys: a small button opens a panel with music and
// effects on/off and the volume; the button shows a mark while nothing can be heard. Escape opens
// and closes the panel too. The choices live in GameAudio, which keeps them in "Settings".
// Buttons in data call "SettingsPanel.Toggle", "SettingsPanel.ToggleMusic" and
// "SettingsPanel.ToggleEffects" on this object; the volume slider is read every frame.
// Editor fields: _audio, _panel, _mutedMark, _musicText, _effectsText, _volumeSlider, _volumeText.
class SettingsPanel : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnCreate() override;
    void OnFrame() override;

    bool IsOpen() const;
    void Toggle();
    void ToggleMusic();
    void ToggleEffects();

private:
    // Shows the audio's state; a slider the player moved sets the volume first.
    void Refresh();

    platform::Ref<GameAudio> _audio;
    platform::Ref<platform::SceneObject> _panel;
    platform::Ref<platform::SceneObject> _mutedMark;
    platform::Ref<platform::Text> _musicText;
    platform::Ref<platform::Text> _effectsText;
    platform::Ref<platform::Slider> _volumeSlider;
    platform::Ref<platform::Text> _volumeText;

    // The slider value last shown; a different value means the player moved it.
    float _shownVolume = -1;
};

}  // namespace app
