#include <gtest/gtest.h>

#include <fstream>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>

#include "platform/audio/AudioClip.h"
#include "platform/audio/OggVorbisDecoder.h"
#include "platform/audio/SndfileDecoder.h"
#include "platform/audio/SoundLoader.h"
#include "platform/audio/TestWav.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

// The shipped clips decode in every supported format, with their lengths and layouts.
TEST(SoundLoader, DecodesShippedWavOggAndFlac) {
    struct Case {
        const char* path;
        float seconds;
        int rate;
    } cases[] = {{"sounds/button", 0.0447f, 44100},  // WAV
                 {"sounds/complete", 1.9575f, 44100},  // FLAC
                 {"sounds/bgm_loop", 68.5714f, 22050}};  // Ogg Vorbis
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto asset = Resources::LoadNow(c.path);
        auto clip = std::dynamic_pointer_cast<AudioClip>(asset);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->TypeName(), "AudioClip");
        EXPECT_NEAR(clip->Length(), c.seconds, 0.01f);
        EXPECT_EQ(clip->Channels(), 1);
        EXPECT_EQ(clip->SampleRate(), c.rate);
        EXPECT_GT(testaudio::Peak(clip->Samples()), 3000);
    }
}

TEST(SoundLoader, KeepsStereoAndMixesWiderLayoutsToMono) {
    testsupport::TempFolder dir;
    testaudio::WriteWav(dir.Path() / "stereo.wav", 0.5, 8000, 2);
    testaudio::WriteWav(dir.Path() / "quad.wav", 0.25, 8000, 4);
    auto stereo = SoundLoader::Load(dir.Path() / "stereo.wav");
    auto quad = SoundLoader::Load(dir.Path() / "quad.wav");
    ASSERT_TRUE(stereo && quad);
    EXPECT_EQ(stereo->Channels(), 2);
    // 0.5 s at 8000 Hz are 4000 frames, and two channels make 8000 samples.
    EXPECT_EQ(stereo->Frames(), 4000);
    EXPECT_EQ(stereo->Samples().size(), 8000u);
    EXPECT_EQ(quad->Channels(), 1);
    EXPECT_EQ(quad->Frames(), 2000);
    EXPECT_FLOAT_EQ(quad->Length(), 0.25f);
    // The four channels are equal, so their mean is the tone itself.
    EXPECT_NEAR(testaudio::Peak(quad->Samples()), 16383, 2);
}

TEST(SoundLoader, DamagedFileIsNamedInAWarningAndYieldsNothing) {
    testsupport::TempFolder dir;
    std::ofstream(dir.Path() / "broken.wav") << "RIFF but not really a wave file";
    std::ofstream(dir.Path() / "broken.ogg") << "OggS but not really an Ogg Vorbis stream";
    for (const char* name : {"broken.wav", "broken.ogg", "missing.ogg"}) {
        SCOPED_TRACE(name);
        LogCapture log;
        EXPECT_EQ(SoundLoader::Load(dir.Path() / name), nullptr);
        EXPECT_TRUE(log.Has(LogLevel::Warning, (dir.Path() / name).string() + ": not a readable sound"));
    }
}

// The browser build reads its Ogg sounds through libvorbisfile alone: the clips must be the ones
// libsndfile makes of the same files, sample for sample (the two scale floats to 16 bits a hair
// apart), in mono and in stereo.
TEST(SoundLoader, OggDecoderMatchesLibsndfile) {
    testsupport::TempFolder dir;
    const auto stereo = dir.Path() / "stereo.ogg";
    testaudio::WriteWav(dir.Path() / "stereo.wav", 0.5, 22050, 2);
    ASSERT_EQ(std::system(("sox '" + (dir.Path() / "stereo.wav").string() + "' -C 2 '" + stereo.string() + "'").c_str()), 0)
        << "sox (packages.txt) encodes the stereo fixture";
    for (const auto& file : {Resources::Root() / "sounds/bgm_loop.ogg", Resources::Root() / "sounds/coin.ogg", stereo}) {
        SCOPED_TRACE(file.string());
        DecodedSound ours = OggVorbisDecoder::Decode(file);
        DecodedSound theirs = SndfileDecoder::Decode(file);
        ASSERT_EQ(ours.error, "");
        ASSERT_EQ(theirs.error, "");
        EXPECT_EQ(ours.channels, theirs.channels);
        EXPECT_EQ(ours.sampleRate, theirs.sampleRate);
        ASSERT_EQ(ours.samples.size(), theirs.samples.size());
        int worst = 0;
        for (size_t i = 0; i < ours.samples.size(); ++i)
            worst = std::max(worst, std::abs(ours.samples[i] - theirs.samples[i]));
        EXPECT_LE(worst, 2);
        EXPECT_GT(testaudio::Peak(ours.samples), 3000);
    }
    EXPECT_EQ(OggVorbisDecoder::Decode(stereo).channels, 2);
}

// Where loads share the frame loop's thread, the music is decoded a slice a frame: sliced as
// finely as can be, it must come out as the whole decode does, and a damaged file must end the
// decode at once with its error.
TEST(SoundLoader, OggDecodedInSlicesIsTheWholeDecode) {
    const auto music = Resources::Root() / "sounds/bgm_loop.ogg";
    const DecodedSound whole = OggVorbisDecoder::Decode(music);
    ASSERT_EQ(whole.error, "");
    OggVorbisDecoder sliced(music);
    int steps = 1;
    while (!sliced.Step(std::chrono::steady_clock::duration::zero())) ++steps;
    const DecodedSound parts = sliced.Take();
    EXPECT_GT(steps, 100) << "68 s of music decode in more than a hundred blocks";
    EXPECT_EQ(parts.error, "");
    EXPECT_EQ(parts.channels, whole.channels);
    EXPECT_EQ(parts.sampleRate, whole.sampleRate);
    EXPECT_TRUE(parts.samples == whole.samples);

    testsupport::TempFolder dir;
    std::string bytes;
    {
        std::ifstream in(music, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The headers whole, the audio pages cut off and overwritten part way.
    bytes.resize(bytes.size() / 2);
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2), bytes.end(), '\x5a');
    std::ofstream(dir.Path() / "cut.ogg", std::ios::binary) << bytes;
    OggVorbisDecoder cut(dir.Path() / "cut.ogg");
    steps = 1;
    while (!cut.Step(std::chrono::steady_clock::duration::zero())) ASSERT_LT(++steps, 100000);
    const DecodedSound damaged = cut.Take();
    EXPECT_LT(damaged.samples.size(), whole.samples.size() / 2) << "the decode stops where the damage begins";
    OggVorbisDecoder missing(dir.Path() / "missing.ogg");
    EXPECT_TRUE(missing.Step(std::chrono::steady_clock::duration::zero()));
    EXPECT_EQ(missing.Take().error, "the file cannot be opened");
}

// The resource store finds sounds by extension, loads them on its worker and frees them on Unload.
TEST(SoundLoader, AsyncLoadThroughResourcesAndUnloadFreesSamples) {
    auto request = Resources::LoadAsync("sounds/shoot");
    Resources::WaitForLoads();
    ASSERT_TRUE(request->IsDone());
    auto clip = std::dynamic_pointer_cast<AudioClip>(request->Result());
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->Samples().empty());
    Resources::Unload(clip);
    EXPECT_TRUE(clip->Released());
    EXPECT_TRUE(clip->Samples().empty());
    EXPECT_NEAR(clip->Length(), 0.2078f, 0.001f);
}

}  // namespace
