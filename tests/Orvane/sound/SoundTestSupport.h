#pragma once
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

#include "Orvane/sound/Channel.h"
#include "Orvane/sound/Clip.h"
#include "Orvane/sound/ClipManager.h"
#include "Orvane/sound/SoundManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/SoundLoader.h"
#include "platform/audio/TestWav.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/resources/Resources.h"
#include "support/FieldSetter.h"
#include "support/TempFolder.h"

namespace Orvane {

// Reaches the manager's private parts for tests.
class SoundManagerTestAccess {
public:
    using Clip = SoundManager::Clip;
    using ClipManager = SoundManager::ClipManager;
    using Channel = SoundManager::Channel;
    static Channel& Se(SoundManager& m, int i) { return *m.seChannels[static_cast<size_t>(i)]; }
    static Channel& Bgm(SoundManager& m, int i) { return *m.bgmChannels[static_cast<size_t>(i)]; }
    static ClipManager& Cache(SoundManager& m) { return *m.clipManager; }
    static int NextBgm(const SoundManager& m) { return m.nextBgmChannelIndex; }
    static bool Reserved(const SoundManager& m) { return m.bgmReserved; }
};

}  // namespace Orvane

namespace soundtest {

using Access = Orvane::SoundManagerTestAccess;
using Clip = Access::Clip;
using ClipManager = Access::ClipManager;
using Channel = Access::Channel;

// What a scripted voice was told and what it reports; the test moves the playing flag and the
// position itself, so start-up latency and the end of a sound happen exactly when it says.
struct VoiceScript {
    std::shared_ptr<platform::AudioClip> clip;
    bool loop = false;
    float pitch = 1;
    float gain = 1;
    int gainWrites = 0;
    int plays = 0;
    int stops = 0;
    bool playing = false;
    int64_t offset = 0;
};

class ScriptedVoice final : public platform::AudioVoice {
public:
    explicit ScriptedVoice(std::shared_ptr<VoiceScript> s) : _s(std::move(s)) {}
    void SetClip(const std::shared_ptr<platform::AudioClip>& clip) override {
        Stop();
        _s->clip = clip;
    }
    void SetLoop(bool loop) override { _s->loop = loop; }
    void SetPitch(float pitch) override { _s->pitch = pitch; }
    void SetGain(float gain) override {
        _s->gain = gain;
        ++_s->gainWrites;
    }
    void Play() override {
        ++_s->plays;
        _s->playing = _s->clip != nullptr;
        _s->offset = 0;
    }
    void Stop() override {
        ++_s->stops;
        _s->playing = false;
        _s->offset = 0;
    }
    bool IsPlaying() const override { return _s->playing; }
    int64_t SampleOffset() const override { return _s->offset; }

private:
    std::shared_ptr<VoiceScript> _s;
};

class ScriptedOutput final : public platform::AudioOutput {
public:
    std::unique_ptr<platform::AudioVoice> CreateVoice() override {
        voices.push_back(std::make_shared<VoiceScript>());
        return std::make_unique<ScriptedVoice>(voices.back());
    }
    void SetPaused(bool p) override { paused = p; }
    bool Paused() const override { return paused; }
    std::vector<std::shared_ptr<VoiceScript>> voices;
    bool paused = false;
};

// Loads of files ending in ".slow" wait until the test opens the gate.
class SlowGate {
public:
    static SlowGate& Get() {
        static SlowGate gate;
        return gate;
    }
    void Close() {
        std::lock_guard lock(_m);
        _open = false;
    }
    void Open() {
        {
            std::lock_guard lock(_m);
            _open = true;
        }
        _cv.notify_all();
    }

private:
    SlowGate() {
        platform::Resources::RegisterLoader(".slow", [this](const std::filesystem::path& f) -> std::shared_ptr<platform::Asset> {
            std::unique_lock lock(_m);
            _cv.wait(lock, [this] { return _open; });
            return platform::SoundLoader::Load(f);
        });
    }
    std::mutex _m;
    std::condition_variable _cv;
    bool _open = true;
};

// A runtime, a scripted output and a folder of clips as the resource root:
// "a", "b", "c" (1 s), "short" (0.5 s), "three" (3 s), "long" (10 s), "empty" (no samples), "sub/a" (2 s),
// "data" (a JSON file, not a sound) and "slow" (1 s, loads only once the gate opens).
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* n : {"a", "b", "c"}) testaudio::WriteWav(dir.Path() / (std::string(n) + ".wav"), 1.0);
        testaudio::WriteWav(dir.Path() / "short.wav", 0.5);
        testaudio::WriteWav(dir.Path() / "three.wav", 3.0);
        testaudio::WriteWav(dir.Path() / "long.wav", 10.0);
        testaudio::WriteWav(dir.Path() / "empty.wav", 0.0);
        testaudio::WriteWav(dir.Path() / "sub" / "a.wav", 2.0);
        testaudio::WriteWav(dir.Path() / "slow.slow", 1.0);
        std::ofstream(dir.Path() / "data.json") << "{\"kind\": \"not a sound\"}";
        platform::Resources::SetRoot(dir.Path());
        SlowGate::Get();
        previous = platform::AudioOutput::Use(output);
    }
    void TearDown() override {
        SlowGate::Get().Open();
        platform::Resources::WaitForLoads();
        platform::AudioOutput::Use(previous);
        platform::Resources::SetRoot(CASHFALL_ASSET_DIR);
    }

    // A manager with the given editor data; it does not update itself unless asked.
    Orvane::SoundManager& MakeManager(int seChannels = 4, const std::string& root = "", bool autoUpdate = false) {
        platform::SceneObject& obj = runtime.MainScene().CreateObject("SoundManager");
        obj.SetActive(false);
        auto& m = obj.AddBehaviour<Orvane::SoundManager>();
        EXPECT_TRUE(testsupport::FieldSetter()
                        .Int("seChannelCount", seChannels)
                        .String("assetRootPath", root)
                        .Bool("autoUpdate", autoUpdate)
                        .Apply(m)
                        .empty());
        obj.SetActive(true);
        return m;
    }

    // Finished loads are noticed at the cache's next update.
    static void Settle() { platform::Resources::WaitForLoads(); }

    // Voices in creation order: music channel 0 and 1, then effect channels from 0.
    VoiceScript& BgmVoice(int i) { return *output->voices.at(static_cast<size_t>(i)); }
    VoiceScript& SeVoice(int i) { return *output->voices.at(static_cast<size_t>(2 + i)); }

    testsupport::TempFolder dir;
    platform::Runtime runtime;
    std::shared_ptr<ScriptedOutput> output = std::make_shared<ScriptedOutput>();
    std::shared_ptr<platform::AudioOutput> previous;
};

}  // namespace soundtest
