/*
 * Turns sound files into clips and hooks that work into the resource store while static variables
 * are initialised. WAV and FLAC files are decoded in one call, while .ogg files get a step
 * function that returns false until the sound is complete. Both routes end in Clip, which turns a
 * decoder's error into a warning and a null clip.
 */
#include "platform/audio/SoundLoader.h"

#include <chrono>
#include <cstddef>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/OggVorbisDecoder.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#if CASHFALL_SNDFILE
#include "platform/audio/SndfileDecoder.h"
#endif

namespace platform {

namespace {

// Ogg Vorbis decodes a slice of about a millisecond a step: the music takes a hundred and more
// where loads share the frame loop's thread.
constexpr std::chrono::milliseconds kDecodeSlice{1};

const bool kRegistered = [] {
    for (const char* ext : {".wav", ".flac"})
        Resources::RegisterLoader(ext, [](const std::filesystem::path& file) -> std::shared_ptr<Asset> {
            return SoundLoader::Load(file);
        });
    Resources::RegisterLoader(".ogg", [](const std::filesystem::path& file) -> Resources::Step {
        // Copies of the step function share this one decoder, so progress carries over from step
        // to step.
        auto decoder = std::make_shared<OggVorbisDecoder>(file);
        return [decoder, file](std::shared_ptr<Asset>& out) {
            if (!decoder->Step(kDecodeSlice)) return false;
            // A failed decode ends here too: out becomes null and the step still reports done.
            out = SoundLoader::Clip(file, decoder->Take());
            return true;
        };
    });
    return true;
}();

DecodedSound Decode(const std::filesystem::path& file) {
    if (file.extension() == ".ogg") return OggVorbisDecoder::Decode(file);
#if CASHFALL_SNDFILE
    return SndfileDecoder::Decode(file);
#else
    DecodedSound none;
    none.error = "this build reads only Ogg Vorbis sounds";
    return none;
#endif
}

}  // namespace

std::shared_ptr<AudioClip> SoundLoader::Load(const std::filesystem::path& file) { return Clip(file, Decode(file)); }

std::shared_ptr<AudioClip> SoundLoader::Clip(const std::filesystem::path& file, DecodedSound sound) {
    if (!sound.error.empty()) {
        Log::Warning(file.string() + ": not a readable sound: " + sound.error);
        return nullptr;
    }
    // Mono and stereo play as they are; more channels are mixed down to mono.
    const int in = sound.channels;
    if (in <= 2) return std::make_shared<AudioClip>(file.stem().string(), std::move(sound.samples), in, sound.sampleRate);
    // Integer division drops an incomplete last frame: 13 samples in 6 channels give 2 frames.
    const size_t frames = sound.samples.size() / static_cast<size_t>(in);
    std::vector<int16_t> mono(frames);
    for (size_t f = 0; f < frames; ++f) {
        int sum = 0;
        for (int c = 0; c < in; ++c) sum += sound.samples[f * static_cast<size_t>(in) + static_cast<size_t>(c)];
        // An average of 16-bit values fits 16 bits again. Division truncates toward zero: a sum of
        // -7 over 4 channels gives -1.
        mono[f] = static_cast<int16_t>(sum / in);
    }
    return std::make_shared<AudioClip>(file.stem().string(), std::move(mono), 1, sound.sampleRate);
}

}  // namespace platform
