#include "game/field/PhysicsSimulator.h"

#include <algorithm>

#include "game/bumpers/Bump.h"
#include "game/field/BallBase.h"
#include "game/field/SyncTransform.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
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

void PhysicsSimulator::Init(platform::SceneObject* initPoint, platform::SceneObject* shapeTemplate,
                            platform::SceneObject* wall, std::span<const PreviewShape> shapes) {
    _initPoint = initPoint;
    _shapeTemplate = shapeTemplate;

    FindOrCreateScene();

    // A second Init of the same level starts its preview world afresh.
    RemoveWorldCopies();

    if (platform::Rigidbody* probe = _simulateTarget.Get())
        if (probe->Object().GetScene() != _simulationScene) MoveInto(*_simulationScene, probe->Object(), false);

    SetShapes(shapes);

    if (!wall) return;
    platform::SceneObject& copy = platform::Instantiate(*wall, nullptr, wall->Position(), wall->Rotation());
    bool wallActive = copy.ActiveSelf();
    copy.SetActive(false);
    copy.SetLocalScale(wall->WorldScale());
    HideRenderers(copy);
    for (SyncTransform* sync : copy.GetBehavioursInChildren<SyncTransform>(true)) {
        // A followed part must not be simulated a second time.
        if (auto* body = sync->Object().GetBehaviour<platform::Rigidbody>()) body->Internal_Destroy();
        sync->target = wall->FindChild(sync->Object().Name());
    }
    _wallCopy = &copy;
    MoveInto(*_simulationScene, copy, wallActive);
}

void PhysicsSimulator::SetShapes(std::span<const PreviewShape> shapes) {
    while (_bumpersInPhysicsScene.size() < shapes.size() && _shapeTemplate) CreateCopy();
    const size_t n = std::min(shapes.size(), _bumpersInPhysicsScene.size());
    for (size_t i = 0; i < n; ++i) {
        Bump* copy = _bumpersInPhysicsScene[i].Get();
        if (!copy) continue;
        const PreviewShape& shape = shapes[i];
        platform::SceneObject& o = copy->Object();
        o.SetPosition(shape.position);
        o.SetLocalScale(shape.scale);
        if (platform::Collider* collider = copy->collider()) collider->SetTrigger(shape.trigger);
        o.SetActive(shape.active);
    }
}

// A copy is made inactive and switched on by the SetShapes that places it.
void PhysicsSimulator::CreateCopy() {
    platform::SceneObject& copy = platform::Instantiate(*_shapeTemplate, nullptr);
    copy.SetActive(false);
    HideRenderers(copy);
    _bumpersInPhysicsScene.emplace_back(copy.GetBehaviour<Bump>());
    MoveInto(FindOrCreateScene(), copy, false);
}

platform::Scene& PhysicsSimulator::FindOrCreateScene() {
    platform::Runtime& rt = platform::Runtime::Current();
    _simulationScene = rt.FindScene(kSceneName);
    if (!_simulationScene) _simulationScene = &rt.CreateScene(kSceneName);
    // This scene advances only when Forecast steps it.
    _simulationScene->SetAutoSimulate(false);
    return *_simulationScene;
}

void PhysicsSimulator::Simulate(platform::Vec3 force) {
    platform::Rigidbody* body = _simulateTarget.Get();
    if (!body || !_simulationScene) return;
    body->Object().SetActive(true);
    body->SetPosition(_initPoint ? _initPoint->Position() : body->Object().Position());
    body->SetRotation(platform::Quat::Identity());
    body->SetVelocity({});
    body->SetAngularVelocity({});
    body->SetUseGravity(false);
    body->AddImpulse(force);
    SyncWall();
    Forecast();
    Object().SetActive(true);
}

// The wall copy was made where the field stood at set-up, which may have been mid-slide; every
// forecast first puts it where the real walls are now (the level hands the bumpers over before).
void PhysicsSimulator::SyncWall() {
    if (platform::SceneObject* wall = _wallCopy.Get())
        for (SyncTransform* sync : wall->GetBehavioursInChildren<SyncTransform>(true)) sync->Sync();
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
