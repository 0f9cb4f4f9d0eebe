#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace platform {
class Image;
}

namespace Orvane::HyperCasual {

// A level-complete banner: hidden on its first frame, shown and hidden by whoever owns the scene.
class LevelComplete : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnFirstFrame() override { Hide(); }

    void Show();
    void Hide();

    platform::Ref<platform::Image> image;
};

}  // namespace Orvane::HyperCasual
