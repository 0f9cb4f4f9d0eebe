/*
 * Builds the manager scene for tests and lets them stop and restart it on one temporary save
 * folder. Starting reads the scene file, trims and renames its templates, instantiates them in a
 * new runtime, collects the HUD pointers and, last of all, activates the manager with the test's
 * tuning. Record files planted beforehand are what that run finds on disk, and the same files can
 * be read back once the store is idle. The folder outlives a session, so a second start acts as a
 * restart of the game.
 */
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
#include "platform/core/Lifecycle.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/TextLabel.h"
#include "platform/resources/TemplateReader.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClickBindings.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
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

// One run of the game on a save folder: the runtime and, from the scene file, the manager with
// its HUD.
struct Session {
    std::unique_ptr<Runtime> runtime;
    // This and the pointers below are borrowed from the scene in the runtime above. They dangle
    // once the session is reset, so fetch them again through s after every Start.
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

// The scene file with `boxes` tray boxes in each level.
inline ordered_json ManagerSceneJson(int boxes) {
    // Parsed afresh on each call, so trimming for one test does not carry over to the next. A file
    // that cannot be read makes parse throw.
    std::ifstream in(std::string(CASHFALL_TEST_ASSETS) + "/scenes/ManagerScene.json");
    ordered_json scene = ordered_json::parse(in);
    for (ordered_json& level : scene["children"][0]["children"]) {
        if (level["name"] == "Bumper") continue;
        // The behaviour holding _bumperBox has to come first in each level. Its list and the child
        // objects are cut to the same number, so the list keeps no entry for a removed box.
        ordered_json& fields = level["behaviours"][0];
        while (fields["_bumperBox"].size() > static_cast<size_t>(boxes)) fields["_bumperBox"].erase(fields["_bumperBox"].size() - 1);
        ordered_json& children = level["children"];
        // Goes backwards because erase shifts the later children down, which would make a forward
        // loop skip one. With boxes = 2, Box0 and Box1 stay and Box2 goes.
        for (size_t i = children.size(); i-- > 0;) {
            const std::string name = children[i]["name"];
            // A child whose name starts with Box must have a number after it, or stoi throws.
            if (name.rfind("Box", 0) == 0 && std::stoi(name.substr(3)) >= boxes) children.erase(i);
        }
    }
    return scene;
}

// A manager with its HUD over two small levels (tests/assets/scenes/ManagerScene.json), on a save
// folder of its own.
class ManagerScene : public ::testing::Test {
protected:
    testsupport::TempFolder temp;
    // Initialised from temp, so it has to be declared after it.
    fs::path dir = temp.Path();
    std::unique_ptr<Session> s;
    // Given to S1 in both level templates during Start, so a test must set it before that.
    std::string shooterName = "S1";

    void SetUp() override {
        // Tests compare formatted texts such as "180.1K", so the locale is fixed instead of being
        // taken from the user's machine.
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
        // Replaces whole values and does not merge them: an extra price list of one entry leaves
        // one entry, not two. Keys not listed above are added.
        for (auto it = extra.begin(); it != extra.end(); ++it) j[it.key()] = it.value();
        return j;
    }

    // Creates the scene (the manager's creation loads its record and prepares the level).
    void Start(const ordered_json& tuning = Tuning(), int boxes = 2) {
        // The earlier run ends before another runtime and store are created on the same folder.
        s.reset();
        s = std::make_unique<Session>();
        s->runtime = std::make_unique<Runtime>();
        s->runtime->SetSaveStore(std::make_unique<SaveStore>(dir));

        std::string error;
        std::unique_ptr<SceneObject> tree = TemplateReader::Read(ManagerSceneJson(boxes), "scenes/ManagerScene.json", error);
        ASSERT_TRUE(tree) << error;
        // Any name, even one a path cannot spell.
        for (const char* level : {"Templates/Level0/S1", "Templates/Level1/S1"}) tree->FindPath(level)->SetName(shooterName);
        // The HUD is looked up in this instance and not in tree, which is destroyed when Start
        // returns.
        SceneObject& root = Instantiate(*tree, nullptr);
        auto hud = [&](const char* name) { return root.FindPath(std::string("Manager/Hud/") + name); };
        s->moneyText = hud("Money")->GetBehaviour<TextLabel>();
        s->bumperNumberText = hud("BumperNumber")->GetBehaviour<TextLabel>();
        s->ballNumberText = hud("BallNumber")->GetBehaviour<TextLabel>();
        s->bumperButton = hud("AddBumper")->GetBehaviour<Button>();
        s->numberButton = hud("AddNumber")->GetBehaviour<Button>();
        s->speedButton = hud("AddSpeed")->GetBehaviour<Button>();
        s->bumperPrice = hud("BumperPrice")->GetBehaviour<Text>();
        s->numberPrice = hud("NumberPrice")->GetBehaviour<Text>();
        s->speedPrice = hud("SpeedPrice")->GetBehaviour<Text>();
        s->goalText = hud("Goal")->GetBehaviour<Text>();
        s->goalSlider = hud("GoalBar")->GetBehaviour<Slider>();
        s->particle = hud("Particle")->GetBehaviour<ParticleEffect>();
        s->completeLabel = hud("Complete");
        s->failedLabel = hud("Failed");

        SceneObject& managerObject = *root.FindChild("Manager");
        s->manager = managerObject.GetBehaviour<Manager>();
        std::shared_ptr<PlayerData> data = PlayerData::FromJson(tuning, "test tuning", error);
        EXPECT_TRUE(data) << error;
        // The tuning is handed over before activation, so the manager has it when it starts up.
        s->manager->SetPlayerData(data);
        managerObject.SetActive(true);
    }

    void StartAndPlay(const ordered_json& tuning = Tuning(), int boxes = 2) {
        Start(tuning, boxes);
        // 0.25 s is 15 frames and kSlideIn adds two, so the state is checked after about 17
        // frames.
        Run(kSlideIn);
        ASSERT_EQ(s->manager->state(), State::Game);
    }

    void Run(float seconds) { s->runtime->RunSeconds(seconds, kFrame); }

    // Searches below the manager's object only; the level templates stand beside it under
    // Templates and are not found.
    Level* CurrentLevel() const { return s->manager->ObjectPtr()->GetBehaviourInChildren<Level>(); }

    // The record files as they are on disk, once every commit has been written.
    std::optional<std::string> FileText(const std::string& root) {
        // With a session running, pending commits are flushed and waited for first. After
        // s.reset() the file is read as it stands. A file that cannot be opened gives nullopt,
        // while an empty one gives an empty string.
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
        // Called only for its flush and wait; the text is dropped.
        FileText("Manager");
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
        // Directory order is unspecified, so the names are sorted to compare with a fixed list. A
        // file set aside as Earnings.json.damaged has the extension .damaged and is not listed.
        std::sort(names.begin(), names.end());
        return names;
    }
    void WriteRecord(const std::string& root, const std::string& text) {
        // Goes past the store and replaces the old content, so a test can plant text that is not
        // JSON. The temporary stream closes at the end of the statement, leaving the file complete
        // for the next Start.
        std::ofstream(dir / (root + ".json"), std::ios::binary) << text;
    }
    static std::string ManagerRecord(Amount money, int bumper, int number, int speed, int boxes, int shooters,
                                     int level, Amount total) {
        // Tests compare this text with the saved file as a whole string, so key order and the lack
        // of spaces must match what the store writes.
        return "{\"CurrentMoney\":" + std::to_string(money) + ",\"BumperCountLevel\":" + std::to_string(bumper) +
               ",\"BallNumberLevel\":" + std::to_string(number) + ",\"ShotSpeedLevel\":" + std::to_string(speed) +
               ",\"UnlockBumperBoxCount\":" + std::to_string(boxes) + ",\"UnlockShooterCount\":" +
               std::to_string(shooters) + ",\"LevelIndex\":" + std::to_string(level) +
               ",\"TotalMoney\":" + std::to_string(total) + "}";
    }
};

}  // namespace economytest
