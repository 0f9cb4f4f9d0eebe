#pragma once
#include <span>
#include <vector>

#include "game/field/PreviewShape.h"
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

    // Builds the preview world for this level: the probe starts at `initPoint`, the wall is
    // copied, and each of `shapes` (the level's bumpers) gets a copy of `shapeTemplate`.
    void Init(platform::SceneObject* initPoint, platform::SceneObject* shapeTemplate, platform::SceneObject* wall,
              std::span<const PreviewShape> shapes);
    // The level's bumpers as they stand now, entry i for copy i: a new entry gets an invisible
    // copy, and every copy takes its entry's placement and flags.
    void SetShapes(std::span<const PreviewShape> shapes);
    // Forecast of a shot with impulse `force` from the launch point; shows the markers.
    void Simulate(platform::Vec3 force);
    void Hide();
    // Removes every bumper copy (at a level's completion); the next SetShapes makes them again.
    // The wall copy and the probe leave the preview world when this behaviour is destroyed with
    // its level.
    void Reset();

    const std::vector<platform::Ref<platform::SceneObject>>& forecastPoints() const { return _forecastPoints; }
    const std::vector<platform::Ref<Bump>>& bumpersInPhysicsScene() const { return _bumpersInPhysicsScene; }
    platform::Scene* simulationScene() const { return _simulationScene; }
    platform::SceneObject* wallCopy() const { return _wallCopy.Get(); }

private:
    void SyncWall();
    void CreateCopy();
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
    platform::Ref<platform::SceneObject> _shapeTemplate;
    std::vector<platform::Ref<Bump>> _bumpersInPhysicsScene;
    platform::Ref<platform::SceneObject> _wallCopy;
};
