/*
 * Holds the ball count of a running level at a target so that frames can be measured under a
 * steady load. Each BeforeFrame finds the active level, drops dead references from _balls, trims
 * the cash and then fires replacements. That order matters: the refill loop compares _balls.size()
 * with the target, so balls that have left must be forgotten first.
 */
#include "app/StressBalls.h"

#include <cstdint>

#include "game/bumpers/Shooter.h"
#include "game/field/Ball.h"
#include "game/field/Level.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Rigidbody2D.h"

namespace app {

StressBalls::StressBalls(platform::Runtime& runtime, size_t balls, std::uint32_t seed)
    : _runtime(runtime), _target(balls), _rng(seed) {}

StressBalls::~StressBalls() = default;

// The remembered level serves only while it is active in the hierarchy; otherwise the scene roots
// are searched again, and the result is empty when none of them holds a level.
Level* StressBalls::CurrentLevel() {
    Level* level = _level.Get();
    if (level && level->Object().ActiveInHierarchy()) return level;
    // Walking the scene is dear at thousands of balls: only when the level went.
    _level.Reset();
    for (auto& root : _runtime.MainScene().Roots())
        if (Level* found = root->GetBehaviourInChildren<Level>()) {
            _level = platform::Ref<Level>(found);
            break;
        }
    return _level.Get();
}

size_t StressBalls::Live() {
    std::erase_if(_balls, [](const platform::Ref<Ball>& b) { return !b || !b->Object().ActiveSelf(); });
    return _balls.size();
}

void StressBalls::BeforeFrame() {
    Level* level = CurrentLevel();
    if (!level) return;
    Live();
    TrimCash(*level);
    TopUp(*level);
}

void StressBalls::TopUp(Level& level) {
    std::vector<platform::SceneObject*> muzzles;
    for (auto& s : level.shooters())
        if (s && s->initPos && s->initPos->ActiveInHierarchy()) muzzles.push_back(s->initPos.Get());
    platform::SceneObject* root = level.Object().FindPath("BallRoot");
    if (muzzles.empty() || !root) return;
    std::uniform_real_distribution<float> x(-3.8f, 3.8f), y(-1.5f, 3.5f);
    // Shots go round the muzzles in turn: with three of them, balls leave from 0, 1, 2, 0 and so
    // on.
    for (size_t i = 0; _balls.size() < _target; ++i) {
        platform::SceneObject* muzzle = muzzles[i % muzzles.size()];
        platform::Vec3 from = muzzle->Position();
        platform::Vec3 to{x(_rng), y(_rng), from.z};
        // CreateBall's result shows only as a new last child of the root. Without this check a
        // refused ball would leave _balls short of the target and the loop would never end.
        const size_t before = root->ChildCount();
        level.CreateBall(from, (to - from).Normalized());
        if (root->ChildCount() == before) return;  // the level could not make one
        Ball* made = root->Child(root->ChildCount() - 1)->GetBehaviour<Ball>();
        if (!made) return;
        _balls.emplace_back(made);
    }
}

void StressBalls::TrimCash(Level& level) {
    if (_cashCap == SIZE_MAX) return;
    size_t live = 0;
    const auto& cash = level.cashList();
    // Counts from the back of the list, so the bodies nearest the front go: with 203 active and a
    // cap of 200, the first three active ones. Switching a body off also takes it out of later
    // counts.
    for (auto it = cash.rbegin(); it != cash.rend(); ++it)
        if (platform::Rigidbody2D* body = it->Get(); body && body->Object().ActiveSelf() && ++live > _cashCap) {
            body->Object().SetActive(false);
            platform::Destroy(body->Object());
        }
}

}  // namespace app
