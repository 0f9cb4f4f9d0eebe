#include <gtest/gtest.h>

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

using namespace platform;
using nlohmann::ordered_json;
using State = Tessoric::Quillmoor::Manager::State;
namespace fs = std::filesystem;

namespace {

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

// A level with `boxes` tray boxes, one locked nail and one locked shooter named S1.
std::unique_ptr<SceneObject> MakeLevelTemplate(const std::string& name, int boxes, const Bump& bumperTemplate) {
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
    auto shooterObject = SceneObject::CreateDetached("S1");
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

class ManagerTest : public ::testing::Test {
protected:
    fs::path dir;
    std::unique_ptr<Session> s;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("cashfall-economy-" + std::to_string(getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        Culture::Use(std::locale::classic());
    }
    void TearDown() override {
        s.reset();
        fs::remove_all(dir);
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
            s->templates.push_back(MakeLevelTemplate("Level" + std::to_string(i), boxes, bumperTemplate));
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

TEST_F(ManagerTest, FirstStartOnACleanDevice) {
    Start(Tuning({{"initMoney", 40}}));
    Manager& m = *s->manager;
    EXPECT_EQ(m.state(), State::PreGame);
    EXPECT_EQ(m.currentMoney(), 40);
    EXPECT_EQ(m.bumperCountLevel(), 1);
    EXPECT_EQ(m.ballNumberLevel(), 1);
    EXPECT_EQ(m.speedLevel(), 1);
    EXPECT_EQ(m.levelIndex(), 0);
    EXPECT_EQ(m.ballNumber(), 1);
    // The level writes its record at once; the manager's waits for the first refresh in play.
    EXPECT_EQ(FileText("Level"), std::optional<std::string>("{\"ShotInterval\":1000.0,\"MoneyObjectCount\":0}"));
    EXPECT_FALSE(FileText("Manager"));
    EXPECT_FALSE(s->completeLabel->ActiveSelf());
    EXPECT_FALSE(s->failedLabel->ActiveSelf());

    // The HUD is filled in during the slide-in already.
    EXPECT_EQ(s->moneyText->Text(), "40");
    EXPECT_EQ(s->bumperPrice->GetText(), "$50");
    EXPECT_EQ(s->numberPrice->GetText(), "$50");
    EXPECT_EQ(s->speedPrice->GetText(), "$50");
    EXPECT_EQ(s->bumperNumberText->Text(), "2");
    EXPECT_EQ(s->ballNumberText->Text(), "1");
    EXPECT_EQ(s->goalText->GetText(), "0 / 10K");

    Run(kSlideIn);
    EXPECT_EQ(m.state(), State::Game);
    m.AddMoney(1010);
    EXPECT_EQ(FileText("Manager"), ManagerRecord(1050, 1, 1, 1, 0, 0, 0, 1010));
    EXPECT_EQ(s->moneyText->Text(), "1.1K");
    EXPECT_EQ(s->goalText->GetText(), "1K / 10K");
    EXPECT_FLOAT_EQ(s->goalSlider->Value(), 0.101f);
}

TEST_F(ManagerTest, ButtonsFollowMoneyWithTheCannotBuyColour) {
    StartAndPlay(Tuning({{"initMoney", 49}}));
    Manager& m = *s->manager;
    const Color faded{1, 1, 1, 0.4f};
    m.UpdateUi();
    for (Button* b : {s->bumperButton, s->numberButton, s->speedButton}) EXPECT_FALSE(b->Interactable());
    for (Text* t : {s->bumperPrice, s->numberPrice, s->speedPrice}) EXPECT_EQ(t->GetColor(), faded);

    m.AddMoney(1);
    for (Button* b : {s->bumperButton, s->numberButton, s->speedButton}) EXPECT_TRUE(b->Interactable());
    for (Text* t : {s->bumperPrice, s->numberPrice, s->speedPrice}) EXPECT_EQ(t->GetColor(), Color::White());
}

TEST_F(ManagerTest, BumperPurchaseFillsTheTrayUntilTheButtonStaysOff) {
    StartAndPlay(Tuning({{"initMoney", 1000}}), 1);
    Manager& m = *s->manager;
    Level* level = CurrentLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->emptyBoxIndex(), 0);

    m.AddBumper();
    EXPECT_EQ(m.currentMoney(), 950);
    EXPECT_EQ(m.bumperCountLevel(), 2);
    EXPECT_EQ(level->emptyBoxIndex(), -1);
    EXPECT_EQ(s->bumperPrice->GetText(), "$100");
    // Money enough for the next one, but no free box.
    EXPECT_FALSE(s->bumperButton->Interactable());
    EXPECT_EQ(s->bumperPrice->GetColor(), Manager::cannotBuyColor());
    EXPECT_TRUE(s->numberButton->Interactable());
    EXPECT_EQ(FileText("Bumper_20"), std::optional<std::string>(
                                         "{\"Position\":{\"x\":0.0,\"y\":0.0,\"z\":0.0},\"CurrentNumber\":2}"));
    EXPECT_EQ(FileText("Manager"), ManagerRecord(950, 2, 1, 1, 0, 0, 0, 0));
}

TEST_F(ManagerTest, NumberPurchaseRaisesTheBallNumberByTheLevelRatio) {
    WriteRecord("Manager", ManagerRecord(5000, 1, 1, 1, 0, 0, 1, 0));
    StartAndPlay();
    Manager& m = *s->manager;
    EXPECT_EQ(m.ballNumber(), 4);
    EXPECT_EQ(s->numberPrice->GetText(), "$200");
    EXPECT_EQ(s->bumperNumberText->Text(), "8");
    m.AddNumber();
    EXPECT_EQ(m.currentMoney(), 4800);
    EXPECT_EQ(m.ballNumber(), 8);
    EXPECT_EQ(s->ballNumberText->Text(), "8");
    EXPECT_EQ(s->numberPrice->GetText(), "$400");
}

TEST_F(ManagerTest, SpeedLevelTenIsTheLastPurchase) {
    WriteRecord("Manager", ManagerRecord(100000, 1, 1, 10, 0, 0, 0, 0));
    StartAndPlay();
    Manager& m = *s->manager;
    Level* level = CurrentLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(s->speedPrice->GetText(), "$500");
    EXPECT_TRUE(s->speedButton->Interactable());

    m.AddSpeed();
    EXPECT_EQ(m.speedLevel(), 11);
    EXPECT_EQ(m.currentMoney(), 99500);
    EXPECT_FLOAT_EQ(level->shotInterval(), 900.0f);
    EXPECT_EQ(FileText("Level"), std::optional<std::string>("{\"ShotInterval\":900.0,\"MoneyObjectCount\":0}"));
    EXPECT_EQ(s->speedPrice->GetText(), "Max");
    EXPECT_FALSE(s->speedButton->Interactable());
    m.AddMoney(1000000);
    EXPECT_FALSE(s->speedButton->Interactable());
    EXPECT_EQ(s->speedPrice->GetColor(), Manager::cannotBuyColor());
}

TEST_F(ManagerTest, PurchasesOutsidePlayDoNothing) {
    Start(Tuning({{"initMoney", 100}}));
    Manager& m = *s->manager;
    ASSERT_EQ(m.state(), State::PreGame);
    m.AddBumper();
    m.AddNumber();
    m.AddSpeed();
    EXPECT_EQ(m.currentMoney(), 100);
    EXPECT_EQ(m.bumperCountLevel(), 1);
    EXPECT_EQ(m.ballNumberLevel(), 1);
    EXPECT_EQ(m.speedLevel(), 1);
    EXPECT_EQ(CurrentLevel()->emptyBoxIndex(), 0);
    // Money is counted and shown, but saved only at the next refresh during play.
    m.AddMoney(5);
    EXPECT_EQ(s->moneyText->Text(), "105");
    EXPECT_FALSE(FileText("Manager"));
}

TEST_F(ManagerTest, HudButtonsReachThePurchasesThroughTheirActions) {
    StartAndPlay(Tuning({{"initMoney", 1000}}));
    for (const char* action : {"Manager.AddBumper", "Manager.AddNumber", "Manager.AddSpeed"}) {
        const ClickBindings::Action* bound = ClickBindings::Find(action);
        ASSERT_NE(bound, nullptr) << action;
        (*bound)(s->manager->Object());
    }
    EXPECT_EQ(s->manager->currentMoney(), 850);
    EXPECT_EQ(s->manager->bumperCountLevel(), 2);
    EXPECT_EQ(s->manager->ballNumberLevel(), 2);
    EXPECT_EQ(s->manager->speedLevel(), 2);
}

TEST_F(ManagerTest, UnlockPricesHoldAtTheLastEntryOfTheList) {
    WriteRecord("Manager", ManagerRecord(100000, 1, 1, 1, 0, 0, 1, 0));
    StartAndPlay();
    Manager& m = *s->manager;
    // List {100, 300} at ratio 4.
    const int expected[] = {400, 1200, 1200};
    int money = m.currentMoney();
    for (int price : expected) {
        m.UnlockBumperBox();
        money -= price;
        EXPECT_EQ(m.currentMoney(), money) << price;
    }
    EXPECT_EQ(m.unlockBumperBoxCount(), 3);
    m.UnlockShooter();
    m.UnlockShooter();
    EXPECT_EQ(m.currentMoney(), money - 2 * 2000);
    EXPECT_EQ(m.unlockShooterCount(), 2);
}

TEST_F(ManagerTest, NailAndShooterUnlocksChargeTheManager) {
    StartAndPlay(Tuning({{"initMoney", 1000}}));
    Level* level = CurrentLevel();
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->nails().size(), 1u);
    level->nails().front()->Unlock();
    level->shooters().front()->Unlock();
    EXPECT_EQ(s->manager->currentMoney(), 400);
    EXPECT_EQ(FileText("Nail_0"), std::optional<std::string>("{\"Nail_0\":true}"));
    EXPECT_EQ(FileText("S1"), std::optional<std::string>("{\"S1\":true}"));
    EXPECT_EQ(FileText("Manager"), ManagerRecord(400, 1, 1, 1, 1, 1, 0, 0));
}

TEST_F(ManagerTest, TheGoalCompletesExactlyWhenReached) {
    StartAndPlay(Tuning({{"_goalMoney", {100, 1000}}}));
    Manager& m = *s->manager;
    m.AddMoney(99);
    EXPECT_EQ(m.state(), State::Game);
    EXPECT_EQ(s->goalText->GetText(), "99 / 100");
    m.AddMoney(1);
    EXPECT_EQ(m.state(), State::GameOver);
    EXPECT_FLOAT_EQ(s->goalSlider->Value(), 1.0f);
}

TEST_F(ManagerTest, CompletionShowsTheLabelResetsTheLevelAndMovesOn) {
    StartAndPlay(Tuning({{"initMoney", 1000}, {"_goalMoney", {100, 1000}}}));
    Manager& m = *s->manager;
    m.AddBumper();
    m.AddNumber();
    CurrentLevel()->nails().front()->Unlock();
    CurrentLevel()->shooters().front()->Unlock();
    LogCapture log;
    m.AddMoney(100);
    ASSERT_EQ(m.state(), State::GameOver);
    EXPECT_TRUE(s->completeLabel->ActiveSelf());
    EXPECT_EQ(s->completeLabel->LocalScale(), (Vec3{0, 0, 0}));

    Run(0.5f);
    EXPECT_FALSE(s->particle->IsPlaying());
    Run(0.55f);
    EXPECT_TRUE(s->particle->IsPlaying());
    Run(0.4f);
    EXPECT_NEAR(s->completeLabel->LocalScale().x, 1.0f, 1e-4f);

    // Cash still arriving during the routine counts; it is saved nowhere until play resumes.
    m.AddMoney(30);
    EXPECT_EQ(m.totalMoneyCount(), 130);
    EXPECT_EQ(m.state(), State::GameOver);

    // The routine's waits end on frame boundaries; the slide-out that follows takes 0.25 s.
    Run(kCompletion - 1.45f + 0.1f);
    EXPECT_NEAR(s->completeLabel->LocalScale().x, 0.0f, 1e-4f);
    // The reset kept the money, zeroed the earned total and the counters, and saved the record
    // with the old level index; every record of the level is gone.
    const int money = 1000 - 50 - 50 - 100 - 500 + 130;
    EXPECT_EQ(m.currentMoney(), money);
    EXPECT_EQ(m.totalMoneyCount(), 0);
    EXPECT_EQ(m.bumperCountLevel(), 1);
    EXPECT_EQ(m.ballNumberLevel(), 1);
    EXPECT_EQ(m.unlockBumperBoxCount(), 0);
    EXPECT_EQ(m.unlockShooterCount(), 0);
    EXPECT_EQ(RecordNames(), std::vector<std::string>{"Manager"});
    EXPECT_EQ(FileText("Manager"), ManagerRecord(money, 1, 1, 1, 0, 0, 0, 0));

    // Slide-out, then the next level is prepared: a first play again, under the new index.
    Run(0.25f);
    EXPECT_EQ(m.levelIndex(), 1);
    EXPECT_EQ(m.state(), State::PreGame);
    EXPECT_EQ(s->goalText->GetText(), "0 / 1K");
    EXPECT_EQ(FileText("Manager"), ManagerRecord(money, 1, 1, 1, 0, 0, 0, 0));
    Run(kSlideIn);
    EXPECT_EQ(m.state(), State::Game);
    m.AddMoney(1);
    EXPECT_EQ(FileText("Manager"), ManagerRecord(money + 1, 1, 1, 1, 0, 0, 1, 1));
    EXPECT_EQ(log.Count(LogLevel::Error, ""), 0);
}

TEST_F(ManagerTest, FailureReplaysTheLevelWithNothingReset) {
    StartAndPlay(Tuning({{"initMoney", 1000}}));
    Manager& m = *s->manager;
    m.AddBumper();
    m.AddMoney(20);
    ASSERT_TRUE(m.Failed());
    EXPECT_TRUE(s->failedLabel->ActiveSelf());
    Run(1 + 0.35f + 0.5f);
    EXPECT_NEAR(s->failedLabel->LocalScale().x, 1.0f, 1e-4f);
    Run(0.5f + 0.25f + kSlideIn + 0.1f);
    EXPECT_EQ(m.state(), State::Game);
    EXPECT_FALSE(s->failedLabel->ActiveSelf());
    EXPECT_EQ(m.levelIndex(), 0);
    EXPECT_EQ(m.currentMoney(), 970);
    EXPECT_EQ(m.totalMoneyCount(), 20);
    EXPECT_EQ(m.bumperCountLevel(), 2);
    EXPECT_TRUE(FileText("Bumper_20"));
}

TEST_F(ManagerTest, RestartRestoresWhatWasSaved) {
    StartAndPlay(Tuning({{"initMoney", 1000}}));
    s->manager->AddBumper();
    s->manager->AddSpeed();
    s->manager->AddMoney(7);
    Start();
    Manager& m = *s->manager;
    EXPECT_EQ(m.currentMoney(), 907);
    EXPECT_EQ(m.bumperCountLevel(), 2);
    EXPECT_EQ(m.speedLevel(), 2);
    EXPECT_EQ(m.totalMoneyCount(), 7);
    EXPECT_EQ(CurrentLevel()->emptyBoxIndex(), 1);
    EXPECT_FLOAT_EQ(CurrentLevel()->shotInterval(), 900.0f);
    EXPECT_EQ(s->moneyText->Text(), "907");
    EXPECT_EQ(s->speedPrice->GetText(), "$100");
}

TEST_F(ManagerTest, RestartAfterTheGoalCompletesAtTheFirstRefreshInPlay) {
    StartAndPlay(Tuning({{"_goalMoney", {100, 1000}}}));
    s->manager->AddMoney(120);
    ASSERT_EQ(s->manager->state(), State::GameOver);
    Start(Tuning({{"_goalMoney", {100, 1000}}}));
    Manager& m = *s->manager;
    EXPECT_EQ(m.levelIndex(), 0);
    EXPECT_EQ(m.totalMoneyCount(), 120);
    EXPECT_EQ(m.state(), State::PreGame);
    Run(kSlideIn);
    EXPECT_EQ(m.state(), State::Game);
    m.UpdateUi();
    EXPECT_EQ(m.state(), State::GameOver);
}

TEST_F(ManagerTest, RestartRightAfterACompletionReplaysThatLevelFromAFirstPlay) {
    StartAndPlay(Tuning({{"initMoney", 1000}, {"_goalMoney", {100, 1000}}}));
    s->manager->AddBumper();
    s->manager->AddMoney(100);
    Run(kCompletion + 0.25f + 0.15f);
    ASSERT_EQ(s->manager->levelIndex(), 1);
    Start(Tuning({{"_goalMoney", {100, 1000}}}));
    Manager& m = *s->manager;
    EXPECT_EQ(m.levelIndex(), 0);
    EXPECT_EQ(m.currentMoney(), 1050);
    EXPECT_EQ(m.bumperCountLevel(), 1);
    EXPECT_EQ(CurrentLevel()->emptyBoxIndex(), 0);
}

TEST_F(ManagerTest, MoneyStopsAtTheLargest32BitValue) {
    StartAndPlay(Tuning({{"_goalMoney", {INT_MAX}}}));
    Manager& m = *s->manager;
    m.AddMoney(INT_MAX - 10);
    EXPECT_EQ(m.state(), State::Game);
    m.AddMoney(INT_MAX);
    EXPECT_EQ(m.currentMoney(), INT_MAX);
    EXPECT_EQ(m.totalMoneyCount(), INT_MAX);
    EXPECT_EQ(m.state(), State::GameOver);
    EXPECT_EQ(FileText("Manager"), ManagerRecord(INT_MAX, 1, 1, 1, 0, 0, 0, INT_MAX));
}

TEST_F(ManagerTest, IncompleteOrDamagedRecordsFallBackSensibly) {
    struct Case {
        const char* what;
        std::string record;
        int money, bumper, number, speed, boxes, level;
        const char* warning;
    };
    const Case cases[] = {
        {"counters missing", "{\"CurrentMoney\":70,\"ShotSpeedLevel\":3,\"LevelIndex\":1}", 70, 1, 1, 3, 0, 1,
         "\"BumperCountLevel\""},
        {"counter mistyped", "{\"CurrentMoney\":70,\"BumperCountLevel\":\"2\",\"BallNumberLevel\":2,"
                             "\"ShotSpeedLevel\":1,\"UnlockBumperBoxCount\":1,\"UnlockShooterCount\":0}",
         70, 1, 2, 1, 1, 0, "\"BumperCountLevel\""},
        {"money missing", "{\"BumperCountLevel\":2,\"BallNumberLevel\":1,\"ShotSpeedLevel\":1,"
                          "\"UnlockBumperBoxCount\":0,\"UnlockShooterCount\":0}",
         25, 2, 1, 1, 0, 0, nullptr},
        {"negative level index", ManagerRecord(70, 1, 1, 1, 0, 0, -3, 0), 70, 1, 1, 1, 0, 0, "\"LevelIndex\""},
        {"not JSON", "{\"CurrentMoney\":7", 25, 1, 1, 1, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        s.reset();
        fs::remove_all(dir);
        fs::create_directories(dir);
        WriteRecord("Manager", c.record);
        LogCapture log;
        Start(Tuning({{"initMoney", 25}}));
        Manager& m = *s->manager;
        EXPECT_EQ(m.currentMoney(), c.money) << c.what;
        EXPECT_EQ(m.bumperCountLevel(), c.bumper) << c.what;
        EXPECT_EQ(m.ballNumberLevel(), c.number) << c.what;
        EXPECT_EQ(m.speedLevel(), c.speed) << c.what;
        EXPECT_EQ(m.unlockBumperBoxCount(), c.boxes) << c.what;
        EXPECT_EQ(m.levelIndex(), c.level) << c.what;
        if (c.warning) EXPECT_TRUE(log.Has(LogLevel::Warning, c.warning)) << c.what;
    }
    // The damaged record was set aside, not overwritten.
    EXPECT_TRUE(fs::exists(dir / "Manager.json.damaged"));
}

TEST_F(ManagerTest, WithoutATuningRecordNothingStartsAndNothingIsWritten) {
    s = std::make_unique<Session>();
    s->runtime = std::make_unique<Runtime>();
    s->runtime->SetSaveStore(std::make_unique<SaveStore>(dir));
    SceneObject& obj = s->runtime->MainScene().CreateObject("Manager");
    obj.SetActive(false);
    auto& m = obj.AddBehaviour<Manager>();
    ASSERT_TRUE(testsupport::FieldSetter().String("_playerData", "NoSuchTuning").Apply(m).empty());
    LogCapture log;
    obj.SetActive(true);
    Run(1);
    EXPECT_TRUE(log.Has(LogLevel::Error, "NoSuchTuning"));
    EXPECT_FALSE(m.Enabled());
    EXPECT_EQ(m.state(), State::PreGame);
    m.AddMoney(10);
    m.AddBumper();
    EXPECT_TRUE(RecordNames().empty());
}

}  // namespace
