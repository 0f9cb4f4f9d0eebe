#pragma once
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"

namespace Orvane {

// Music on two alternating channels with fade-out, fade-in, overlap and queueing, effects on a
// small pool of channels, three volume offsets and a mute flag, and a cache of loaded clips.
// Every level is in decibels: 0 dB is full level, and a request whose total level is at or
// below the silence threshold is not played. No operation reports an error to its caller.
class SoundManager : public platform::Behaviour {
public:
    // The overlap that queues a track to start once the current one has ended.
    static constexpr float OverlapDurationUntilEnd = -std::numeric_limits<float>::infinity();
    // What PlaySe returns when nothing was played.
    static constexpr std::int32_t NotPlayed = -2147483647;

    SoundManager();
    ~SoundManager() override;

    // The manager created last, or null when there is none.
    static SoundManager* Instance();

    void Fields(platform::FieldVisitor& f) override;
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;

    // While muted new requests are ignored; what already plays goes on.
    bool Muted() const { return muted; }
    void SetMuted(bool m) { muted = m; }
    // Offsets in dB; a change reaches playing channels at the next update.
    float MasterVolume() const { return masterVolume; }
    void SetMasterVolume(float db) { masterVolume = db; }
    float SeVolume() const { return seVolume; }
    void SetSeVolume(float db) { seVolume = db; }
    float BgmVolume() const { return bgmVolume; }
    void SetBgmVolume(float db) { bgmVolume = db; }
    bool BgmPlaying() const;
    bool BgmLooping() const;
    // The clip name on the current music channel; empty when it holds none.
    std::optional<std::string> BgmName() const;

    // Durations in seconds of real time, levels in dB. The new track starts
    // fadeOutDuration - overlapDuration seconds after the request.
    void PlayBgm(const std::string& name, float volume = 0, bool loop = true, float fadeOutDuration = 0.5f,
                 float fadeInDuration = 0, float overlapDuration = 0, bool ignoreSame = true);
    // Queues a track to start once the current one has ended (never, while it loops).
    void ReserveBgm(const std::string& name, float volume = 0, bool loop = true, float fadeInDuration = 0,
                    bool ignoreSame = true);
    void StopBgm(float fadeDuration = 0.5f);
    // The effect channel used, or NotPlayed.
    std::int32_t PlaySe(const std::string& name, float volume = 0, bool loop = false, bool stopSame = true,
                        float pitch = 1, float delay = 0, bool useNativeAudio = false);
    // Indexes outside the effect pool are ignored.
    void SetSePitch(std::int32_t channelIndex, float pitch);
    void SetSeVolume(std::int32_t channelIndex, float volume);
    void StopSe(std::int32_t channelIndex, float fadeDuration = 0);
    void StopSe(const std::string& name, float fadeDuration = 0);
    void StopAllLoopSe();
    void StopAllSe();
    void StopAll(bool immediately = false);
    // Advances the cache and every channel; called each frame with the real frame time unless
    // autoUpdate is off.
    void ManualUpdate(float deltaTime);
    // Starts loads without holding the clips, so they may be evicted again.
    void Preload(const std::vector<std::string>& names, bool useNativeAudio = false);
    void Preload(const std::string& name, bool useNativeAudio = false);
    void UnloadUnused();
    bool IsClipLoading(const std::string& name) const;
    bool IsAnyClipLoading(const std::vector<std::string>& names) const;
    void Dispose();

    // 20 log10(value), or the most negative float for values of 0 or less.
    static float ToDecibel(float value);
    // 10^(decibel / 20): the linear gain of a level.
    static float FromDecibel(float decibel);

private:
    friend class SoundManagerTestAccess;
    class Clip;
    class ClipManager;
    class Channel;

    std::unique_ptr<Channel> CreateChannel(const std::string& name);
    void PlayBgmInternal(const std::optional<std::string>& clipName, float volume, bool loop, float fadeOutDuration,
                         float fadeInDuration, float overlapDuration, bool ignoreSame);
    Channel& CurrentBgmChannel() const;

    std::int32_t seChannelCount = 4;
    float masterVolume = 0;
    float bgmVolume = 0;
    float seVolume = 0;
    bool muted = false;
    std::string assetRootPath;
    float silenceDb = -80;
    std::int32_t clipCacheSize = 32;
    bool autoUpdate = true;

    std::vector<std::unique_ptr<Channel>> seChannels;
    std::array<std::unique_ptr<Channel>, 2> bgmChannels;
    std::int32_t nextBgmChannelIndex = 0;
    std::unique_ptr<ClipManager> clipManager;
    bool bgmReserved = false;
};

}  // namespace Orvane
