#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/bumpers/Box.h"
#include "game/bumpers/Bump.h"
#include "game/bumpers/Nail.h"
#include "game/bumpers/Shooter.h"
#include "game/economy/Manager.h"
#include "game/economy/PlayerData.h"
#include "game/field/BallBase.h"
#include "game/field/Level.h"
#include "game/field/PhysicsSimulator.h"
#include "platform/core/Layers.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/resources/TemplateReader.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClickBindings.h"
#include "platform/ui/ColliderPointerRelay.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "support/FieldSetter.h"
#include "support/TempFolder.h"

namespace bumpertest {

using namespace platform;

// A small field as a level designer would lay it out: a manager with its tuning record, a level
// under it with nails, tray boxes and shooters copied from the templates of
// tests/assets/scenes/BumperField.json (with the bumper template and a camera at z = -10), and the
// UI event system, so presses reach the bumpers' colliders as a finger's would. Nails and boxes
// are found by the drop search through triggers on the layer "RangeLine"; bumpers carry their own
// collider on the layer "Bumper".
class BumperField : public ::testing::Test {
protected:
    struct Layout {
        std::vector<Vec3> nails;
        std::vector<bool> nailUnlocked;  // missing entries are unlocked
        std::vector<Vec3> boxes;
        int shooters = 1;
        std::vector<Amount> bumperBoxUnlockPrices{100, 300};
        std::vector<Amount> shooterUnlockPrices{100, 200, 300};
        int initMoney = 1000;
        // The trajectory preview with its probe, for the copies of the bumpers.
        bool preview = false;
    };

    BumperField() {
        runtime.SetSaveStore(std::make_unique<SaveStore>(saveDir));
        runtime.AddSystem(std::make_unique<EventSystem>());
        // As the game scene sets it up: presses look for bumpers only, trigger or not, so a
        // bumper waiting in the tray (a trigger) can be picked up.
        const unsigned pointerMask = Layers::Mask({"Bumper"});
        ColliderPointerRelay::SetPicker(
            [pointerMask](Vec2 screen) { return Physics::RaycastScreen(screen, pointerMask, true); });
        std::ifstream in(std::string(CASHFALL_TEST_ASSETS) + "/scenes/BumperField.json");
        std::string error;
        auto tree = TemplateReader::Read(nlohmann::ordered_json::parse(in), "scenes/BumperField.json", error);
        EXPECT_TRUE(tree) << error;
        if (!tree) return;
        SceneObject& root = Instantiate(*tree, nullptr);
        camera = root.FindChild("Main Camera")->GetBehaviour<Camera>();
        templateHolder = root.FindChild("Templates");
    }

    ~BumperField() override {
        runtime.SetSaveStore(nullptr);
    }

    // Builds the scene and creates the manager, which prepares the level (Level::Init); then
    // runs one frame so play starts.
    void Build(const Layout& layout) {
        auto data = std::make_shared<PlayerData>();
        data->initMoney = layout.initMoney;
        data->initShotInterval = 1000;  // no volleys during the tests
        data->bumperBoxUnlockPriceList = layout.bumperBoxUnlockPrices;
        data->shooterUnlockPriceList = layout.shooterUnlockPrices;

        Scene& s = runtime.MainScene();
        SceneObject& managerObject = s.CreateObject("Manager");
        managerObject.SetActive(false);
        manager = &managerObject.AddBehaviour<Manager>();
        manager->SetPlayerData(data);
        SceneObject& hud = s.CreateObject("AddBumperButton", &managerObject);
        addBumperButton = &hud.AddBehaviour<Button>();
        EXPECT_TRUE(testsupport::FieldSetter().Ref("_addBumperButton", addBumperButton).Apply(*manager).empty());

        SceneObject& levelObject = s.CreateObject("Level", &managerObject);
        level = &levelObject.AddBehaviour<Level>();
        bumperRoot = &s.CreateObject("Bumpers", &levelObject);

        for (size_t i = 0; i < layout.nails.size(); ++i) {
            bool unlocked = i >= layout.nailUnlocked.size() || layout.nailUnlocked[i];
            nails.push_back(&Place<Nail>("Nail", levelObject, "Nail" + std::to_string(i), layout.nails[i], unlocked));
        }
        std::vector<Tracked*> boxRefs;
        for (size_t j = 0; j < layout.boxes.size(); ++j) {
            SceneObject& o = Instantiate(*templateHolder->FindChild("Box"), &levelObject);
            o.SetName("Box" + std::to_string(j));
            o.SetPosition(layout.boxes[j]);
            boxes.push_back(o.GetBehaviour<Box>());
            boxRefs.push_back(boxes.back());
        }
        std::vector<Tracked*> shooterRefs;
        for (int k = 0; k < layout.shooters; ++k) {
            const Vec3 at{-3.0f + 2.0f * static_cast<float>(k), 6, 0};
            shooters.push_back(&Place<Shooter>("Shooter", levelObject, "Shooter" + std::to_string(k), at, k == 0));
            shooterRefs.push_back(shooters.back());
        }
        if (layout.preview) {
            SceneObject& p = s.CreateObject("Preview", &levelObject);
            SceneObject& probe = s.CreateObject("Probe", &p);
            auto& body = probe.AddBehaviour<Rigidbody>();
            probe.AddBehaviour<SphereCollider>().SetRadius(0.2f);
            probe.AddBehaviour<BallBase>();
            preview = &p.AddBehaviour<PhysicsSimulator>();
            EXPECT_TRUE(testsupport::FieldSetter().Ref("_simulateTarget", &body).Apply(*preview).empty());
            EXPECT_TRUE(testsupport::FieldSetter().Ref("_simulateLine", preview).Apply(*level).empty());
        }
        auto missing = testsupport::FieldSetter()
                           .Ref("_bumperPrefab", templateHolder->Child(0)->GetBehaviour<Bump>())
                           .Ref("_bumperRoot", bumperRoot)
                           .RefList("_bumperBox", boxRefs)
                           .RefList("_shooters", shooterRefs)
                           .Apply(*level);
        EXPECT_TRUE(missing.empty());
        managerObject.SetActive(true);
        runtime.Run(1);
    }

    // A saved bumper of `number` in slot `index` (nails from 0, boxes from 20), as a record left
    // by an earlier session.
    void SaveBumper(int index, Amount number, Vec3 position = {}) {
        runtime.Store()->OpenWrite("Bumper_" + std::to_string(index))
            .Write("Position", position)
            .Write("CurrentNumber", number)
            .Commit();
    }
    // Makes the level a restored one, so template bumpers are not set up.
    void SaveLevelRecord() { runtime.Store()->OpenWrite("Level").Write("ShotInterval", 1000.0f).Commit(); }

    bool RecordExists(const std::string& root) { return runtime.Store()->Exists(root); }
    Amount SavedNumber(int index) {
        auto r = runtime.Store()->OpenRead("Bumper_" + std::to_string(index));
        Amount number = -1;
        if (r && r->TryReadInRange("CurrentNumber", number, kMinAmount, kMaxAmount) != platform::SaveReader::Status::Ok)
            number = 0;
        return number;
    }

    // The live bumpers of the level (merged-away ones excluded).
    std::vector<Bump*> LiveBumpers() const {
        std::vector<Bump*> out;
        for (auto& b : level->bumpers())
            if (b && b->Object().ActiveSelf()) out.push_back(b.Get());
        return out;
    }
    Bump* BumperOn(const Nail* nail) const {
        for (Bump* b : LiveBumpers())
            if (b->parentNail() == nail) return b;
        return nullptr;
    }
    Bump* BumperIn(const Box* box) const {
        for (Bump* b : LiveBumpers())
            if (b->containerBox() == box) return b;
        return nullptr;
    }

    // Finger actions in world coordinates of the field plane.
    Vec2 Screen(Vec3 world) const {
        Vec3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    void Press(Vec3 world) {
        runtime.Inputs().Push({InputEvent::Type::PointerDown, Screen(world)});
        runtime.Run(1);
    }
    // Moves the held finger to `world` in a few frames.
    void DragTo(Vec3 from, Vec3 to, int frames = 4) {
        for (int i = 1; i <= frames; ++i) {
            runtime.Inputs().Push({InputEvent::Type::PointerMove, Screen(Vec3::Lerp(from, to, float(i) / float(frames)))});
            runtime.Run(1);
        }
    }
    void Release(Vec3 world) {
        runtime.Inputs().Push({InputEvent::Type::PointerUp, Screen(world)});
        runtime.Run(1);
    }
    void DragAndDrop(Vec3 from, Vec3 to) {
        Press(from);
        DragTo(from, to);
        Release(to);
    }

    static Vec3 Flat(Vec3 p) { return {p.x, p.y, 0}; }

    testsupport::TempFolder saveFolder;  // outlives the runtime that writes into it
    Runtime runtime;
    std::filesystem::path saveDir = saveFolder.Path();
    Camera* camera = nullptr;
    Manager* manager = nullptr;
    Level* level = nullptr;
    SceneObject* bumperRoot = nullptr;
    std::vector<Nail*> nails;
    std::vector<Box*> boxes;
    std::vector<Shooter*> shooters;
    PhysicsSimulator* preview = nullptr;
    Button* addBumperButton = nullptr;

    // As the scene file gives them: the bumper's body and the price of what cannot be unlocked yet.
    static constexpr Color kBodyColor{0.2f, 0.6f, 0.9f, 1};
    static constexpr Color kCannotUnlock{1, 0.3f, 0.3f, 1};

private:
    // A copy of the nail or shooter template, locked or not, placed in the (inactive) level before
    // it is created.
    template <class T>
    T& Place(const char* templateName, SceneObject& parent, const std::string& name, Vec3 position, bool unlocked) {
        SceneObject& o = Instantiate(*templateHolder->FindChild(templateName), &parent);
        o.SetName(name);
        o.SetPosition(position);
        T& part = *o.GetBehaviour<T>();
        EXPECT_TRUE(testsupport::FieldSetter().Bool("_isUnlock", unlocked).Apply(part).empty());
        return part;
    }

public:
    SceneObject* templateHolder = nullptr;
};

}  // namespace bumpertest
