/*
 * Turns an Ogg Vorbis file into interleaved 16-bit samples through libvorbisfile, in slices that
 * can be resumed. The constructor opens the file and fixes the channel count and rate, Step
 * appends decoded blocks to one growing sound, and Take moves that sound out. A null _file marks
 * the work as done, whether by a failed open, a decoding error or the normal end; the error text
 * tells success from failure.
 */
#include "platform/audio/OggVorbisDecoder.h"

#include <vorbis/vorbisfile.h>

#include <cstring>
#include <utility>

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

struct OggVorbisDecoder::File {
    OggVorbis_File vf;
    // ov_fopen leaves nothing to clear when it fails.
    bool open = false;
    ~File() {
        if (open) ov_clear(&vf);
    }
};

DecodedSound OggVorbisDecoder::Decode(const std::filesystem::path& file) {
    OggVorbisDecoder decoder(file);
    // No slice is as long as the maximum, so one Step runs to the end; after a failed open it
    // returns true at once.
    while (!decoder.Step(std::chrono::steady_clock::duration::max())) {
    }
    return decoder.Take();
}

OggVorbisDecoder::OggVorbisDecoder(const std::filesystem::path& file) {
    _file = std::make_unique<File>();
    if (int rc = ov_fopen(file.c_str(), &_file->vf); rc != 0) {
        _file.reset();
        _sound.error = rc == -1 ? "the file cannot be opened" : Describe(rc);
        return;
    }
    _file->open = true;
    const vorbis_info* info = ov_info(&_file->vf, -1);
    _sound.channels = info ? info->channels : 0;
    _sound.sampleRate = info ? static_cast<int>(info->rate) : 0;
    if (_sound.channels < 1 || _sound.sampleRate < 1) {
        _file.reset();
        _sound.error = "no channels or no sample rate";
        return;
    }
    // The total counts frames, so 441000 stereo frames reserve 882000 samples. Without a usable
    // total the vector simply grows as blocks arrive.
    if (ogg_int64_t frames = ov_pcm_total(&_file->vf, -1); frames > 0)
        _sound.samples.reserve(static_cast<size_t>(frames) * static_cast<size_t>(_sound.channels));
}

OggVorbisDecoder::~OggVorbisDecoder() = default;

bool OggVorbisDecoder::Step(std::chrono::steady_clock::duration slice) {
    if (!_file) return true;
    const auto start = std::chrono::steady_clock::now();
    char chunk[16384];
    int section = 0;
    do {
        // Little-endian, 16-bit, signed: the samples as this machine (and wasm) holds them.
        long n = ov_read(&_file->vf, chunk, sizeof chunk, 0, 2, 1, &section);
        if (n == 0) break;
        if (n == OV_HOLE) continue;  // a gap in the pages: play on from the next good one
        if (n < 0) {
            _sound.error = Describe(n);
            break;
        }
        // A chained file whose later part changes the layout cannot be one clip.
        const vorbis_info* now = ov_info(&_file->vf, section);
        if (!now || now->channels != _sound.channels || static_cast<int>(now->rate) != _sound.sampleRate) {
            _sound.error = "its channels or sample rate change part way";
            break;
        }
        size_t at = _sound.samples.size();
        // n counts bytes over all channels: 4096 bytes add 2048 samples, which is 1024 stereo
        // frames.
        _sound.samples.resize(at + static_cast<size_t>(n) / sizeof(int16_t));
        std::memcpy(_sound.samples.data() + at, chunk, static_cast<size_t>(n));
        // Checked only after a block is stored, so even a zero slice makes progress.
        if (std::chrono::steady_clock::now() - start >= slice) return false;
    } while (true);
    // Errors end here too, and samples decoded before one stay in _sound.
    _file.reset();
    return true;
}

DecodedSound OggVorbisDecoder::Take() { return std::move(_sound); }

}  // namespace platform
