#include "platform/audio/AudioOutput.h"

#include <cassert>
#include <utility>

#include "platform/audio/OpenAlOutput.h"
#include "platform/core/Runtime.h"

namespace platform {

namespace {
// Each run keeps the output it was given: it goes with its runtime, so the next run starts on
// the default again and two runs never play on each other's output.
struct RunOutput : RuntimeSettings {
    std::shared_ptr<AudioOutput> output;
};
}  // namespace

AudioOutput& AudioOutput::Current() {
    if (Runtime::Exists())
        if (auto& o = Runtime::Current().Settings<RunOutput>().output) return *o;
    return OpenAlOutput::Default();
}

std::shared_ptr<AudioOutput> AudioOutput::Use(std::shared_ptr<AudioOutput> output) {
    assert(Runtime::Exists() && "an output is given to a run");
    return std::exchange(Runtime::Current().Settings<RunOutput>().output, std::move(output));
}

}  // namespace platform
