/*
 * Runs one endless tween on the finger, with _tweener as the record of whether it exists. Show may
 * be called repeatedly: an active tween is left to go on, while Hide kills it and clears the
 * handle, so the next Show starts again from the left.
 */
#include "game/visuals/HowToPlay.h"

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

using platform::RectTransform;

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<HowToPlay>("HowToPlay");
}

void HowToPlay::Fields(platform::FieldVisitor& f) { f("_fingerTransform", _fingerTransform); }

void HowToPlay::Show() {
    Object().SetActive(true);
    if (_tweener.IsActive()) return;
    RectTransform* finger = _fingerTransform.Get();
    if (!finger) return;
    const RectTransform* own = Object().GetBehaviour<RectTransform>();
    // Half the width each way: a width of 200 swings x from -100 to 100. Without a rectangle both
    // ends are 0.
    float h = own ? own->Size().x * 0.5f : 0.0f;
    finger->SetAnchoredPosition({-h, 0});
    _tweener = platform::Tween::To([finger] { return finger->AnchoredPosition().x; },
                                   [finger](float x) { finger->SetAnchoredPosition({x, finger->AnchoredPosition().y}); },
                                   h, kSwingSeconds)
                   .SetEase(platform::Ease::InOutQuad)
                   .SetLoops(-1, platform::LoopType::Yoyo)
                   .SetTarget(*finger);
}

void HowToPlay::Hide() {
    Object().SetActive(false);
    if (_tweener.IsActive()) _tweener.Kill();
    _tweener = platform::Tween();
}

void HowToPlay::OnDestroy() {
    if (_tweener.IsActive()) _tweener.Kill();
}
