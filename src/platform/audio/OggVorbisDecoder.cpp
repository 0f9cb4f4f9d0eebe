#include "platform/audio/OggVorbisDecoder.h"

#include <vorbis/vorbisfile.h>

#include <cstring>

namespace platform {

namespace {

const char* Describe(long code) {
    switch (code) {
        case OV_EREAD: return "the file cannot be read";
        case OV_ENOTVORBIS: return "not Ogg Vorbis data";
        case OV_EVERSION: return "an unsupported Vorbis version";
        case OV_EBADHEADER: return "a damaged Vorbis header";
        case OV_EBADLINK: return "a damaged Ogg stream";
        default: return "damaged Ogg Vorbis data";
    }
}

}  // namespace

DecodedSound OggVorbisDecoder::Decode(const std::filesystem::path& file) {
    DecodedSound sound;
    OggVorbis_File vf;
    if (int rc = ov_fopen(file.c_str(), &vf); rc != 0) {
        sound.error = rc == -1 ? "the file cannot be opened" : Describe(rc);
        return sound;
    }
    const vorbis_info* info = ov_info(&vf, -1);
    sound.channels = info ? info->channels : 0;
    sound.sampleRate = info ? static_cast<int>(info->rate) : 0;
    if (sound.channels < 1 || sound.sampleRate < 1) {
        ov_clear(&vf);
        sound.error = "no channels or no sample rate";
        return sound;
    }
    if (ogg_int64_t frames = ov_pcm_total(&vf, -1); frames > 0)
        sound.samples.reserve(static_cast<size_t>(frames) * static_cast<size_t>(sound.channels));
    char chunk[16384];
    int section = 0;
    for (;;) {
        // Little-endian, 16-bit, signed: the samples as this machine (and wasm) holds them.
        long n = ov_read(&vf, chunk, sizeof chunk, 0, 2, 1, &section);
        if (n == 0) break;
        if (n == OV_HOLE) continue;  // a gap in the pages: play on from the next good one
        if (n < 0) {
            sound.error = Describe(n);
            break;
        }
        // A chained file whose later part changes the layout cannot be one clip.
        const vorbis_info* now = ov_info(&vf, section);
        if (!now || now->channels != sound.channels || static_cast<int>(now->rate) != sound.sampleRate) {
            sound.error = "its channels or sample rate change part way";
            break;
        }
        size_t at = sound.samples.size();
        sound.samples.resize(at + static_cast<size_t>(n) / sizeof(int16_t));
        std::memcpy(sound.samples.data() + at, chunk, static_cast<size_t>(n));
    }
    ov_clear(&vf);
    return sound;
}

}  // namespace platform
