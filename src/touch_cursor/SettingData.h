#pragma once
#include <optional>
#include <string>

#include "platform/math/Color.h"
#include "platform/math/Vec2.h"

namespace platform {
class FieldVisitor;
}

namespace Cinema {

// Tuning record of the touch cursor, read from the data file "CursorSetting". Sprites are
// resource paths of PNG files; an empty path means "not set".
class SettingData {
public:
    std::string normalHand;
    std::string tapedHand;
    int DisplayType = 0;
    // Fraction of the remaining distance to the pointer covered each frame (clamped to 0..1).
    float smooth = 1;
    float scale = 1;
    float angle = 0;  // degrees about the axis out of the screen
    bool flip = false;
    bool centerAdjustment = false;
    // Pivot of the cursor image as fractions of its width and height: the point on the pointer.
    platform::Vec2 center{0.5f, 0.5f};
    float fadeInSpeed = 10;   // opacity per second
    float fadeOutSpeed = 10;  // opacity per second
    float delayInSpeed = 0;   // seconds from a press to the tapped image
    float delayOutSpeed = 0;  // seconds from a release to the normal image
    bool backToCenter = false;
    std::string tapedEffect;
    platform::Color tapedEffectColor = platform::Color::White();
    // The ripple grows by 0.1 x effectSpeed in scale per step; must be positive.
    float effectSpeed = 1;

    // The data file the record was read from, for messages (not a field of the record).
    std::string file;

    void Fields(platform::FieldVisitor& f);

    // The record of that resource name. A missing file gives nothing quietly; a file that does
    // not fit logs an error naming the file and the field, and gives nothing.
    static std::optional<SettingData> Load(const std::string& resource = "CursorSetting");
};

}  // namespace Cinema
