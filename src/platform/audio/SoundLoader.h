#pragma once
#include <filesystem>
#include <memory>

#include "platform/audio/DecodedSound.h"

namespace platform {

class AudioClip;

// Decodes WAV, OGG and FLAC files into clips (the browser build reads Ogg Vorbis only). Registered
// with the resource store for those extensions, so Resources::LoadAsync("sounds/coin") finds "sounds/coin.wav".
class SoundLoader {
public:
    // The decoded clip, or null (a warning names the file and the reason) when the file is not
    // a readable sound. Safe on any thread.
    static std::shared_ptr<AudioClip> Load(const std::filesystem::path& file);
    // The clip of what a decoder made of `file` (wider layouts mixed down to mono), or null with
    // the warning when it failed.
    static std::shared_ptr<AudioClip> Clip(const std::filesystem::path& file, DecodedSound sound);
};

}  // namespace platform
