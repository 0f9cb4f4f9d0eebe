/*
 * Turns play, stop and volume requests into work for two music channels and a pool of effect
 * channels, with the clips drawn from one shared cache. OnCreate builds the channels and the
 * cache, ManualUpdate advances them, and Dispose takes them down. A non-null clipManager marks the
 * manager as live, so methods that need the music channels or the cache test it first. Music
 * alternates between its channels: nextBgmChannelIndex names the one the next track will take, and
 * the other is the current one.
 */
#include "Orvane/sound/SoundManager.h"

#include <cmath>

#include "Orvane/sound/Channel.h"
#include "Orvane/sound/ClipManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/RunInstances.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace Orvane {

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<SoundManager>("Orvane.SoundManager");
}  // namespace

// Defined here rather than in the header because the unique_ptr members need the complete Channel
// and ClipManager types to destroy what they hold.
SoundManager::SoundManager() = default;
SoundManager::~SoundManager() = default;

SoundManager* SoundManager::Instance() { return platform::RunInstance<SoundManager>(); }

void SoundManager::Fields(platform::FieldVisitor& f) {
    f("seChannelCount", seChannelCount);
    f("masterVolume", masterVolume);
    f("bgmVolume", bgmVolume);
    f("seVolume", seVolume);
    f("muted", muted);
    f("assetRootPath", assetRootPath);
    f("silenceDb", silenceDb);
    f("clipCacheSize", clipCacheSize);
    f("autoUpdate", autoUpdate);
}

void SoundManager::OnCreate() {
    bgmChannels[0] = CreateChannel("BgmChannel0");
    bgmChannels[1] = CreateChannel("BgmChannel1");
    for (std::int32_t i = 0; i < seChannelCount; ++i) seChannels.push_back(CreateChannel("SeChannel" + std::to_string(i)));
    clipManager = std::make_unique<ClipManager>(assetRootPath, clipCacheSize);
    // Published last, when the channels and the cache are ready for callers.
    platform::RunInstance<SoundManager>() = this;
}

void SoundManager::OnFrame() {
    // Unscaled time keeps fades and delays running at normal speed when game time is slowed or
    // stopped.
    if (autoUpdate) ManualUpdate(platform::Time::UnscaledDelta());
}

void SoundManager::OnDestroy() {
    Dispose();
    platform::RunInstance<SoundManager>() = nullptr;
}

// Each channel plays on an audio source of its own, on a child object of the manager.
std::unique_ptr<SoundManager::Channel> SoundManager::CreateChannel(const std::string& name) {
    platform::SceneObject& child = Object().GetScene()->CreateObject(name, &Object());
    return std::make_unique<Channel>(&child.AddBehaviour<platform::AudioSource>());
}

// The index is 0 or 1, so the subtraction gives the other channel. The channels must exist, which
// is why callers test clipManager before coming here.
SoundManager::Channel& SoundManager::CurrentBgmChannel() const { return *bgmChannels[static_cast<size_t>(1 - nextBgmChannelIndex)]; }

bool SoundManager::BgmPlaying() const {
    // During a crossfade either channel may be the one sounding, so both count, while BgmLooping
    // and BgmName ask the current channel alone.
    return clipManager && (bgmChannels[0]->Playing() || bgmChannels[1]->Playing());
}

bool SoundManager::BgmLooping() const {
    if (!clipManager) return false;
    const Channel& c = CurrentBgmChannel();
    return c.Playing() && c.Looping();
}

std::optional<std::string> SoundManager::BgmName() const {
    if (!clipManager) return std::nullopt;
    const std::string* name = CurrentBgmChannel().ClipName();
    return name ? std::optional<std::string>(*name) : std::nullopt;
}

void SoundManager::PlayBgm(const std::string& name, float volume, bool loop, float fadeOutDuration,
                           float fadeInDuration, float overlapDuration, bool ignoreSame) {
    // Levels in dB add up: master -10, music -20 and volume -50 make -80, which is not above the
    // default threshold, so the request is dropped. The current track is then left untouched.
    if (muted || masterVolume + bgmVolume + volume <= silenceDb) return;
    PlayBgmInternal(name, volume, loop, fadeOutDuration, fadeInDuration, overlapDuration, ignoreSame);
}

void SoundManager::ReserveBgm(const std::string& name, float volume, bool loop, float fadeInDuration, bool ignoreSame) {
    if (muted || masterVolume + bgmVolume + volume <= silenceDb) return;
    PlayBgm(name, volume, loop, 0, fadeInDuration, OverlapDurationUntilEnd, ignoreSame);
}

// Goes straight to the switch, so a stop works while muted. With no name, ignoreSame turns the
// call into a no-op when the current channel holds no clip.
void SoundManager::StopBgm(float fadeDuration) { PlayBgmInternal(std::nullopt, 0, false, fadeDuration, 0, 0, true); }

// The music switch: fades the current track out and starts the next one on the other channel,
// fadeOutDuration - overlapDuration seconds later; with OverlapDurationUntilEnd the next one
// waits, paused, until the current one's channel is free.
void SoundManager::PlayBgmInternal(const std::optional<std::string>& clipName, float volume, bool loop,
                                   float fadeOutDuration, float fadeInDuration, float overlapDuration, bool ignoreSame) {
    if (!clipManager) return;
    // After a reservation the current channel is the waiting one, so the name is compared with the
    // queued track, not with the one still sounding.
    if (ignoreSame && clipName == BgmName()) return;
    Channel& current = CurrentBgmChannel();
    // The infinite overlap is only a marker and is replaced by 0 before it can enter the delay.
    // The current track gets no Stop here, because it has to run to its own end.
    if (overlapDuration == OverlapDurationUntilEnd) {
        bgmReserved = true;
        overlapDuration = 0;
        fadeOutDuration = 0;
    } else {
        bgmReserved = false;
        if (current.Busy()) {
            current.Stop(fadeOutDuration, silenceDb);
        } else {
            // With nothing to fade out there is nothing to wait for: fade 0.5 and overlap 0.2 both
            // become 0, so the delay is 0. A negative overlap survives as a deliberate gap: -1
            // gives a delay of 1 second.
            fadeOutDuration = 0;
            overlapDuration = std::min(overlapDuration, 0.0f);
        }
    }
    // An empty name counts as no track, yet the current one has already been told to stop.
    if (clipName && !clipName->empty()) {
        std::shared_ptr<Clip> clip = clipManager->Load(*clipName, false);
        // With a fade-out of 0.5 and an overlap of 0.2, the delay is 0.3 seconds.
        bgmChannels[static_cast<size_t>(nextBgmChannelIndex)]->RequestPlay(std::move(clip), volume, masterVolume + bgmVolume, loop, 1,
                                                      fadeOutDuration - overlapDuration, fadeInDuration, bgmReserved,
                                                      silenceDb, false);
    }
    // Flipped even when no track was requested, so "current" then means the channel that was not
    // stopped.
    nextBgmChannelIndex = 1 - nextBgmChannelIndex;
}

std::int32_t SoundManager::PlaySe(const std::string& name, float volume, bool loop, bool stopSame, float pitch,
                                  float delay, bool useNativeAudio) {
    if (!clipManager || muted || masterVolume + seVolume + volume <= silenceDb) return NotPlayed;
    std::int32_t chosen = -1, freeCandidate = -1, oldestCandidate = -1;
    Channel::TimePoint earliestEnd = Channel::TimePoint::max();
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(seChannels.size()); ++i) {
        Channel& c = *seChannels[static_cast<size_t>(i)];
        if (c.Busy()) {
            const std::string* playing = c.ClipName();
            if (stopSame && playing && *playing == name) {
                // The first channel holding the same clip name is cut off and reused, which wins
                // over a free channel found earlier. The scan ends here, so further copies keep
                // playing.
                c.StopImmediately();
                chosen = i;
                break;
            }
            // Looping channels end at the latest time and so are never the oldest.
            if (c.EstimatedEndTime() < earliestEnd) {
                // Remembers the channel due to finish first: with ends at 5, 3 and 8 seconds, the
                // second is taken. On a tie the lower index stays.
                oldestCandidate = i;
                earliestEnd = c.EstimatedEndTime();
            }
        } else if (freeCandidate < 0) {
            freeCandidate = i;
        }
    }
    if (chosen < 0) chosen = freeCandidate >= 0 ? freeCandidate : oldestCandidate;
    // Reached with an empty pool, or when every channel is busy and none has an end before max().
    // Leaving before Load means a dropped request starts no load.
    if (chosen < 0) return NotPlayed;
    std::shared_ptr<Clip> clip = clipManager->Load(name, useNativeAudio);
    seChannels[static_cast<size_t>(chosen)]->RequestPlay(std::move(clip), volume, masterVolume + seVolume, loop, pitch, delay, 0, false,
                                    silenceDb, useNativeAudio);
    return chosen;
}

void SoundManager::SetSePitch(std::int32_t channelIndex, float pitch) {
    // The result of PlaySe can be passed in unchecked, since NotPlayed is negative and fails this
    // test. After Dispose the pool is empty and every index fails.
    if (channelIndex >= 0 && channelIndex < static_cast<std::int32_t>(seChannels.size()))
        seChannels[static_cast<size_t>(channelIndex)]->SetPitch(pitch);
}

void SoundManager::SetSeVolume(std::int32_t channelIndex, float volume) {
    if (channelIndex >= 0 && channelIndex < static_cast<std::int32_t>(seChannels.size()))
        seChannels[static_cast<size_t>(channelIndex)]->SetVolume(volume);
}

void SoundManager::StopSe(std::int32_t channelIndex, float fadeDuration) {
    if (channelIndex >= 0 && channelIndex < static_cast<std::int32_t>(seChannels.size()))
        seChannels[static_cast<size_t>(channelIndex)]->Stop(fadeDuration, silenceDb);
}

void SoundManager::StopSe(const std::string& name, float fadeDuration) {
    for (auto& c : seChannels) {
        // A channel without a clip gives null and is skipped. Unlike PlaySe, this stops every
        // channel with the name.
        const std::string* playing = c->ClipName();
        if (playing && *playing == name) c->Stop(fadeDuration, silenceDb);
    }
}

void SoundManager::StopAllLoopSe() {
    for (auto& c : seChannels)
        if (c->Looping()) c->StopImmediately();
}

void SoundManager::StopAllSe() {
    for (auto& c : seChannels) c->StopImmediately();
}

void SoundManager::StopAll(bool immediately) {
    // Only the music gets the half-second fade; the effects are cut at once in both cases.
    PlayBgmInternal(std::nullopt, 0, false, immediately ? 0.0f : 0.5f, 0, 0, true);
    StopAllSe();
}

void SoundManager::ManualUpdate(float deltaTime) {
    if (!clipManager) return;
    // The cache goes first so that a load finishing now is visible to the channels in this same
    // update.
    clipManager->ManualUpdate(deltaTime);
    for (auto& c : seChannels) c->ManualUpdate(deltaTime, masterVolume + seVolume, silenceDb);
    for (auto& c : bgmChannels) c->ManualUpdate(deltaTime, masterVolume + bgmVolume, silenceDb);
    // The queued track's pause lifts once the previous track's channel is free; it starts at
    // the next update, since its channel has already been updated here.
    if (bgmReserved && !bgmChannels[static_cast<size_t>(nextBgmChannelIndex)]->Busy()) {
        // The reservation flipped the index, so the next channel is the one that was playing and
        // the current one is the one waiting.
        CurrentBgmChannel().EndPause();
        bgmReserved = false;
    }
}

void SoundManager::Preload(const std::vector<std::string>& names, bool useNativeAudio) {
    if (!clipManager) return;
    // Each load moves to the head of the ranking, so the last name given ends up as the most
    // recently requested.
    for (auto& n : names) clipManager->Load(n, useNativeAudio);
}

void SoundManager::Preload(const std::string& name, bool useNativeAudio) {
    if (clipManager) clipManager->Load(name, useNativeAudio);
}

void SoundManager::UnloadUnused() {
    if (clipManager) clipManager->UnloadUnused();
}

// False does not mean ready: a name never requested and a clip that failed give false too.
bool SoundManager::IsClipLoading(const std::string& name) const { return clipManager && clipManager->IsLoading(name); }

bool SoundManager::IsAnyClipLoading(const std::vector<std::string>& names) const {
    for (auto& n : names)
        if (IsClipLoading(n)) return true;
    return false;
}

void SoundManager::Dispose() {
    // The null test covers a manager that was never set up or is already disposed, so OnDestroy
    // may follow an explicit Dispose. Channels go before the cache because they hold its clips.
    for (auto& c : bgmChannels)
        if (c) c->Dispose();
    for (auto& c : seChannels) c->Dispose();
    if (clipManager) clipManager->Dispose();
    for (auto& c : bgmChannels) c.reset();
    seChannels.clear();
    clipManager.reset();
}

float SoundManager::ToDecibel(float value) {
    // The guard keeps zero and negative values from log10, which would give minus infinity or NaN.
    // A value of 1 gives 0 dB, and 0.1 gives -20 dB.
    return value > 0 ? 20.0f * std::log10(value) : -std::numeric_limits<float>::max();
}

float SoundManager::FromDecibel(float decibel) { return std::pow(10.0f, decibel / 20.0f); }

}  // namespace Orvane
