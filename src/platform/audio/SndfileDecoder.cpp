/*
 * Reads a whole sound file through libsndfile into interleaved 16-bit samples in memory. A read
 * error partway leaves the samples decoded so far beside the error text, so callers must test that
 * text first.
 */
#include "platform/audio/SndfileDecoder.h"

#include <sndfile.h>

#include <cstddef>

namespace platform {

namespace {
constexpr sf_count_t kChunkFrames = 4096;
}  // namespace

DecodedSound SndfileDecoder::Decode(const std::filesystem::path& file) {
    DecodedSound sound;
    SF_INFO info{};
    SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
    if (!sf) {
        // There is no handle to ask, so null fetches the reason the open failed.
        sound.error = sf_strerror(nullptr);
        return sound;
    }
    sound.channels = info.channels;
    sound.sampleRate = info.samplerate;
    if (info.channels < 1 || info.samplerate < 1) {
        sf_close(sf);
        sound.error = "no channels or no sample rate";
        return sound;
    }
    // Float input that goes past full scale is clipped rather than wrapped.
    sf_command(sf, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // A frame holds one sample per channel: stereo needs 8192 values.
    std::vector<int16_t> chunk(static_cast<size_t>(kChunkFrames * info.channels));
    for (;;) {
        sf_count_t n = sf_readf_short(sf, chunk.data(), kChunkFrames);
        if (n <= 0) break;
        sound.samples.insert(sound.samples.end(), chunk.begin(),
                             chunk.begin() + static_cast<std::ptrdiff_t>(n * info.channels));
    }
    // Asked before sf_close, which frees the handle.
    if (sf_error(sf)) sound.error = sf_strerror(sf);
    sf_close(sf);
    return sound;
}

}  // namespace platform
