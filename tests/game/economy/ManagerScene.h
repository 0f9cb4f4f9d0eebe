#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <climits>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "game/bumpers/Box.h"
#include "game/bumpers/Bump.h"
#include "game/bumpers/Nail.h"
#include "game/bumpers/Shooter.h"
#include "game/economy/Culture.h"
#include "game/economy/Manager.h"
#include "game/economy/PlayerData.h"
#include "game/field/Level.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/TextLabel.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClickBindings.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "support/FieldSetter.h"
#include "support/TempFolder.h"

namespace economytest {

using namespace platform;
using nlohmann::ordered_json;
using State = Tessoric::Quillmoor::Manager::State;
namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;
// Slide-in of a prepared level until play starts, with a frame to spare.
constexpr float kSlideIn = 0.25f + 2 * kFrame;
// The completion routine: 1 s, label in 0.35 s, 2 s, label out 0.35 s.
constexpr float kCompletion = 1 + 0.35f + 2 + 0.35f;

// One run of the game on a save folder: the runtime, the level and bumper templates, and a
// manager object with its HUD. Members are destroyed in reverse order, templates first.
struct Session {
    std::unique_ptr<Runtime> runtime;
    std::vector<std::unique_ptr<SceneObject>> templates;
    Manager* manager = nullptr;
    TextLabel* moneyText = nullptr;
    TextLabel* bumperNumberText = nullptr;
    TextLabel* ballNumberText = nullptr;
    Button* bumperButton = nullptr;
    Button* numberButton = nullptr;
    Button* speedButton = nullptr;
    Text* bumperPrice = nullptr;
    Text* numberPrice = nullptr;
    Text* speedPrice = nullptr;
    Text* goalText = nullptr;
    Slider* goalSlider = nullptr;
    SceneObject* completeLabel = nullptr;
    SceneObject* failedLabel = nullptr;
    ParticleEffect* particle = nullptr;
};

// A level with `boxes` tray boxes, one locked nail and one locked shooter.
inline std::unique_ptr<SceneObject> MakeLevelTemplate(const std::string& name, int boxes, const Bump& bumperTemplate,
                                                      const std::string& shooterName) {
    auto root = SceneObject::CreateDetached(name);
    auto& level = root->AddBehaviour<Level>();
    std::vector<Tracked*> boxList;
    for (int j = 0; j < boxes; ++j) {
        auto box = SceneObject::CreateDetached("Box" + std::to_string(j));
        boxList.push_back(&box->AddBehaviour<Box>());
        root->Internal_AddChild(std::move(box));
    }
    auto nail = SceneObject::CreateDetached("Nail0");
    EXPECT_TRUE(testsupport::FieldSetter().Bool("_isUnlock", false).Apply(nail->AddBehaviour<Nail>()).empty());
    root->Internal_AddChild(std::move(nail));
    auto shooterObject = SceneObject::CreateDetached(shooterName);
    auto& shooter = shooterObject->AddBehaviour<Shooter>();
    EXPECT_TRUE(testsupport::FieldSetter().Bool("_isUnlock", false).Apply(shooter).empty());
    root->Internal_AddChild(std::move(shooterObject));
    auto bumperRoot = SceneObject::CreateDetached("Bumpers");
    SceneObject* bumperRootPtr = bumperRoot.get();
    root->Internal_AddChild(std::move(bumperRoot));
    EXPECT_TRUE(testsupport::FieldSetter()
                    .RefList("_bumperBox", boxList)
                    .RefList("_shooters", {&shooter})
                    .Ref("_bumperPrefab", const_cast<Bump*>(&bumperTemplate))
                    .Ref("_bumperRoot", bumperRootPtr)
                    .Apply(level)
                    .empty());
    return root;
}

// A manager with its HUD over two copies of a small level, on a save folder of its own.
class ManagerScene : public ::testing::Test {
protected:
    testsupport::TempFolder temp;
    fs::path dir = temp.Path();
    std::unique_ptr<Session> s;
    std::string shooterName = "S1";

    void SetUp() override {
        Culture::Use(std::locale::classic());
    }
    void TearDown() override {
        s.reset();
        Culture::UseUserLocale();
    }

    // Tuning used by most tests: no shots during a test, cheap unlocks.
    static ordered_json Tuning(ordered_json extra = ordered_json::object()) {
        ordered_json j = {{"initMoney", 0},
                          {"initShotInterval", 1000.0},
                          {"bumperBoxUnlockPriceList", {100, 300}},
                          {"shooterUnlockPriceList", {500}}};
        for (auto it = extra.begin(); it != extra.end(); ++it) j[it.key()] = it.value();
        return j;
    }

    // Creates the scene (the manager's creation loads its record and prepares the level).
    void Start(const ordered_json& tuning = Tuning(), int boxes = 2, int levels = 2) {
        s.reset();
        s = std::make_unique<Session>();
        s->runtime = std::make_unique<Runtime>();
        s->runtime->SetSaveStore(std::make_unique<SaveStore>(dir));

        auto bumper = SceneObject::CreateDetached("Bumper");
        Bump& bumperTemplate = bumper->AddBehaviour<Bump>();
        s->templates.push_back(std::move(bumper));
        std::vector<Tracked*> levelTemplates;
        for (int i = 0; i < levels; ++i) {
            s->templates.push_back(MakeLevelTemplate("Level" + std::to_string(i), boxes, bumperTemplate, shooterName));
            levelTemplates.push_back(s->templates.back()->GetBehaviour<Level>());
        }

        Scene& scene = s->runtime->MainScene();
        SceneObject& obj = scene.CreateObject("Manager");
        obj.SetActive(false);
        SceneObject& levelRoot = scene.CreateObject("LevelRoot", &obj);
        levelRoot.SetLocalPosition({20, 0, 0});
        SceneObject& hud = scene.CreateObject("Hud", &obj);
        auto make = [&](const char* name) -> SceneObject& { return scene.CreateObject(name, &hud); };
        s->moneyText = &make("Money").AddBehaviour<TextLabel>();
        s->bumperNumberText = &make("BumperNumber").AddBehaviour<TextLabel>();
        s->ballNumberText = &make("BallNumber").AddBehaviour<TextLabel>();
        s->bumperButton = &make("AddBumper").AddBehaviour<Button>();
        s->numberButton = &make("AddNumber").AddBehaviour<Button>();
        s->speedButton = &make("AddSpeed").AddBehaviour<Button>();
        s->bumperPrice = &make("BumperPrice").AddBehaviour<Text>();
        s->numberPrice = &make("NumberPrice").AddBehaviour<Text>();
        s->speedPrice = &make("SpeedPrice").AddBehaviour<Text>();
        s->goalText = &make("Goal").AddBehaviour<Text>();
        s->goalSlider = &make("GoalBar").AddBehaviour<Slider>();
        s->particle = &make("Particle").AddBehaviour<ParticleEffect>();
        s->completeLabel = &make("Complete");
        s->failedLabel = &make("Failed");
        SceneObject& moneyRoot = make("MoneyTexts");
        SceneObject& numberRoot = make("NumberTexts");

        auto& m = obj.AddBehaviour<Manager>();
        std::string error;
        std::shared_ptr<PlayerData> data = PlayerData::FromJson(tuning, "test tuning", error);
        EXPECT_TRUE(data) << error;
        m.SetPlayerData(data);
        const auto unknown = testsupport::FieldSetter()
                                 .Ref("_levelRoot", &levelRoot)
                                 .RefList("_levels", levelTemplates)
                                 .Ref("_currentMoneyText", s->moneyText)
                                 .Ref("_addBumperButton", s->bumperButton)
                                 .Ref("_addBumperPriceText", s->bumperPrice)
                                 .Ref("_addNumberButton", s->numberButton)
                                 .Ref("_addNumberPriceText", s->numberPrice)
                                 .Ref("_addSpeedButton", s->speedButton)
                                 .Ref("_addSpeedPriceText", s->speedPrice)
                                 .Ref("_bumperNumberText", s->bumperNumberText)
                                 .Ref("_ballNumberText", s->ballNumberText)
                                 .Ref("_goalMoneyCountText", s->goalText)
                                 .Ref("_goalMoneyCountSlider", s->goalSlider)
                                 .Ref("_moneyTextRoot", &moneyRoot)
                                 .Ref("_addNumberTextRoot", &numberRoot)
                                 .Ref("_completeLabel", s->completeLabel)
                                 .Ref("_failedLabel", s->failedLabel)
                                 .Ref("_particle", s->particle)
                                 .Apply(m);
        EXPECT_TRUE(unknown.empty()) << unknown.front();
        s->manager = &m;
        obj.SetActive(true);
    }

    void StartAndPlay(const ordered_json& tuning = Tuning(), int boxes = 2, int levels = 2) {
        Start(tuning, boxes, levels);
        Run(kSlideIn);
        ASSERT_EQ(s->manager->state(), State::Game);
    }

    void Run(float seconds) { s->runtime->RunSeconds(seconds, kFrame); }

    Level* CurrentLevel() const { return s->manager->ObjectPtr()->GetBehaviourInChildren<Level>(); }

    // The record files as they are on disk, once every commit has been written.
    std::optional<std::string> FileText(const std::string& root) {
        SaveStore* store = s ? s->runtime->Store() : nullptr;
        if (store) {
            store->FlushFrame();
            store->WaitIdle();
        }
        std::ifstream in(dir / (root + ".json"), std::ios::binary);
        if (!in) return std::nullopt;
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::vector<std::string> RecordNames() {
        FileText("Manager");
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    void WriteRecord(const std::string& root, const std::string& text) {
        std::ofstream(dir / (root + ".json"), std::ios::binary) << text;
    }
    static std::string ManagerRecord(int money, int bumper, int number, int speed, int boxes, int shooters, int level,
                                     int total) {
        return "{\"CurrentMoney\":" + std::to_string(money) + ",\"BumperCountLevel\":" + std::to_string(bumper) +
               ",\"BallNumberLevel\":" + std::to_string(number) + ",\"ShotSpeedLevel\":" + std::to_string(speed) +
               ",\"UnlockBumperBoxCount\":" + std::to_string(boxes) + ",\"UnlockShooterCount\":" +
               std::to_string(shooters) + ",\"LevelIndex\":" + std::to_string(level) +
               ",\"TotalMoney\":" + std::to_string(total) + "}";
    }
};

}  // namespace economytest
