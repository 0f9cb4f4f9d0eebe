/*
 * Keeps one process-wide slot for an installed output and falls back to the OpenAL default, opened
 * on demand, while the slot is empty, so installing null restores the default.
 */
#include "platform/audio/AudioOutput.h"

#include "platform/audio/OpenAlOutput.h"

namespace platform {

namespace {
std::shared_ptr<AudioOutput>& Installed() {
    static std::shared_ptr<AudioOutput> output;
    return output;
}
}  // namespace

AudioOutput& AudioOutput::Current() {
    if (auto& o = Installed()) return *o;
    return OpenAlOutput::Default();
}

std::shared_ptr<AudioOutput> AudioOutput::Use(std::shared_ptr<AudioOutput> output) {
    std::shared_ptr<AudioOutput> previous = std::move(Installed());
    Installed() = std::move(output);
    return previous;
}

}  // namespace platform
