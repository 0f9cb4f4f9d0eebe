// Cost of moving a bumper: one drag frame (the move and the three-entry sphere search) and the
// guide pass that starts and ends a drag, on a full level of 20 nails and 10 tray boxes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/bumpers/Box.h"
#include "game/bumpers/Bump.h"
#include "game/bumpers/Nail.h"
#include "game/bumpers/Shooter.h"
#include "game/economy/Manager.h"
#include "game/economy/PlayerData.h"
#include "game/field/Level.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/TextLabel.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/PointerEventData.h"
#include "support/FieldSetter.h"

using namespace platform;

namespace {

// Holds a whole playable level for one benchmark. The destructor body runs before the members are
// destroyed, so the save store is dropped while the runtime is still alive. The raw pointers level
// and dragged point at behaviours that live in the runtime's scene and must not be used after it.
struct FullLevel {
    static constexpr int kNails = 20;
    static constexpr int kBoxes = 10;

    // The process id in the folder name keeps two runs at the same time from reading or deleting
    // each other's records.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("cashfall-bench-bumpers-" + std::to_string(::getpid()));
    LogCapture quiet;
    Runtime runtime;
    Level* level = nullptr;
    Bump* dragged = nullptr;

    FullLevel() {
        std::filesystem::remove_all(dir);
        runtime.SetSaveStore(std::make_unique<SaveStore>(dir));
        Scene& s = runtime.MainScene();
        SceneObject& cam = s.CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.SetPosition({0, 0, -10});
        cam.AddBehaviour<Camera>();

        SceneObject& holder = s.CreateObject("Templates");
        // The holder is never switched on, so the bumper built under it stays out of play and
        // serves only as the template that _bumperPrefab refers to.
        holder.SetActive(false);
        SceneObject& bumper = s.CreateObject("Bumper", &holder);
        bumper.SetLayer(Layers::Index("Bumper"));
        bumper.AddBehaviour<CylinderCollider>();
        SceneObject& guide = s.CreateObject("RangeLine", &bumper);
        guide.SetLayer(Layers::Index("RangeLine"));
        guide.AddBehaviour<SphereCollider>().SetTrigger(true);
        SceneObject& label = s.CreateObject("Number", &bumper);
        auto& text = label.AddBehaviour<TextLabel>();
        auto& bump = bumper.AddBehaviour<Bump>();
        testsupport::FieldSetter().Ref("_rangeLine", &guide).Require(bump);
        testsupport::FieldSetter().Ref("_numberText", &text).Require(bump);

        // Every nail and box holds a bumper: a level in full play, restored from its records.
        runtime.Store()->OpenWrite("Level").Write("ShotInterval", 1000.0f).Commit();
        // 2 << (i % 4) cycles through 2, 4, 8 and 16, so the nail bumpers carry a mix of numbers:
        // i = 6 gives 8.
        for (int i = 0; i < kNails; ++i)
            runtime.Store()->OpenWrite("Bumper_" + std::to_string(i)).Write("Position", Vec3{}).Write("CurrentNumber", 2 << (i % 4)).Commit();
        // Box records go on from the nail records, so the literal 20 has to stay equal to kNails.
        // The position repeats the one given to box j further down: j = 3 writes Bumper_23 at x =
        // -1.5, y = -6. Change both places together.
        for (int j = 0; j < kBoxes; ++j)
            runtime.Store()->OpenWrite("Bumper_" + std::to_string(20 + j)).Write("Position", Vec3{-4.5f + static_cast<float>(j), -6, 0}).Write("CurrentNumber", 2).Commit();

        auto data = std::make_shared<PlayerData>();
        data->initShotInterval = 1000;
        data->bumperBoxUnlockPriceList = {100};
        data->shooterUnlockPriceList = {100};
        SceneObject& managerObject = s.CreateObject("Manager");
        // Kept inactive until the end of the wiring. The level is a child of this object, so it
        // waits too, and neither starts before its tuning data and references are set.
        managerObject.SetActive(false);
        managerObject.AddBehaviour<Manager>().SetPlayerData(data);
        SceneObject& levelObject = s.CreateObject("Level", &managerObject);
        level = &levelObject.AddBehaviour<Level>();
        SceneObject& bumperRoot = s.CreateObject("Bumpers", &levelObject);
        for (int i = 0; i < kNails; ++i) {
            SceneObject& n = s.CreateObject("Nail" + std::to_string(i), &levelObject);
            // Five columns and four rows, 2 units apart: i = 7 is column 2, row 1, which puts the
            // nail at x = 0, y = 2.
            n.SetPosition({-4.0f + 2.0f * static_cast<float>(i % 5), 4.0f - 2.0f * static_cast<float>(i / 5), 0});
            SceneObject& target = s.CreateObject("DropTarget", &n);
            target.SetLayer(Layers::Index("RangeLine"));
            target.AddBehaviour<SphereCollider>().SetTrigger(true);
            n.AddBehaviour<Nail>();
        }
        // The boxes and shooters are collected as Tracked pointers because that is the form in
        // which the setter receives its reference lists.
        std::vector<Tracked*> boxes;
        for (int j = 0; j < kBoxes; ++j) {
            SceneObject& b = s.CreateObject("Box" + std::to_string(j), &levelObject);
            b.SetLayer(Layers::Index("RangeLine"));
            b.SetPosition({-4.5f + static_cast<float>(j), -6, 0});
            b.AddBehaviour<BoxCollider>().SetTrigger(true);
            boxes.push_back(&b.AddBehaviour<Box>());
        }
        SceneObject& shooter = s.CreateObject("Shooter0", &levelObject);
        shooter.SetPosition({0, 7, 0});
        std::vector<Tracked*> shooters{&shooter.AddBehaviour<Shooter>()};
        testsupport::FieldSetter().Ref("_bumperPrefab", &bump).Require(*level);
        testsupport::FieldSetter().Ref("_bumperRoot", &bumperRoot).Require(*level);
        testsupport::FieldSetter().RefList("_bumperBox", boxes).Require(*level);
        testsupport::FieldSetter().RefList("_shooters", shooters).Require(*level);
        // Everything the manager and the level refer to must be in place by now, the records in
        // the store included, since they come into play from here on.
        managerObject.SetActive(true);
        // The frame has to run before the list of bumpers is read. front() needs at least one
        // restored bumper, so a change that stops the records from loading would show up here.
        runtime.Run(1);
        dragged = level->bumpers().front().Get();
    }
    ~FullLevel() {
        // The store goes first, so that nothing is still using the folder when it is deleted.
        runtime.SetSaveStore(nullptr);
        std::filesystem::remove_all(dir);
    }
};

}  // namespace

// One drag frame: the bumper follows the finger and refreshes its three search entries.
static void BM_DragFrame(benchmark::State& state) {
    FullLevel field;
    Camera* camera = Camera::Main();
    PointerEventData press, move;
    press.position = {270, 720};
    // One press opens the drag outside the timed loop, and no release follows, so each timed
    // iteration is a drag frame in the middle of the same gesture.
    field.dragged->OnColliderPress(press);
    float t = 0;
    for (auto _ : state) {
        // The fraction of t sweeps the target from x = -4 to 4 at y = 0.5, then jumps back to the
        // left: t = 1.3 gives x = -1.6. At 0.013 a step one sweep takes about 77 iterations. The
        // drag handler takes screen positions, so the projection through the camera is part of the
        // measured time.
        Vec3 p = camera->WorldToScreenPoint({-4.0f + 8.0f * (t - static_cast<float>(static_cast<int>(t))), 0.5f, 0});
        move.position = {p.x, p.y};
        field.dragged->OnColliderDrag(move);
        t += 0.013f;
    }
}
BENCHMARK(BM_DragFrame);

// The guide pass over every nail and bumper at the start and at the end of a drag.
static void BM_GuidePass(benchmark::State& state) {
    FullLevel field;
    for (auto _ : state) {
        // Start and end are called as a pair, which leaves no drag open for the next iteration.
        // The reported time is the sum of both passes.
        field.level->OnDragBumper(field.dragged);
        field.level->OnDropBumper();
    }
}
BENCHMARK(BM_GuidePass);

BENCHMARK_MAIN();
