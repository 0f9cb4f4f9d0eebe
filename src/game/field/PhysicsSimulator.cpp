/*
 * Keeps a second scene holding copies of the field and runs a probe ball through it to place the
 * trajectory markers. Init moves the probe there and copies the bumpers and the wall, so it has to
 * run before a forecast can happen. Simulate then resets the probe, brings the copies in line with
 * the live field, steps the scene by hand and shows the result. Entry i of the copy list stands
 * for entry i of the level's bumper list, and the methods that touch bumpers rely on that pairing.
 */
#include "game/field/PhysicsSimulator.h"

#include <algorithm>

#include "game/bumpers/Bump.h"
#include "game/field/BallBase.h"
#include "game/field/SyncTransform.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<PhysicsSimulator>("PhysicsSimulator");

// Copies are invisible: they only collide in the preview world.
void HideRenderers(platform::SceneObject& root) {
    for (platform::Renderer* r : root.GetBehavioursInChildren<platform::Renderer>(true)) r->SetEnabled(false);
}

// Moves a root object of the main scene into `scene`. Colliders and bodies register with the
// world of the scene they are enabled in, so the object is moved while inactive.
void MoveInto(platform::Scene& scene, platform::SceneObject& object, bool activeAfter) {
    object.SetActive(false);
    object.SetParent(nullptr, true);
    scene.MoveHere(object);
    object.SetActive(activeAfter);
}

// Switching the copy off first takes it out of the preview world without depending on when Destroy
// takes effect.
void DestroyCopy(const platform::Ref<platform::SceneObject>& object) {
    if (platform::SceneObject* o = object.Get()) {
        o->SetActive(false);
        platform::Destroy(*o);
    }
}
}  // namespace

void PhysicsSimulator::Fields(platform::FieldVisitor& f) {
    f("_simulateTarget", _simulateTarget);
    f("_sampleInterval", _sampleInterval);
    f("_forecastPointPrefab", _forecastPointPrefab);
    f("_forecastPointCount", _forecastPointCount);
}

void PhysicsSimulator::OnCreate() {
    platform::SceneObject* prefab = _forecastPointPrefab.Get();
    if (!prefab) return;
    // Markers are shown by a forecast only; until then they wait hidden.
    for (int i = 0; i < _forecastPointCount; ++i) {
        // Markers are children of this object, so switching it on or off shows or hides them
        // together. Without a prefab the list stays empty and a forecast places nothing.
        platform::SceneObject& marker = platform::Instantiate(*prefab, &Object());
        marker.SetActive(false);
        _forecastPoints.emplace_back(&marker);
    }
}

void PhysicsSimulator::OnDestroy() {
    // The preview world holds the current level only: this level's copies and probe go with it.
    RemoveWorldCopies();
    // Only a probe that Init has moved is destroyed here; before that it still belongs to the
    // level's own scene.
    if (platform::Rigidbody* probe = _simulateTarget.Get())
        if (probe->Object().GetScene() == _simulationScene) DestroyCopy(&probe->Object());
}

void PhysicsSimulator::RemoveWorldCopies() {
    for (auto& copy : _bumpersInPhysicsScene)
        if (copy) DestroyCopy(&copy->Object());
    _bumpersInPhysicsScene.clear();
    DestroyCopy(_wallCopy);
    _wallCopy.Reset();
}

void PhysicsSimulator::Init(platform::SceneObject* initPoint, std::vector<platform::Ref<Bump>>* bumpers,
                            platform::SceneObject* wall) {
    // The list is kept by pointer, so bumpers the level adds later are seen here without another
    // Init.
    _initPoint = initPoint;
    _bumpersInGameScene = bumpers;

    FindOrCreateScene();

    // A second Init of the same level starts its preview world afresh.
    RemoveWorldCopies();

    // The probe stays inactive between forecasts; Simulate switches it on. On a second Init it is
    // already in the scene and is left alone.
    if (platform::Rigidbody* probe = _simulateTarget.Get())
        if (probe->Object().GetScene() != _simulationScene) MoveInto(*_simulationScene, probe->Object(), false);

    if (_bumpersInGameScene)
        for (auto& bumper : *_bumpersInGameScene) {
            if (bumper) CreatePhysicsBumper(*bumper);
            else _bumpersInPhysicsScene.emplace_back();  // keeps entry i mirroring entry i
        }

    if (!wall) return;
    platform::SceneObject& copy = platform::Instantiate(*wall, nullptr, wall->Position(), wall->Rotation());
    // The active state is read before the switch-off below, so that MoveInto can give the copy the
    // wall's own state back.
    bool wallActive = copy.ActiveSelf();
    copy.SetActive(false);
    // The copy has no parent, so the world scale becomes its local scale: a wall of scale 1 under
    // a parent of scale 2 is copied at 2.
    copy.SetLocalScale(wall->WorldScale());
    HideRenderers(copy);
    for (SyncTransform* sync : copy.GetBehavioursInChildren<SyncTransform>(true)) {
        // A followed part must not be simulated a second time.
        if (auto* body = sync->Object().GetBehaviour<platform::Rigidbody>()) body->Internal_Destroy();
        // Parts are paired by name, so a synced part needs a name that FindChild can tell apart
        // under the wall.
        sync->target = wall->FindChild(sync->Object().Name());
    }
    _wallCopy = &copy;
    MoveInto(*_simulationScene, copy, wallActive);
}

void PhysicsSimulator::CreatePhysicsBumper(Bump& bumper) {
    platform::SceneObject& src = bumper.Object();
    platform::SceneObject& copy = platform::Instantiate(src, nullptr, src.Position(), src.Rotation());
    bool active = copy.ActiveSelf();
    copy.SetActive(false);
    copy.SetLocalScale(src.WorldScale());
    HideRenderers(copy);
    // Appended at the end, so copies must be made in the order of the level's list to keep the
    // indices paired.
    _bumpersInPhysicsScene.emplace_back(copy.GetBehaviour<Bump>());
    MoveInto(FindOrCreateScene(), copy, active);
}

platform::Scene& PhysicsSimulator::FindOrCreateScene() {
    platform::Runtime& rt = platform::Runtime::Current();
    _simulationScene = rt.FindScene(kSceneName);
    if (!_simulationScene) _simulationScene = &rt.CreateScene(kSceneName);
    // This scene advances only when Forecast steps it.
    _simulationScene->SetAutoSimulate(false);
    return *_simulationScene;
}

void PhysicsSimulator::UpdateBumper(Bump* bumper) {
    if (!bumper) {
        platform::Log::Warning("Bumper is null");
        return;
    }
    size_t i = 0;
    size_t n = _bumpersInGameScene ? _bumpersInGameScene->size() : 0;
    while (i < n && (*_bumpersInGameScene)[i].Get() != bumper) ++i;
    if (i == n) {
        platform::Log::Warning("Bumper not in _bumpersInGameScene: " + bumper->Object().Name());
        return;
    }
    // A bumper just added to the level has no copy yet. With 3 copies, the bumper at index 3 gets
    // its copy at index 3 and is then mirrored like the others.
    if (i >= _bumpersInPhysicsScene.size()) CreatePhysicsBumper(*bumper);
    if (i < _bumpersInPhysicsScene.size())
        if (Bump* copy = _bumpersInPhysicsScene[i].Get()) copy->Copy(*bumper);
}

void PhysicsSimulator::Simulate(platform::Vec3 force) {
    platform::Rigidbody* body = _simulateTarget.Get();
    if (!body || !_simulationScene) return;
    body->Object().SetActive(true);
    // Pose and both velocities are cleared before the impulse, or motion left from the last
    // forecast would add to this shot. Gravity is off, so the path comes from the impulse and the
    // collisions.
    body->SetPosition(_initPoint ? _initPoint->Position() : body->Object().Position());
    body->SetRotation(platform::Quat::Identity());
    body->SetVelocity({});
    body->SetAngularVelocity({});
    body->SetUseGravity(false);
    body->AddImpulse(force);
    MirrorField();
    Forecast();
    Object().SetActive(true);
}

// The copies were made where the field stood at set-up, which may have been mid-slide; every
// forecast first puts them where the real walls and bumpers are now.
void PhysicsSimulator::MirrorField() {
    if (platform::SceneObject* wall = _wallCopy.Get())
        for (SyncTransform* sync : wall->GetBehavioursInChildren<SyncTransform>(true)) sync->Sync();
    // The shorter list sets the count, so live bumpers without a copy are passed over.
    size_t n = _bumpersInGameScene ? std::min(_bumpersInGameScene->size(), _bumpersInPhysicsScene.size()) : 0;
    for (size_t i = 0; i < n; ++i) {
        Bump* live = (*_bumpersInGameScene)[i].Get();
        Bump* copy = _bumpersInPhysicsScene[i].Get();
        if (live && copy) copy->Copy(*live);
    }
}

void PhysicsSimulator::Forecast() {
    platform::Runtime& rt = platform::Runtime::Current();
    platform::Rigidbody* body = _simulateTarget.Get();
    BallBase* probe = body->Object().GetBehaviour<BallBase>();
    float step = rt.FixedDeltaTime();
    // Automatic stepping is held off while the preview is stepped by hand. An early return added
    // before the matching call below would leave it off.
    rt.SetAutoSimulation(false);
    for (int i = 0; i < _forecastPointCount && i < static_cast<int>(_forecastPoints.size()); ++i) {
        // With an interval of 3 and 10 markers this runs 30 steps: marker 0 shows the probe after
        // step 3, marker 9 after step 30.
        for (int s = 0; s < _sampleInterval; ++s) {
            platform::Physics::Simulate(*_simulationScene, step);
            // Checked after each physics step rather than once per marker, so the correction does
            // not depend on the sample interval.
            if (probe) probe->CheckVelocity();
        }
        if (platform::SceneObject* marker = _forecastPoints[static_cast<size_t>(i)].Get()) {
            marker->SetActive(true);
            marker->SetPosition(body->Object().Position());
        }
    }
    rt.SetAutoSimulation(true);
    body->Object().SetActive(false);
}

void PhysicsSimulator::Hide() { Object().SetActive(false); }

void PhysicsSimulator::Reset() {
    for (auto& copy : _bumpersInPhysicsScene)
        if (copy) DestroyCopy(&copy->Object());
    // With the list empty, MirrorField has no bumpers to update; the wall copy and the probe stay.
    _bumpersInPhysicsScene.clear();
}
