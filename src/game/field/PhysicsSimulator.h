#pragma once
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec3.h"

namespace platform {
class Rigidbody;
class Scene;
class SceneObject;
}  // namespace platform
class Bump;

// The trajectory preview: a second physics world with invisible copies of the level's wall and
// bumpers, in which a probe ball is shot and stepped ahead at once; markers show where the
// probe is every few steps.
class PhysicsSimulator : public platform::Behaviour {
public:
    // Name of the preview world's scene, shared by every level.
    static constexpr const char* kSceneName = "PhsyicsSimulationScene";

    void Fields(platform::FieldVisitor& f) override;
    void OnCreate() override;
    void OnDestroy() override;

    // Builds the preview world for this level. `bumpers` is the level's own list, kept by
    // reference: it must outlive this behaviour (both live on the level).
    void Init(platform::SceneObject* initPoint, std::vector<platform::Ref<Bump>>* bumpers, platform::SceneObject* wall);
    // Appends an invisible copy of `bumper` to the preview world.
    void CreatePhysicsBumper(Bump& bumper);
    // Makes the copy of `bumper` mirror it now.
    void UpdateBumper(Bump* bumper);
    // Forecast of a shot with impulse `force` from the launch point; shows the markers.
    void Simulate(platform::Vec3 force);
    void Hide();
    // Removes every bumper copy (at a level's completion). The wall copy and the probe leave the
    // preview world when this behaviour is destroyed with its level.
    void Reset();

    const std::vector<platform::Ref<platform::SceneObject>>& forecastPoints() const { return _forecastPoints; }
    const std::vector<platform::Ref<Bump>>& bumpersInPhysicsScene() const { return _bumpersInPhysicsScene; }
    platform::Scene* simulationScene() const { return _simulationScene; }
    platform::SceneObject* wallCopy() const { return _wallCopy.Get(); }

private:
    void MirrorField();
    void Forecast();
    // The preview world's scene: created by the first level that needs it, found by the later ones.
    platform::Scene& FindOrCreateScene();
    void RemoveWorldCopies();

    platform::Ref<platform::Rigidbody> _simulateTarget;
    int _sampleInterval = 3;
    platform::Ref<platform::SceneObject> _forecastPointPrefab;
    int _forecastPointCount = 0;

    std::vector<platform::Ref<platform::SceneObject>> _forecastPoints;
    platform::Scene* _simulationScene = nullptr;
    platform::Ref<platform::SceneObject> _initPoint;
    std::vector<platform::Ref<Bump>>* _bumpersInGameScene = nullptr;
    std::vector<platform::Ref<Bump>> _bumpersInPhysicsScene;
    platform::Ref<platform::SceneObject> _wallCopy;
};
