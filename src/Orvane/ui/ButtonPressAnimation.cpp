/*
 * Slides a button's root to _pressY when the pointer goes down and to 0, with a bounce, on
 * Release. Each move first kills the one in _tweener, so two tweens never write the same y.
 */
#include "Orvane/ui/ButtonPressAnimation.h"

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/ui/RectTransform.h"

namespace Orvane::UI {

using platform::RectTransform;
using platform::Vec2;

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<ButtonPressAnimation>("Orvane.UI.ButtonPressAnimation");
}

void ButtonPressAnimation::Fields(platform::FieldVisitor& f) {
    f("_root", _root);
    f("_pressY", _pressY);
}

void ButtonPressAnimation::OnCreate() {
    if (!_root) return;
    Vec2 p = _root->AnchoredPosition();
    _baseAnchorPosition = {p.x, p.y, 0};
}

void ButtonPressAnimation::OnEnable() {
    // Returns to the position recorded in OnCreate, whatever offset an earlier press left.
    if (_root) _root->SetAnchoredPosition({_baseAnchorPosition.x, _baseAnchorPosition.y});
}

void ButtonPressAnimation::OnPointerDown(platform::PointerEventData&) {
    KillTween();
    TweenY(_pressY, kPressSeconds, platform::Ease::Default);
}

void ButtonPressAnimation::Release() {
    KillTween();
    TweenY(0, kReleaseSeconds, platform::Ease::OutBounce);
}

void ButtonPressAnimation::KillTween() {
    if (_tweener.IsPlaying()) _tweener.Kill();
    // An empty handle means no move is running; the completion callback restores the same state.
    _tweener = platform::Tween();
}

void ButtonPressAnimation::TweenY(float y, float seconds, platform::Ease ease) {
    RectTransform* root = _root.Get();
    if (!root) return;
    platform::Ref<ButtonPressAnimation> self(this);
    // The start is read from the root, so a press during the bounce continues from where the
    // button is. The setter rereads x, which keeps sideways movement made meanwhile.
    _tweener = platform::Tween::To([root] { return root->AnchoredPosition().y; },
                                   [root](float v) { root->SetAnchoredPosition({root->AnchoredPosition().x, v}); },
                                   y, seconds)
                   .SetEase(ease)
                   // Real time: the buttons of a panel that holds play still move under the finger.
                   .SetRealtime()
                   .SetTarget(*root)
                   .OnComplete([self] {
                       // The component may be gone when the tween completes, hence the test.
                       if (self) self->_tweener = platform::Tween();
                   });
}

}  // namespace Orvane::UI
