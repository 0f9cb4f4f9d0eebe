#pragma once
#include <filesystem>

#include "platform/audio/DecodedSound.h"

namespace platform {

// Decodes Ogg Vorbis files through libvorbisfile: the one sound format of the browser's data
// file, read there without libsndfile's other formats and encoders.
class OggVorbisDecoder {
public:
    static DecodedSound Decode(const std::filesystem::path& file);
};

}  // namespace platform
