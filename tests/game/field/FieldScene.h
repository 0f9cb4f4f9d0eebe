#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/bumpers/Box.h"
#include "game/bumpers/Bump.h"
#include "game/bumpers/Nail.h"
#include "game/bumpers/Shooter.h"
#include "game/economy/Manager.h"
#include "game/economy/PlayerData.h"
#include "game/field/Ball.h"
#include "game/field/BallBase.h"
#include "game/field/Level.h"
#include "game/field/MoneyText.h"
#include "game/field/MultipleArea.h"
#include "game/field/PhysicsSimulator.h"
#include "game/field/SyncTransform.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/TextLabel.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/FieldSetter.h"
#include "support/TempFolder.h"

namespace fieldtest {

using namespace platform;
using testsupport::FieldSetter;

// What a level template built by FieldScene holds.
struct LevelOptions {
    int shooters = 1;
    int nails = 2;
    int boxes = 2;
    // Bumpers placed in the template, on nails 0, 1, ... while nails last, then without a slot.
    int sceneBumpers = 0;
    // Vertical walls at x = +-wallX, from y = -8 to 8.
    float wallX = 4;
    // Gives the left wall part a kinematic body, as a moving part of a wall has.
    bool wallBody = false;
    // A goal trigger across the field at this height, as the shipped levels have; none if unset.
    std::optional<float> goalY = std::nullopt;
    int forecastPoints = 10;
    int sampleInterval = 3;
    float shotForce = 10;
    std::string name = "Level";
};

// A game scene built in code, as the level designer would lay it out: camera, manager with its
// popup roots under a canvas, level templates with shooters, nails, boxes, walls and the preview,
// and the ball, cash, bumper and popup templates. Fixed frame time 1/60 s, seeded randomness,
// and a save store in a fresh folder (kept across Restart, like a device's storage).
class FieldScene {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit FieldScene(const std::string& testName);
    ~FieldScene();

    // Tuning record handed to the manager (initShotInterval 1, unlock price lists filled).
    std::shared_ptr<PlayerData> MakePlayerData(float initShotInterval = 1) const;

    // Adds a level template; the manager plays them in order.
    SceneObject& AddLevelTemplate(const LevelOptions& options);
    // Creates the manager, which restores its record and prepares the first level.
    ::Manager& Start(float initShotInterval = 1);
    // Destroys everything but the save folder and builds the runtime anew (a restart of the app).
    void Restart();

    ::Level& level() const;
    PhysicsSimulator& preview() const { return *level().simulateLine(); }
    ::Manager& manager() const { return *_manager; }
    Runtime& runtime() { return *_runtime; }
    const std::filesystem::path& saveDir() const { return _saveDir.Path(); }
    SceneObject& ballRoot() const { return *level().Object().FindChild("BallRoot"); }
    SceneObject& moneyTextRoot() const { return *_manager->moneyTextRoot(); }
    SceneObject& addNumberTextRoot() const { return *_manager->addNumberTextRoot(); }
    std::vector<Ball*> Balls() const;

    // A ball from the level's template, placed at `position`, as the level creates one.
    Ball& SpawnBall(Vec3 position, int number, Vec3 velocity = {}, bool gravity = false);
    // A static box of the main scene (an object outside the level): solid, or a trigger.
    SceneObject& AddStaticBox(Vec3 position, Vec3 size, bool trigger, const std::string& tag = "");
    // Pointer events of the main button, as the relay delivers them (pixels, origin bottom-left).
    void Press(Vec2 screen);
    void Drag(Vec2 screen);
    void Release(Vec2 screen);
    // The screen point over a world point of the field.
    Vec2 ScreenOf(Vec3 world) const;

    void Frames(int n) { _runtime->Run(n, kFrame); }
    void Seconds(float s) { _runtime->RunSeconds(s, kFrame); }

    Ball* ballTemplate() const { return _ballTemplate->GetBehaviour<Ball>(); }
    Bump* bumperTemplate() const { return _bumperTemplate->GetBehaviour<Bump>(); }

private:
    void BuildTemplates();
    void BuildScene();

    testsupport::TempFolder _saveDir;
    std::unique_ptr<Runtime> _runtime;
    std::vector<std::unique_ptr<SceneObject>> _templates;
    SceneObject* _ballTemplate = nullptr;
    SceneObject* _cashTemplate = nullptr;
    SceneObject* _bumperTemplate = nullptr;
    SceneObject* _moneyTextTemplate = nullptr;
    SceneObject* _addNumberTextTemplate = nullptr;
    SceneObject* _markerTemplate = nullptr;
    std::vector<SceneObject*> _levelTemplates;
    ::Manager* _manager = nullptr;
};

}  // namespace fieldtest
