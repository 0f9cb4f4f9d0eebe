/*
 * Turns a JSON resource into a tuning record: Load finds and parses the file, fills a record that
 * starts from the member defaults, then corrects the one value that could stall the ripple.
 */
#include "touch_cursor/SettingData.h"

#include <cmath>

#include "platform/core/FieldVisitor.h"
#include "platform/core/JsonFieldReader.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

namespace Cinema {

// The quoted names are the keys of the data file, so renaming one breaks existing files even if
// the member keeps its name.
void SettingData::Fields(platform::FieldVisitor& f) {
    f("normalHand", normalHand);
    f("tapedHand", tapedHand);
    f("DisplayType", DisplayType);
    f("smooth", smooth);
    f("scale", scale);
    f("angle", angle);
    f("flip", flip);
    f("centerAdjustment", centerAdjustment);
    f("center", center);
    f("fadeInSpeed", fadeInSpeed);
    f("fadeOutSpeed", fadeOutSpeed);
    f("delayInSpeed", delayInSpeed);
    f("delayOutSpeed", delayOutSpeed);
    f("backToCenter", backToCenter);
    f("tapedEffect", tapedEffect);
    f("tapedEffectColor", tapedEffectColor);
    f("effectSpeed", effectSpeed);
}

std::optional<SettingData> SettingData::Load(const std::string& resource) {
    // Checked first so that an absent file returns before the parse, whose failures are logged as
    // errors.
    if (!platform::Resources::Find(resource, {".json"})) return std::nullopt;
    std::string error;
    auto json = platform::Resources::LoadJson(resource, &error);
    if (!json) {
        platform::Log::Error(error);
        return std::nullopt;
    }
    SettingData data;
    std::string file = (platform::Resources::Root() / (resource + ".json")).string();
    if (!platform::ReadRecord(*json, data, file, error)) {
        platform::Log::Error(error);
        return std::nullopt;
    }
    // A ripple that never grows would never end; keep the default rate instead.
    if (!(data.effectSpeed > 0) || !std::isfinite(data.effectSpeed)) {
        // Reached for zero, negatives, infinity and NaN, which fails the > test; -2 becomes 1 and
        // the other fields stay as read.
        platform::Log::Error(file + ": field \"effectSpeed\": must be positive, using 1");
        data.effectSpeed = 1;
    }
    data.file = file;
    return data;
}

}  // namespace Cinema
