#pragma once
#include <filesystem>

#include "platform/audio/DecodedSound.h"

namespace platform {

// Decodes WAV, FLAC and Ogg files through libsndfile (desktop builds; the browser build ships
// only Ogg Vorbis and leaves this library out).
class SndfileDecoder {
public:
    static DecodedSound Decode(const std::filesystem::path& file);
};

}  // namespace platform
