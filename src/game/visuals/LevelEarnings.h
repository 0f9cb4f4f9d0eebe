#pragma once
#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace platform {
class SceneObject;
class Text;
}  // namespace platform
class Manager;

// On the level-complete banner: while it shows, `_text` says what the level earned ("EARNED
// $24.8K"), counting on as the last balls land; the banner holds for its two seconds before the
// next level slides in. It also puts the title card away, so the two never show at once.
// Editor fields: _manager, _text, _startPanel.
class LevelEarnings : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnEnable() override;
    void OnFrame() override;

private:
    void Show();

    platform::Ref<Manager> _manager;
    platform::Ref<platform::Text> _text;
    platform::Ref<platform::SceneObject> _startPanel;
    // The most the level's earned total reached while the banner showed: the reset that follows
    // the banner sets the total to 0 before the banner is put away.
    std::int64_t _earned = 0;
};
