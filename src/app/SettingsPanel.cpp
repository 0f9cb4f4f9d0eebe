/*
 * Runs the settings panel: it opens and closes it, holds play while it is open, and keeps its
 * switches and slider in line with the audio and haptics objects. Button presses arrive through
 * named click bindings, Escape through OnFrame. Each action changes the audio or haptics object
 * and then calls Refresh, which redraws from their current state, so the panel keeps no copy of
 * the settings apart from the last slider position.
 */
#include "app/SettingsPanel.h"

#include <cmath>
#include <string>

#include "app/GameAudio.h"
#include "app/GameHaptics.h"
#include "app/PlayPause.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/ui/ClickBindings.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace app {

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<SettingsPanel>("SettingsPanel");

// The method is a template argument, so the lambda needs no capture to know which one to call.
// Objects without a SettingsPanel ignore the click.
template <void (SettingsPanel::*Action)()>
void Bind(const char* name) {
    platform::ClickBindings::Add(name, [](platform::SceneObject& o) {
        if (auto* p = o.GetBehaviour<SettingsPanel>()) (p->*Action)();
    });
}
const bool kBound = (Bind<&SettingsPanel::Toggle>("SettingsPanel.Toggle"),
                     Bind<&SettingsPanel::ToggleMusic>("SettingsPanel.ToggleMusic"),
                     Bind<&SettingsPanel::ToggleEffects>("SettingsPanel.ToggleEffects"),
                     Bind<&SettingsPanel::ToggleVibration>("SettingsPanel.ToggleVibration"), true);

constexpr platform::Color kOn{0.31f, 0.82f, 0.48f, 1};
constexpr platform::Color kOff{0.6f, 0.62f, 0.7f, 1};

void ShowSwitch(platform::Text* text, bool on) {
    if (!text) return;
    text->SetText(on ? "ON" : "OFF");
    text->SetColor(on ? kOn : kOff);
}
}  // namespace

void SettingsPanel::Fields(platform::FieldVisitor& f) {
    f("_audio", _audio);
    f("_haptics", _haptics);
    f("_panel", _panel);
    f("_mutedMark", _mutedMark);
    f("_musicText", _musicText);
    f("_effectsText", _effectsText);
    f("_vibrationText", _vibrationText);
    f("_volumeSlider", _volumeSlider);
    f("_volumeText", _volumeText);
}

void SettingsPanel::OnCreate() {
    if (platform::SceneObject* panel = _panel.Get()) panel->SetActive(false);
}

// Releases the hold with the panel's behaviour; otherwise game time could stay at 0 with nothing
// left to restart it.
void SettingsPanel::OnDisable() { PlayPause::Hold(PlayPause::kSettings, false); }

bool SettingsPanel::IsOpen() const {
    const platform::SceneObject* panel = _panel.Get();
    return panel && panel->ActiveSelf();
}

void SettingsPanel::Toggle() {
    platform::SceneObject* panel = _panel.Get();
    if (!panel) return;
    panel->SetActive(!panel->ActiveSelf());
    PlayPause::Hold(PlayPause::kSettings, panel->ActiveSelf());
    // The slider shows the volume as it is now, not a value left from the last time.
    _shownVolume = -1;
    Refresh();
}

void SettingsPanel::ToggleMusic() {
    // While muted the argument is true whatever musicOn says, matching the switch that then reads
    // OFF. Unmuted, it simply flips.
    if (GameAudio* audio = _audio.Get()) audio->SetMusicOn(!audio->musicOn() || audio->muted());
    Refresh();
}

void SettingsPanel::ToggleEffects() {
    if (GameAudio* audio = _audio.Get()) audio->SetEffectsOn(!audio->effectsOn() || audio->muted());
    Refresh();
}

void SettingsPanel::ToggleVibration() {
    if (GameHaptics* haptics = _haptics.Get()) haptics->SetOn(!haptics->on());
    Refresh();
}

void SettingsPanel::OnFrame() {
    if (platform::Input::KeyDown(platform::Key::Escape)) Toggle();
    Refresh();
}

void SettingsPanel::Refresh() {
    GameAudio* audio = _audio.Get();
    if (!audio) return;
    // Updated before the open check, because the mark has to follow the sound while the panel is
    // closed too.
    if (platform::SceneObject* mark = _mutedMark.Get()) mark->SetActive(audio->Silent());
    if (!IsOpen()) return;
    // While muted every switch reads off: a press on either turns that sound on again.
    ShowSwitch(_musicText.Get(), audio->musicOn() && !audio->muted());
    ShowSwitch(_effectsText.Get(), audio->effectsOn() && !audio->muted());
    if (const GameHaptics* haptics = _haptics.Get()) ShowSwitch(_vibrationText.Get(), haptics->on());
    // Maps volumes from kMinVolume to 0 onto slider values 0 to 1: a slider at 0.25 gives 0.75 *
    // kMinVolume, which the text shows as 25%.
    constexpr float kRange = -GameAudio::kMinVolume;
    if (platform::Slider* slider = _volumeSlider.Get()) {
        // A slider that differs from the value left here last time was moved by the player, so it
        // sets the volume. After Toggle the stored value is -1, and the slider only follows the
        // volume.
        if (_shownVolume >= 0 && slider->Value() != _shownVolume)
            audio->SetVolume(GameAudio::kMinVolume + slider->Value() * kRange);
        _shownVolume = (audio->volume() - GameAudio::kMinVolume) / kRange;
        slider->SetValue(_shownVolume);
        // Read back from the slider, so that any adjustment SetValue makes is not taken for a
        // player's move on the next frame.
        _shownVolume = slider->Value();
    }
    if (platform::Text* text = _volumeText.Get())
        text->SetText(std::to_string(static_cast<int>(std::lround((audio->volume() - GameAudio::kMinVolume) / kRange * 100))) + "%");
}

}  // namespace app
