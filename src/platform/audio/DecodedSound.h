#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// What a decoder hands the sound loader: interleaved 16-bit samples in the file's own layout, or
// why the file could not be read.
struct DecodedSound {
    std::vector<int16_t> samples;
    int channels = 0;
    int sampleRate = 0;
    std::string error;  // empty when the samples are the whole sound
};

}  // namespace platform
