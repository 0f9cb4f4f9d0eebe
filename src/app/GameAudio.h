#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace Orvane {
class SoundManager;
}

namespace app {

// The game's sound: plays the music loop, turns gameplay notifications ("Shot", "BumperHit",
// "Cash", "Purchase", "Merge", "Unlock", "LevelComplete", "Refused") into effects through the sound
// manager, and keeps the player's choices: mute, music on/off, effects on/off and the volume.
// Frequent effects are rate-limited, so thousands of hits a second stay one hit sound every
// `_hitInterval` seconds.
// Keys: M toggles mute, + and - change the volume in 3 dB steps. Everything is kept in the
// "Settings" record.
class GameAudio : public platform::Behaviour {
public:
    static constexpr const char* kRecord = "Settings";
    static constexpr float kVolumeStep = 3;
    static constexpr float kMinVolume = -30;
    // Bumper hits play "bumper_hit_1" to "bumper_hit_8", a scale that climbs one note per doubling
    // of the bumper's number above the lowest number hit in the level.
    static constexpr int kBumperSteps = 8;
    // The note of a hit, 1 to kBumperSteps: 1 at or below `lowest` (and for no number).
    static int PitchStep(double number, double lowest);

    void Fields(platform::FieldVisitor& f) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFirstFrame() override;
    void OnFrame() override;

    bool muted() const { return _muted; }
    bool musicOn() const { return _musicOn; }
    bool effectsOn() const { return _effectsOn; }
    float volume() const { return _volume; }
    // Nothing can be heard: muted, or both music and effects off.
    bool Silent() const { return _muted || (!_musicOn && !_effectsOn); }
    void SetMuted(bool muted);
    // Turning music or effects on also lifts a mute, so a player without keys can always undo it.
    void SetMusicOn(bool on);
    void SetEffectsOn(bool on);
    // Master volume in dB, clamped to kMinVolume..0.
    void SetVolume(float db);

private:
    // Every clip a cue may play, in the order of the cues.
    static std::vector<std::string> CueClips();
    // Rate-limited clips share one limit per `limitKey` (the clip's own name when empty).
    void Play(const std::string& clip, bool rateLimited, const std::string& limitKey = "");
    void Apply();
    void Save() const;
    void Load();

    platform::Ref<Orvane::SoundManager> _soundManager;
    std::string _music = "bgm_loop";
    float _hitInterval = 0.06f;
    double _lowestHit = 0;  // the lowest bumper number hit in this level, 0 before the first

    bool _muted = false;
    bool _musicOn = true;
    bool _effectsOn = true;
    float _volume = 0;
    bool _started = false;
    size_t _preloaded = 0;  // cue clips asked for ahead of their first play
    std::vector<int> _subscriptions;
    std::map<std::string, double> _lastPlayed;
};

}  // namespace app
