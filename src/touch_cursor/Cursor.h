#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "touch_cursor/SettingData.h"

namespace platform {
class Image;
class RectTransform;
}  // namespace platform

namespace Cinema {

// Draws a hand under the pointer above every other canvas, for screen recordings: it follows
// the pointer, shows the tapped hand while pressed, fades or hides by the display type of the
// "CursorSetting" record, and can show a ripple at each tap. It builds its own UI objects the
// first time it is enabled and binds to them on later enables.
class Cursor : public platform::Behaviour {
public:
    // Loads the settings and builds or binds the overlay; runs each time the behaviour is enabled.
    void Init();

    void OnEnable() override { Init(); }
    void OnFrame() override;

    // Sorting order of the overlay canvas: above every other canvas of the game.
    static constexpr int kSortingOrder = 1000;

private:
    platform::Routine FadeIn();
    platform::Routine FadeOut();
    platform::Routine ChangeCursorImage(bool ontaped);
    platform::Routine CoPlayTapEffect();

    void Build();
    // Opacity a fade starts from: the image's present alpha, so a fade never jumps.
    float PresentAlpha() const;

    platform::Ref<platform::SceneObject> _cursor;
    platform::Ref<platform::SceneObject> _centerImage;
    platform::Ref<platform::SceneObject> _tappedEffect;
    platform::Ref<platform::Image> _cursorImage;
    SettingData _settingData;
    platform::Ref<platform::RectTransform> _cursorRect;
    bool _initialized = false;
    float _alpha = 0;
    bool _changing = false;
    platform::RoutineHandle _fadeIn, _fadeOut;
};

}  // namespace Cinema
