/*
 * Makes small sound files for audio tests and measures how loud samples are. WriteWav builds the
 * tone in memory first, since the header in front of it must state its size; Peak can then check
 * sample data against the amplitude that was asked for.
 */
#pragma once
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testaudio {

// A sine tone as a 16-bit PCM WAV file.
inline void WriteWav(const std::filesystem::path& file, double seconds, int rate = 8000, int channels = 1,
                     double frequency = 440, double amplitude = 0.5) {
    std::filesystem::create_directories(file.parent_path());
    auto frames = static_cast<uint32_t>(std::lround(seconds * rate));
    std::vector<int16_t> data;
    for (uint32_t i = 0; i < frames; ++i) {
        auto v = static_cast<int16_t>(std::lround(32767 * amplitude * std::sin(2 * M_PI * frequency * i / rate)));
        for (int c = 0; c < channels; ++c) data.push_back(v);
    }
    auto bytes = static_cast<uint32_t>(data.size() * 2);
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size leaves out its own first 8 bytes: the 44-byte header gives 36, plus the data.
    out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate)), u32(static_cast<uint32_t>(rate * channels * 2)), u16(static_cast<uint16_t>(channels * 2)), u16(16);
    out.write("data", 4), u32(bytes);
    out.write(reinterpret_cast<const char*>(data.data()), bytes);
}

// Largest absolute sample.
inline int Peak(const std::vector<int16_t>& samples) {
    int peak = 0;
    // Widened to int first, so that -32768 gives 32768, which int16_t can't hold.
    for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

}  // namespace testaudio
