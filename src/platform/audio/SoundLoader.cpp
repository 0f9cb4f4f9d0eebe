#include "platform/audio/SoundLoader.h"

#include <sndfile.h>

#include <cstddef>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

namespace platform {

namespace {

const bool kRegistered = [] {
    for (const char* ext : {".wav", ".ogg", ".flac"})
        Resources::RegisterLoader(ext, [](const std::filesystem::path& file) -> std::shared_ptr<Asset> {
            return SoundLoader::Load(file);
        });
    return true;
}();

constexpr sf_count_t kChunkFrames = 4096;

}  // namespace

std::shared_ptr<AudioClip> SoundLoader::Load(const std::filesystem::path& file) {
    SF_INFO info{};
    SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
    if (!sf) {
        Log::Warning(file.string() + ": not a readable sound: " + sf_strerror(nullptr));
        return nullptr;
    }
    if (info.channels < 1 || info.samplerate < 1) {
        sf_close(sf);
        Log::Warning(file.string() + ": not a readable sound: no channels or no sample rate");
        return nullptr;
    }
    // Float input that goes past full scale is clipped rather than wrapped.
    sf_command(sf, SFC_SET_CLIPPING, nullptr, SF_TRUE);

    // Mono and stereo play as they are; more channels are mixed down to mono.
    const int in = info.channels;
    const int out = in <= 2 ? in : 1;
    std::vector<int16_t> samples;
    std::vector<int16_t> chunk(static_cast<size_t>(kChunkFrames * in));
    for (;;) {
        sf_count_t n = sf_readf_short(sf, chunk.data(), kChunkFrames);
        if (n <= 0) break;
        if (out == in) {
            samples.insert(samples.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n * in));
        } else {
            for (sf_count_t f = 0; f < n; ++f) {
                int sum = 0;
                for (int c = 0; c < in; ++c) sum += chunk[static_cast<size_t>(f * in + c)];
                samples.push_back(static_cast<int16_t>(sum / in));
            }
        }
    }
    int error = sf_error(sf);
    std::string message = error ? sf_strerror(sf) : "";
    sf_close(sf);
    if (error) {
        Log::Warning(file.string() + ": not a readable sound: " + message);
        return nullptr;
    }
    return std::make_shared<AudioClip>(file.stem().string(), std::move(samples), out, info.samplerate);
}

}  // namespace platform
