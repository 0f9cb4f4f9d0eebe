#pragma once
#include <chrono>
#include <filesystem>
#include <memory>

#include "platform/audio/DecodedSound.h"

namespace platform {

// Decodes Ogg Vorbis files through libvorbisfile: the one sound format of the browser's data
// file, read there without libsndfile's other formats and encoders. A decoder works a slice at a
// time, so a long file (the music) can be decoded over several frames of a single thread.
class OggVorbisDecoder {
public:
    // The whole file at once.
    static DecodedSound Decode(const std::filesystem::path& file);

    // Opens the file; a file that cannot be opened is done at once, with the error.
    explicit OggVorbisDecoder(const std::filesystem::path& file);
    ~OggVorbisDecoder();
    OggVorbisDecoder(const OggVorbisDecoder&) = delete;
    OggVorbisDecoder& operator=(const OggVorbisDecoder&) = delete;

    // Decodes on for about `slice` (at least one block); true once the sound is whole or failed.
    bool Step(std::chrono::steady_clock::duration slice);
    // The sound once Step said it was done.
    DecodedSound Take();

private:
    struct File;
    std::unique_ptr<File> _file;
    DecodedSound _sound;
};

}  // namespace platform
