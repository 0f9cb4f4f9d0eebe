#include "platform/audio/OpenAlOutput.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/em_asm.h>

#include "platform/audio/AlBrowserExtensions.h"
#else
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <unistd.h>
#endif

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

// The context last made current here, which lets MakeCurrent skip needless switches. It is a plain
// pointer because the mixer thread renders by device and does not touch it.
ALCcontext* g_currentContext = nullptr;

// Audio problems are reported once per kind, never more: a frame loop must not flood the log.
void LogOnce(std::atomic<bool>& flag, const std::string& line) {
    // exchange returns the old value, so only the first caller sees false, even when several
    // threads report at once.
    if (!flag.exchange(true)) Log::Warning(line);
}
std::atomic<bool> g_sourceFailureLogged{false};
std::atomic<bool> g_bufferFailureLogged{false};

// While the sound device is looked for, the audio libraries print their own lines about every
// device they try ("ALSA lib ... cannot find card"): the process's standard error goes to
// /dev/null for that moment, and the game says in one warning of its own what came of it.
class QuietStderr {
public:
    QuietStderr() {
#ifndef __EMSCRIPTEN__
        std::fflush(stderr);
        _saved = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (_saved >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
#endif
    }
    ~QuietStderr() {
#ifndef __EMSCRIPTEN__
        if (_saved < 0) return;
        std::fflush(stderr);
        ::dup2(_saved, STDERR_FILENO);
        ::close(_saved);
#endif
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
#ifndef __EMSCRIPTEN__
    int _saved = -1;  // the browser has no descriptor to hide
#endif
};

class AlVoice;

}  // namespace

struct OpenAlOutput::Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    // Mixed by a thread of our own and thrown away: there is no sound device.
    bool silent = false;
    int sampleRate = 0;
    int channels = 2;
    std::string name;
    // Atomic, like stop, because the mixer thread reads it while another thread writes it.
    std::atomic<bool> paused{false};
    std::atomic<bool> stop{false};
    std::thread mixer;
    // Not owned: a voice adds itself on construction and removes itself on destruction, so a
    // buffer about to be freed can be taken off the voices that hold it.
    std::vector<AlVoice*> voices;
    // Part of a frame owed by Advance.
    double owedFrames = 0;

    ~Device() {
        // The order matters: the mixer must have ended before the device it renders from closes,
        // and OpenAL wants a context released before it is destroyed, and destroyed before its
        // device closes.
        stop = true;
        if (mixer.joinable()) mixer.join();
        if (context) {
            if (g_currentContext == context) {
                alcMakeContextCurrent(nullptr);
                g_currentContext = nullptr;
            }
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    // AL calls go to the current context; several outputs may exist at once (tests).
    bool MakeCurrent() {
        if (!context) return false;
        if (g_currentContext != context) {
            alcMakeContextCurrent(context);
            g_currentContext = context;
        }
        return true;
    }

    // Mixes in real time on its own thread, so positions move and sounds end as on a device.
    void StartSilentMixer() {
        // Captures a bare pointer to the Device; the join in the destructor keeps it valid for as
        // long as the thread runs. Owning it here would keep the Device alive forever.
        mixer = std::thread([this] {
            using Clock = std::chrono::steady_clock;
            std::vector<int16_t> scratch(4096 * static_cast<size_t>(channels));
            auto last = Clock::now();
            double owed = 0;
            while (!stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                auto now = Clock::now();
                double seconds = std::chrono::duration<double>(now - last).count();
                // Moves on even while paused, so the paused time is not made up in a burst after
                // resuming.
                last = now;
                if (paused) continue;
                owed += seconds * sampleRate;
                while (owed >= 1.0 && !stop) {
                    // Whole frames only, at most what scratch holds; the rest stays owed. With
                    // 441.7 frames owed it renders 441 and keeps 0.7, so rounding does not slow
                    // the playback down.
                    int n = static_cast<int>(std::min(owed, 4096.0));
                    alcRenderSamplesSOFT(device, scratch.data(), n);
                    owed -= n;
                }
            }
        });
    }
};

namespace {

using Device = OpenAlOutput::Device;

// Any channel count but 1 becomes stereo. On failure the device handle may stay in d, where the
// destructor closes it, so a caller need not clean up.
bool OpenLoopbackDevice(Device& d, int sampleRate, int channels) {
    d.device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!d.device) return false;
    d.loopback = true;
    d.sampleRate = sampleRate;
    d.channels = channels == 1 ? 1 : 2;
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, d.channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,     ALC_SHORT_SOFT,
                            ALC_FREQUENCY,            sampleRate,
                            0};
    if (!alcIsRenderFormatSupportedSOFT(d.device, sampleRate, attrs[1], ALC_SHORT_SOFT)) return false;
    d.context = alcCreateContext(d.device, attrs);
    return d.context != nullptr;
}

// The copy of a clip's samples that the device plays from.
class AlClipData final : public AudioClip::BackendData {
public:
    AlClipData(std::shared_ptr<Device> device, ALuint buffer) : _device(std::move(device)), _buffer(buffer) {}
    ~AlClipData() override;
    // The address serves as identity: when it matches, BufferFor knows the data is an AlClipData
    // and can use static_cast.
    const void* Owner() const override { return _device.get(); }
    ALuint Buffer() const { return _buffer; }

private:
    // Shared, so that a clip that outlives its output still finds a live context in which to
    // delete the buffer.
    std::shared_ptr<Device> _device;
    ALuint _buffer;
};

// The buffer holding the clip's samples on `device`, made and filled at the clip's first use
// there; 0 (logged once) when the library takes no more. The device's context is current.
ALuint BufferFor(const std::shared_ptr<Device>& device, AudioClip& clip) {
    if (auto* data = clip.Backend(); data && data->Owner() == device.get())
        return static_cast<AlClipData*>(data)->Buffer();
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        LogOnce(g_bufferFailureLogged, "audio: a sound could not be handed to the output; it stays silent");
        return 0;
    }
    ALenum format = clip.Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    const auto& samples = clip.Samples();
    alBufferData(buffer, format, samples.data(), static_cast<ALsizei>(samples.size() * sizeof(int16_t)),
                 clip.SampleRate());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        LogOnce(g_bufferFailureLogged, "audio: the sound \"" + clip.Name() + "\" could not be handed to the output; it stays silent");
        return 0;
    }
    clip.SetBackend(std::make_unique<AlClipData>(device, buffer));
    return buffer;
}

class AlVoice final : public AudioVoice {
public:
    explicit AlVoice(std::shared_ptr<Device> device) : _device(std::move(device)) {
        _device->voices.push_back(this);
        if (!_device->MakeCurrent()) return;
        // Clears an error left by an earlier call, which would otherwise be blamed on
        // alGenSources.
        alGetError();
        alGenSources(1, &_source);
        if (alGetError() != AL_NO_ERROR) {
            // With source 0, Ready() is false: the voice can still be used, but it stays silent,
            // never plays and reads position 0.
            _source = 0;
            LogOnce(g_sourceFailureLogged, "audio: no more sound sources could be created; some sounds stay silent");
        }
    }
    ~AlVoice() override {
        auto& v = _device->voices;
        // Must happen before _clip is dropped. If that was the clip's last reference, the buffer's
        // destructor walks this list and must not meet a half-destroyed voice.
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        if (_source && _device->MakeCurrent()) {
            alSourceStop(_source);
            alDeleteSources(1, &_source);
        }
    }

    void SetClip(const std::shared_ptr<AudioClip>& clip) override {
        Stop();
        _clip = clip;
    }
    // A setting the source holds already is not sent again: each play sets the loop, pitch and
    // gain afresh, and in the browser every call into the library is a call into its script.
    void SetLoop(bool loop) override {
        const ALint value = loop ? AL_TRUE : AL_FALSE;
        if (value == _loop || !Ready()) return;
        alSourcei(_source, AL_LOOPING, value);
        _loop = value;
    }
    void SetPitch(float pitch) override {
        const float value = pitch > 0 ? pitch : 0.0f;
        if (value == _pitch || !Ready()) return;
        alSourcef(_source, AL_PITCH, value);
        _pitch = value;
    }
    void SetGain(float gain) override {
        const float value = gain > 0 ? gain : 0.0f;
        if (value == _gain || !Ready()) return;
        alSourcef(_source, AL_GAIN, value);
        _gain = value;
    }
    void Play() override {
        _played = false;
        if (!Ready() || !_clip || _clip->Released() || _clip->Frames() == 0) return;
        ALuint buffer = BufferFor(_device, *_clip);
        if (!buffer) return;
        // Stopped, the source plays again from the start (a source that played to its end
        // stands stopped too). Binding a buffer the source holds already is left out: the
        // browser's audio rebuilds the source's queue for each binding, and the same hit sound
        // plays on the same voice many times a second.
        Halt();
        if (buffer != _bound) {
            alSourcei(_source, AL_BUFFER, static_cast<ALint>(buffer));
            _bound = buffer;
        }
        alSourcePlay(_source);
        _halted = false;
        _played = true;
    }
    void Stop() override {
        _played = false;
        if (Ready()) Halt();
    }
    bool IsPlaying() const override {
        ALint state = State();
        return state == AL_PLAYING || state == AL_PAUSED;
    }
    int64_t SampleOffset() const override {
        ALint state = State();
        if (state == AL_PLAYING || state == AL_PAUSED) {
            ALint offset = 0;
            alGetSourcei(_source, AL_SAMPLE_OFFSET, &offset);
            return offset;
        }
        // The library rewinds a stopped source; a sound that played to its end reads its end.
        if (state == AL_STOPPED && _played && _clip) return _clip->Frames();
        return 0;
    }

    // The buffer is about to be freed: a source may not hold it then.
    void Detach(ALuint buffer) {
        if (!Ready()) return;
        ALint bound = 0;
        alGetSourcei(_source, AL_BUFFER, &bound);
        if (static_cast<ALuint>(bound) != buffer) return;
        Halt();
        alSourcei(_source, AL_BUFFER, 0);
        _bound = 0;  // the freed buffer's name may come back for another clip
        _played = false;
    }

private:
    bool Ready() const { return _source && _device->MakeCurrent(); }
    // Stops the source unless no play reached it since it was last stopped (its context current).
    void Halt() {
        if (_halted) return;
        alSourceStop(_source);
        _halted = true;
    }
    ALint State() const {
        if (!Ready()) return AL_INITIAL;
        ALint state = AL_INITIAL;
        alGetSourcei(_source, AL_SOURCE_STATE, &state);
        return state;
    }
    std::shared_ptr<Device> _device;
    ALuint _source = 0;
    std::shared_ptr<AudioClip> _clip;
    // The buffer the source holds (0: none).
    ALuint _bound = 0;
    // Play reached the library and no Stop came since.
    bool _played = false;
    // The source was stopped and nothing played it since: a new source stands so too.
    bool _halted = true;
    // What the source was last set to (a new source's own values: no loop, pitch and gain 1).
    ALint _loop = AL_FALSE;
    float _pitch = 1, _gain = 1;
};

AlClipData::~AlClipData() {
    if (!_device->MakeCurrent()) return;
    for (AlVoice* v : _device->voices) v->Detach(_buffer);
    alDeleteBuffers(1, &_buffer);
}

std::shared_ptr<Device> OpenDefaultDevice() {
    auto d = std::make_shared<Device>();
#ifdef __EMSCRIPTEN__
    // The browser's OpenAL hands each sound to Web Audio whole when it starts, and a looping one
    // loops there; its timer (every 25 ms unless told, for each context from its creation) only
    // looks ahead 100 ms for queued buffers, which the game does not use, and notes sounds that
    // ended. Every 50 ms keeps the same margin over a frame and wakes the page half as often.
    EM_ASM({ if (typeof AL !== 'undefined') AL.QUEUE_INTERVAL = 50; });
#endif
    {
        QuietStderr quiet;
        d->device = alcOpenDevice(nullptr);
        if (d->device) d->context = alcCreateContext(d->device, nullptr);
    }
    if (d->device) {
        if (d->context) {
            const ALCchar* name = alcGetString(d->device, ALC_DEVICE_SPECIFIER);
            d->name = name ? name : "";
            ALCint rate = 0;
            alcGetIntegerv(d->device, ALC_FREQUENCY, 1, &rate);
            d->sampleRate = rate;
            return d;
        }
        alcCloseDevice(d->device);
        d->device = nullptr;
    }
    Log::Warning("audio: no sound device could be opened; the game runs without sound");
    d = std::make_shared<Device>();
    d->silent = true;
    if (OpenLoopbackDevice(*d, 44100, 2)) {
        d->StartSilentMixer();
    } else {
        Log::Warning("audio: the silent output could not be made either; sounds will not advance");
    }
    return d;
}

}  // namespace

OpenAlOutput& OpenAlOutput::Default() {
    static OpenAlOutput output(OpenDefaultDevice());
    return output;
}

std::shared_ptr<OpenAlOutput> OpenAlOutput::OpenLoopback(int sampleRate, int channels) {
    auto d = std::make_shared<Device>();
    if (!OpenLoopbackDevice(*d, sampleRate, channels)) {
        Log::Warning("audio: a loopback output of " + std::to_string(sampleRate) + " Hz could not be made");
        return nullptr;
    }
    return std::make_shared<OpenAlOutput>(std::move(d));
}

OpenAlOutput::OpenAlOutput(std::shared_ptr<Device> device) : _device(std::move(device)) {}
OpenAlOutput::~OpenAlOutput() = default;

std::unique_ptr<AudioVoice> OpenAlOutput::CreateVoice() { return std::make_unique<AlVoice>(_device); }

void OpenAlOutput::SetPaused(bool paused) {
    // A repeated call with the same value ends here. Loopback outputs need only the flag, which
    // Render, Advance and the mixer thread check.
    if (_device->paused.exchange(paused) == paused) return;
    if (_device->device && !_device->loopback) {
        if (paused) alcDevicePauseSOFT(_device->device);
        else alcDeviceResumeSOFT(_device->device);
    }
}

bool OpenAlOutput::Paused() const { return _device->paused; }

bool OpenAlOutput::Prepare(AudioClip& clip) {
    if (clip.Released() || clip.Frames() == 0 || !_device->MakeCurrent()) return true;
    BufferFor(_device, clip);
    return true;
}

std::vector<int16_t> OpenAlOutput::Render(int frames) {
    // The silent output is a loopback too, but its own thread mixes it, so it is turned away here
    // and in Advance.
    if (!_device->loopback || _device->silent || !_device->context || frames <= 0) return {};
    // Zero-filled, so a paused output returns silence of the full length.
    std::vector<int16_t> out(static_cast<size_t>(frames) * static_cast<size_t>(_device->channels), 0);
    if (!_device->paused) alcRenderSamplesSOFT(_device->device, out.data(), frames);
    return out;
}

void OpenAlOutput::Advance(double seconds) {
    // The negated test also turns away NaN, which would otherwise stay in owedFrames for good.
    if (!_device->loopback || _device->silent || !_device->context || _device->paused || !(seconds > 0)) return;
    _device->owedFrames += seconds * _device->sampleRate;
    std::vector<int16_t> scratch(4096 * static_cast<size_t>(_device->channels));
    while (_device->owedFrames >= 1.0) {
        // An eighth of a second at 44100 Hz is 5512.5 frames: it renders 4096, then 1416, and
        // keeps 0.5. The next equal call owes 5513 and renders 4096 and 1417.
        int n = static_cast<int>(std::min(_device->owedFrames, 4096.0));
        alcRenderSamplesSOFT(_device->device, scratch.data(), n);
        _device->owedFrames -= n;
    }
}

// silent is tested first, since a silent output normally has loopback set as well.
std::string OpenAlOutput::DeviceName() const { return _device->silent ? "" : _device->loopback ? "loopback" : _device->name; }
bool OpenAlOutput::Silent() const { return _device->silent; }
int OpenAlOutput::SampleRate() const { return _device->sampleRate; }

}  // namespace platform
