#include "touch_cursor/Cursor.h"

#include <algorithm>

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/math/Quat.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "touch_cursor/ImageExt.h"

namespace Cinema {

using platform::Canvas;
using platform::Image;
using platform::Input;
using platform::Key;
using platform::RectTransform;
using platform::SceneObject;
using platform::Vec2;
using platform::Vec3;

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<Cursor>("Cinema.Cursor");

constexpr const char* kCenterSprite = "sprites/CenterCircle";
constexpr float kStepSeconds = 0.01f;
// Scale at which the ripple ends; the tolerance keeps summed steps of 0.1 from taking a 21st.
constexpr float kRippleEndScale = 2 - 1e-4f;

// A UI element needs its layout rectangle before its image.
template <class T>
T& AddUi(SceneObject& o) {
    if (!o.GetBehaviour<RectTransform>()) o.AddBehaviour<RectTransform>();
    return o.AddBehaviour<T>();
}
}  // namespace

void Cursor::Init() {
    auto settings = SettingData::Load();
    if (!settings) return;
    _settingData = *settings;

    SceneObject& self = Object();
    if (self.GetBehaviour<Canvas>()) {
        // Built by an earlier Init or prepared in the scene: bind to the existing children.
        _initialized = true;
        _cursor = self.Child(0);
        _centerImage = self.Child(1);
        _cursorImage = _cursor ? _cursor->GetBehaviour<Image>() : nullptr;
        _cursorRect = _cursor ? _cursor->GetBehaviour<RectTransform>() : nullptr;
        return;
    }
    Build();
    _initialized = true;
}

void Cursor::Build() {
    SceneObject& self = Object();
    // The canvas's own scaler keeps its default reference resolution.
    Canvas& canvas = self.AddBehaviour<Canvas>();
    canvas.SetMode(platform::CanvasMode::ScreenSpaceOverlay);
    canvas.SetSortingOrder(kSortingOrder);

    platform::Scene& scene = *self.GetScene();
    SceneObject& cursor = scene.CreateObject("Cusor", &self);
    _cursor = &cursor;

    SceneObject& center = scene.CreateObject("CenterImage", &self);
    _centerImage = &center;
    Image& marker = AddUi<Image>(center);
    marker.SetSprite(kCenterSprite);
    marker.SetColor(platform::Color::Red());
    marker.SetRaycastTarget(false);
    center.SetLocalScale({0.1f, 0.1f, 0.1f});
    center.SetLocalPosition({0, 0, 0});

    if (_settingData.normalHand.empty()) {
        platform::Log::Error("カーソル画像が設定されていないよ！ (" + _settingData.file + ": field \"normalHand\")");
        return;
    }
    Image& image = AddUi<Image>(cursor);
    image.SetSprite(_settingData.normalHand);
    image.SetRaycastTarget(false);
    image.SetNativeSize();
    _cursorImage = &image;
    _cursorRect = cursor.GetBehaviour<RectTransform>();
}

float Cursor::PresentAlpha() const {
    return _cursorImage ? std::clamp(_cursorImage->GetColor().a, 0.0f, 1.0f) : _alpha;
}

void Cursor::OnFrame() {
    if (!_initialized) return;
    const SettingData& s = _settingData;
    // Without a cursor image there is nothing to move, swap or fade; only the marker remains.
    if (_cursor && _cursorImage && _cursorRect) {
        SceneObject& cursor = *_cursor;
        Vec2 p = Input::PointerPosition();
        cursor.SetLocalRotation(platform::Quat::AngleAxis(s.angle, {0, 0, 1}));
        _cursorRect->SetPivot(s.center);
        cursor.SetLocalScale({s.flip ? -s.scale : s.scale, s.scale, s.scale});

        int w = Input::ScreenWidth(), h = Input::ScreenHeight();
        bool offScreen = p.x < 0 || p.y < 0 || p.x > static_cast<float>(w) || p.y > static_cast<float>(h);
        bool move = true;
        Vec3 target{p.x, p.y, 0};
        if (offScreen) {
            if (s.backToCenter) target = {static_cast<float>(w / 2), static_cast<float>(h / 2), 0};
            else move = false;
        }
        // The overlay canvas lays its tree out so that world positions are screen pixels.
        if (move) {
            Vec3 at = cursor.Position();
            cursor.SetPosition(at + (target - at) * std::clamp(s.smooth, 0.0f, 1.0f));
        }

        switch (s.DisplayType) {
        case 0:
            cursor.SetActive(true);
            break;
        case 1:
            cursor.SetActive(Input::PointerHeld());
            break;
        case 2:
        case 4: {
            bool down = s.DisplayType == 2 ? Input::PointerDown() : Input::KeyDown(Key::C);
            bool up = s.DisplayType == 2 ? Input::PointerUp() : Input::KeyUp(Key::C);
            if (down) {
                cursor.SetActive(true);
                _fadeIn = StartRoutine(FadeIn());
            }
            if (up) _fadeOut = StartRoutine(FadeOut());
            break;
        }
        case 3:
            cursor.SetActive(Input::KeyHeld(Key::C));
            break;
        default:
            break;
        }
        if (s.DisplayType != 2 && s.DisplayType != 4) ImageExt::SetAlpha(*_cursorImage, 1);

        // The visibility rule has run first, so a tap makes a ripple only where the hand is on
        // screen: a hidden hand leaves no ring at a place nobody can see it come from.
        if (Input::PointerDown() && !s.tapedHand.empty()) {
            StartRoutine(ChangeCursorImage(true));
            bool shown = cursor.ActiveInHierarchy() && _cursorImage->GetColor().a > 0;
            if (!s.tapedEffect.empty() && shown) StartRoutine(CoPlayTapEffect());
        }
        if (Input::PointerUp()) StartRoutine(ChangeCursorImage(false));
    }
    if (_centerImage) _centerImage->SetActive(s.centerAdjustment);
}

// A fade starts from the image's present opacity and replaces the opposite fade, so a quick
// tap never leaves two fades pulling against each other and a fade-in never jumps.
platform::Routine Cursor::FadeIn() {
    _fadeIn.Stop();
    _fadeOut.Stop();
    _alpha = PresentAlpha();
    for (;;) {
        _alpha += platform::Time::Delta() * _settingData.fadeInSpeed;
        if (_cursorImage) ImageExt::SetAlpha(*_cursorImage, _alpha);
        if (_alpha > 1) co_return;
        co_await platform::WaitSeconds(kStepSeconds);
    }
}

platform::Routine Cursor::FadeOut() {
    _fadeIn.Stop();
    _fadeOut.Stop();
    _alpha = PresentAlpha();
    for (;;) {
        _alpha -= platform::Time::Delta() * _settingData.fadeOutSpeed;
        if (_cursorImage) ImageExt::SetAlpha(*_cursorImage, _alpha);
        if (_alpha < 0) co_return;
        co_await platform::WaitSeconds(kStepSeconds);
    }
}

// A release never brings the normal image back before a pending tapped image has shown.
platform::Routine Cursor::ChangeCursorImage(bool ontaped) {
    if (ontaped) {
        if (_settingData.delayInSpeed != 0) {
            _changing = true;
            co_await platform::WaitSeconds(_settingData.delayInSpeed);
            _changing = false;
        }
        if (_cursorImage) _cursorImage->SetSprite(_settingData.tapedHand);
        co_return;
    }
    if (_changing) co_await platform::WaitSeconds(_settingData.delayInSpeed);
    if (_settingData.delayOutSpeed != 0) co_await platform::WaitSeconds(_settingData.delayOutSpeed);
    if (_cursorImage) _cursorImage->SetSprite(_settingData.normalHand);
}

platform::Routine Cursor::CoPlayTapEffect() {
    if (!_cursor) co_return;
    SceneObject& self = Object();
    if (!_tappedEffect) {
        SceneObject& ripple = self.GetScene()->CreateObject("TappedEffect", _cursor.Get());
        Image& image = AddUi<Image>(ripple);
        image.SetSprite(_settingData.tapedEffect);
        image.SetRaycastTarget(false);
        _tappedEffect = &ripple;
    } else if (Image* image = _tappedEffect->GetBehaviour<Image>()) {
        image->SetSprite(_settingData.tapedEffect);
        image->SetColor(_settingData.tapedEffectColor);
        image->SetNativeSize();
    }
    SceneObject& ripple = *_tappedEffect;
    RectTransform* rect = ripple.GetBehaviour<RectTransform>();
    // Anchored on the cursor's pivot, the ripple's anchored and local positions coincide, and
    // local (0, 0) is the point under the finger.
    ripple.SetParent(_cursor.Get(), false);
    if (rect && _cursorRect) {
        rect->SetAnchorMin(_cursorRect->Pivot());
        rect->SetAnchorMax(_cursorRect->Pivot());
        rect->SetAnchoredPosition({0, 0});
    }
    ripple.SetLocalPosition({0, 0, 0});
    ripple.SetLocalScale({0, 0, 0});
    ripple.SetActive(true);

    co_await platform::EndOfFrame();
    if (!_tappedEffect) co_return;

    // Left on the overlay where the tap happened while the cursor moves on; anchored at the
    // canvas centre, the anchored position again equals the local one.
    ripple.SetParent(&self, true);
    Vec3 local = ripple.LocalPosition();
    if (rect) {
        rect->SetAnchorMin({0.5f, 0.5f});
        rect->SetAnchorMax({0.5f, 0.5f});
        rect->SetAnchoredPosition({local.x, local.y});
    }
    ripple.SetLocalPosition(local);
    float step = 0.1f * _settingData.effectSpeed;
    while (_tappedEffect && ripple.LocalScale().x < kRippleEndScale) {
        ripple.SetLocalScale(ripple.LocalScale() + Vec3{step, step, step});
        co_await platform::WaitSeconds(kStepSeconds);
    }
    if (_tappedEffect) ripple.SetActive(false);
}

}  // namespace Cinema
