#pragma once
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec3.h"

namespace platform {
class RectTransform;
class SceneObject;
class TextLabel;
}  // namespace platform

// On a phone taller than the reference view the field keeps to the bottom and a band of plain
// background opens between the HUD and the board. When that band can hold it, the level's
// "LEVEL n" title moves out of the field into the band's middle, drawn larger, so the band reads
// as the level's header and the title no longer sits where balls and money pass. Where there is
// no such band (a 9:16 screen, a wide one) each title keeps its place in its level.
// Editor fields: _levels (the parent of the level copies), _above (the HUD rectangles whose lower
// edges bound the band from above), _fieldTop (world y of the board's top edge), _scale (the
// title's scale in the band), _minBand (world units the band needs to take the title).
class TitleBand : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnFrame() override;

    // Places every level's title for the screen as it is now.
    void Place();
    // The band between the HUD and the board in world y; false when it is under _minBand.
    bool Band(float& bottom, float& top) const;

private:
    struct Title {
        platform::Ref<platform::TextLabel> label;
        platform::Vec3 position;  // local, as the level lays it out
        platform::Vec3 scale;
    };
    Title& Rest(platform::TextLabel& label);

    platform::Ref<platform::SceneObject> _levels;
    std::vector<platform::Ref<platform::RectTransform>> _above;
    float _fieldTop = 6.9f;
    float _scale = 1.6f;
    float _minBand = 1.2f;
    std::vector<Title> _titles;
};
