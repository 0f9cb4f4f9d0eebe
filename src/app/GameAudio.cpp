#include "app/GameAudio.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Orvane/sound/SoundManager.h"
#include "game/GameEvents.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/EventBus.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/save/SaveStore.h"

namespace app {

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<GameAudio>("GameAudio");

struct Cue {
    const char* event;
    const char* clip;
    bool rateLimited;
    // The clip is one of a scale, "<clip>_1" to "<clip>_<kBumperSteps>", picked by the number the
    // notification carries.
    bool pitched = false;
};
constexpr Cue kCues[] = {
    {GameEvents::kShot, "shoot", true},
    {GameEvents::kBumperHit, "bumper_hit", true, true},
    {GameEvents::kCash, "coin", true},
    {GameEvents::kPurchase, "upgrade", false},
    {GameEvents::kMerge, "merge", false},
    {GameEvents::kUnlock, "unlock", false},
    {GameEvents::kLevelComplete, "complete", false},
    {GameEvents::kRefused, "refusal", true},
};
}  // namespace

void GameAudio::Fields(platform::FieldVisitor& f) {
    f("_soundManager", _soundManager);
    f("_music", _music);
    f("_hitInterval", _hitInterval);
}

void GameAudio::OnEnable() {
    Load();
    for (const Cue& cue : kCues) {
        std::string clip = cue.clip;
        bool limited = cue.rateLimited;
        if (cue.pitched) {
            _subscriptions.push_back(platform::EventBus::Subscribe(cue.event, [this, clip, limited] {
                const double number = platform::EventBus::Value();
                if (number > 0 && (_lowestHit <= 0 || number < _lowestHit)) _lowestHit = number;
                Play(clip + "_" + std::to_string(PitchStep(number, _lowestHit)), limited, clip);
            }));
        } else {
            _subscriptions.push_back(platform::EventBus::Subscribe(cue.event, [this, clip, limited] { Play(clip, limited); }));
        }
    }
    // A new level starts its bumpers over at its own number: the scale starts over with it.
    _subscriptions.push_back(platform::EventBus::Subscribe(GameEvents::kLevelComplete, [this] { _lowestHit = 0; }));
}

int GameAudio::PitchStep(double number, double lowest) {
    if (!(number > 0) || !(lowest > 0) || number <= lowest) return 1;
    const double doublings = std::round(std::log2(number / lowest));
    return 1 + static_cast<int>(std::min(doublings, static_cast<double>(kBumperSteps - 1)));
}

void GameAudio::OnDisable() {
    for (int id : _subscriptions) platform::EventBus::Unsubscribe(id);
    _subscriptions.clear();
}

void GameAudio::OnFirstFrame() {
    _started = true;
    Apply();
}

std::vector<std::string> GameAudio::CueClips() {
    std::vector<std::string> clips;
    for (const Cue& cue : kCues) {
        if (!cue.pitched) {
            clips.emplace_back(cue.clip);
            continue;
        }
        for (int step = 1; step <= kBumperSteps; ++step) {
            std::string name(cue.clip);
            name += '_';
            name += std::to_string(step);
            clips.push_back(std::move(name));
        }
    }
    return clips;
}

void GameAudio::OnFrame() {
    using platform::Input;
    using platform::Key;
    // The cues' clips are asked for one a frame from the first frame on: a cue's first play then
    // neither looks for its file nor waits for it to be read, and the output has its samples by
    // then. One a frame, as finding a file costs the browser's file system a few failed looks.
    static const std::vector<std::string> kClips = CueClips();
    if (_preloaded < kClips.size() && !_muted && _effectsOn)
        if (Orvane::SoundManager* sound = _soundManager.Get()) sound->Preload(kClips[_preloaded++]);
    if (Input::KeyDown(Key::M)) SetMuted(!_muted);
    if (Input::KeyDown(Key::Plus)) SetVolume(_volume + kVolumeStep);
    if (Input::KeyDown(Key::Minus)) SetVolume(_volume - kVolumeStep);
}

void GameAudio::SetMuted(bool muted) {
    _muted = muted;
    Apply();
    Save();
}

void GameAudio::SetMusicOn(bool on) {
    _musicOn = on;
    if (on) _muted = false;
    Apply();
    Save();
}

void GameAudio::SetEffectsOn(bool on) {
    _effectsOn = on;
    if (on) _muted = false;
    Apply();
    Save();
}

void GameAudio::SetVolume(float db) {
    _volume = std::clamp(db, kMinVolume, 0.0f);
    Apply();
    Save();
}

void GameAudio::Play(const std::string& clip, bool rateLimited, const std::string& limitKey) {
    Orvane::SoundManager* sound = _soundManager.Get();
    if (!sound || _muted || !_effectsOn) return;
    if (rateLimited) {
        double now = platform::Runtime::Current().RealTime();
        auto [it, fresh] = _lastPlayed.try_emplace(limitKey.empty() ? clip : limitKey, now);
        if (!fresh) {
            if (now - it->second < _hitInterval) return;
            it->second = now;
        }
    }
    sound->PlaySe(clip, 0, false, false);
}

// Muting silences what already plays too: the music keeps its place under a silent offset.
// The sound manager refuses music that would be silent, so music that could not start (the
// game started muted or with music off) is started once it can be heard.
void GameAudio::Apply() {
    Orvane::SoundManager* sound = _soundManager.Get();
    if (!sound) return;
    constexpr float kSilent = kMinVolume * 10;
    sound->SetMasterVolume(_muted ? kSilent : _volume);
    sound->SetBgmVolume(_musicOn ? 0 : kSilent);
    sound->SetSeVolume(_effectsOn ? 0 : kSilent);
    // The volumes are set first because the manager judges by them whether music would be silent.
    // The BgmPlaying test keeps a mere volume change from starting the loop again.
    if (_started && !_muted && _musicOn && !_music.empty() && !sound->BgmPlaying()) sound->PlayBgm(_music);
}

void GameAudio::Save() const {
    if (auto* store = platform::Runtime::Current().Store())
        store->OpenWrite(kRecord)
            .Write("Muted", _muted)
            .Write("MasterVolume", _volume)
            .Write("Music", _musicOn)
            .Write("Effects", _effectsOn)
            .Commit();
}

void GameAudio::Load() {
    auto* store = platform::Runtime::Current().Store();
    if (!store) return;
    auto record = store->OpenRead(kRecord);
    if (!record) return;
    // Entries are read one by one, so one that is absent leaves its field as it was. The fields
    // are set directly, since the setters would write the record back halfway through reading it.
    bool flag = false;
    float volume = 0;
    if (record->TryRead("Muted", flag)) _muted = flag;
    if (record->TryRead("Music", flag)) _musicOn = flag;
    if (record->TryRead("Effects", flag)) _effectsOn = flag;
    if (record->TryRead("MasterVolume", volume)) _volume = std::clamp(volume, kMinVolume, 0.0f);
}

}  // namespace app
