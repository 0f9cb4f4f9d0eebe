/*
 * Starts a single endless tween on the first frame and keeps no handle to it. The far end is
 * worked out once, from the local position at that moment: an object at (1, 0, 0) with toPos (0,
 * 2, 0) swings to (1, 2, 0).
 */
#include "game/visuals/MoveObject.h"

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/tween/Tween.h"

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<MoveObject>("MoveObject");
}

void MoveObject::Fields(platform::FieldVisitor& f) {
    f("toPos", toPos);
    f("time", time);
    f("ease", ease);
}

void MoveObject::OnFirstFrame() {
    bool known = true;
    // An unknown name still yields a usable curve; known only decides the warning.
    platform::Ease curve = platform::EaseFromName(ease, &known);
    if (!known)
        platform::Log::Warning(Object().PathName() + ": MoveObject field \"ease\": unknown ease \"" + ease +
                               "\", using the default");
    platform::SceneObject& o = Object();
    platform::Tween::LocalMove(o, o.LocalPosition() + toPos, time)
        .SetEase(curve)
        .SetLoops(-1, platform::LoopType::Yoyo);
}
