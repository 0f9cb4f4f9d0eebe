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
class GameHaptics;

// The settings a player reaches without keys: a small button opens a panel with music and effects
// on/off, the volume and vibration on/off; the button shows a mark while nothing can be heard.
// Escape opens and closes the panel too. Play stands still while it is open. The sound choices
// live in GameAudio, which keeps them in "Settings"; vibration lives in GameHaptics.
// Buttons in data call "SettingsPanel.Toggle", "SettingsPanel.ToggleMusic",
// "SettingsPanel.ToggleEffects" and "SettingsPanel.ToggleVibration" on this object; the volume
// slider is read every frame.
// Editor fields: _audio, _haptics, _panel, _mutedMark, _musicText, _effectsText, _vibrationText,
// _volumeSlider, _volumeText.
class SettingsPanel : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnCreate() override;
    void OnDisable() override;
    void OnFrame() override;

    bool IsOpen() const;
    void Toggle();
    void ToggleMusic();
    void ToggleEffects();
    void ToggleVibration();

private:
    // Shows the audio's state; a slider the player moved sets the volume first.
    void Refresh();

    platform::Ref<GameAudio> _audio;
    platform::Ref<GameHaptics> _haptics;
    platform::Ref<platform::SceneObject> _panel;
    platform::Ref<platform::SceneObject> _mutedMark;
    platform::Ref<platform::Text> _musicText;
    platform::Ref<platform::Text> _effectsText;
    platform::Ref<platform::Text> _vibrationText;
    platform::Ref<platform::Slider> _volumeSlider;
    platform::Ref<platform::Text> _volumeText;

    // The slider value last shown; a different value means the player moved it.
    float _shownVolume = -1;
};

}  // namespace app
