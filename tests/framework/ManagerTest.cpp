/*
 * Drives the framework's level manager through its cycle: prepare a level, slide it in, play,
 * complete or fail, slide it out and bring the next. A test manager exposes the protected steps
 * and counts its hooks, and a counting level records the button events passed on to it. The
 * fixture builds the manager while inactive and then activates it, which prepares the first level
 * at once; after that the tests only run time and compare state, index and level id.
 */
#include <gtest/gtest.h>

#include "framework/Level.h"
#include "framework/MainButton.h"
#include "framework/Manager.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"
#include "support/FieldSetter.h"

using Tessoric::Quillmoor::Level;
using Tessoric::Quillmoor::MainButton;
using State = Tessoric::Quillmoor::Manager::State;
using namespace platform;

namespace {

// The id tells levels apart: templates carry their index, a placed level 99, and -1 means it was
// never set. Listing it in Fields makes it part of the level's data, and the tests rely on copies
// of a template showing the same id.
struct CountingLevel : Level {
    int id = -1;
    int downs = 0, drags = 0, ups = 0;
    void Fields(FieldVisitor& f) override { f("id", id); }
    void OnMainButtonDown(PointerEventData&) override { ++downs; }
    void OnMainButtonDrag(PointerEventData&) override { ++drags; }
    void OnMainButtonUp(PointerEventData&) override { ++ups; }
};
// Initialising this constant registers the type by name at program start, before a test needs it.
const bool kLevelRegistered = BehaviourRegistry::Add<CountingLevel>("test.CountingLevel");

// A derived manager as the game writes one: prepares on creation, starts on its first frame,
// and ends its routines with NextLevel.
struct TestManager : Tessoric::Quillmoor::Manager {
    // stateAtStarted begins as Game, so finding PreGame in it proves the hook ran and wrote it.
    int completes = 0, fails = 0, started = 0;
    State stateAtStarted = State::Game;
    void OnCreate() override { Prepare(); }
    void OnFirstFrame() override { GameStart(); }
    void OnGameStarted() override {
        ++started;
        stateAtStarted = state();
    }
    // The short wait keeps the manager in GameOver for a while before the slide-out. Passing true
    // moves the index on; the false in CoFailed keeps it.
    Routine CoComplete() override {
        ++completes;
        co_await WaitSeconds(0.1);
        NextLevel(true);
    }
    Routine CoFailed() override {
        ++fails;
        NextLevel(false);
        co_return;
    }
    // Null when there is no level or it is of another type.
    CountingLevel* Current() const { return dynamic_cast<CountingLevel*>(_currentLevel.Get()); }
    int Index() const { return _levelIndex; }
    void SetIndex(int i) { _levelIndex = i; }
    SceneObject* Root() const { return _levelRoot.Get(); }
    using Manager::GameStart;
    using Manager::NextLevel;
    using Manager::Prepare;
};

class ManagerTest : public ::testing::Test {
protected:
    Runtime runtime;
    // Detached objects belong to no scene, so the fixture must own them for as long as the manager
    // may copy them.
    std::vector<std::unique_ptr<SceneObject>> templates;

    void MakeTemplates(int n) {
        for (int i = 0; i < n; ++i) {
            auto t = SceneObject::CreateDetached("Level" + std::to_string(i));
            t->AddBehaviour<CountingLevel>().id = i;
            templates.push_back(std::move(t));
        }
    }

    // Builds the manager object with a level root; `placed` puts a level in the scene under it.
    TestManager& MakeManager(int startIndex, bool placed = false) {
        Scene& s = runtime.MainScene();
        SceneObject& obj = s.CreateObject("Manager");
        // Inactive until the end, because activation runs OnCreate and so Prepare, which needs the
        // references and the index set.
        obj.SetActive(false);
        SceneObject& root = s.CreateObject("LevelRoot", &obj);
        // Off to the side, so the tests can watch the slide bring x from 20 to 0.
        root.SetLocalPosition({20, 0, 0});
        if (placed) s.CreateObject("Placed", &root).AddBehaviour<CountingLevel>().id = 99;
        SceneObject& panel = s.CreateObject("StartPanel", &obj);
        auto& m = obj.AddBehaviour<TestManager>();
        std::vector<Tracked*> levels;
        // The order of this list is the level index. Without templates it stays empty.
        for (auto& t : templates) levels.push_back(t->GetBehaviour<CountingLevel>());
        EXPECT_TRUE(testsupport::FieldSetter()
                        .Ref("_levelRoot", &root)
                        .Ref("_startPanel", &panel)
                        .RefList("_levels", levels)
                        .Apply(m)
                        .empty());
        m.SetIndex(startIndex);
        obj.SetActive(true);
        return m;
    }
};

TEST_F(ManagerTest, StartSlidesInThenPlays) {
    MakeTemplates(3);
    auto& m = MakeManager(0);
    ASSERT_NE(m.Current(), nullptr);
    EXPECT_EQ(m.Current()->id, 0);
    EXPECT_EQ(m.state(), State::PreGame);
    runtime.RunSeconds(0.1f);
    EXPECT_EQ(m.state(), State::PreGame);
    EXPECT_LT(m.Root()->LocalPosition().x, 20.0f);
    runtime.RunSeconds(0.25f);
    EXPECT_EQ(m.state(), State::Game);
    EXPECT_EQ(m.started, 1);
    // The hook runs after the slide-in but before the state changes to Game.
    EXPECT_EQ(m.stateAtStarted, State::PreGame);
    EXPECT_FLOAT_EQ(m.Root()->LocalPosition().x, 0.0f);
}

TEST_F(ManagerTest, WrongStateCallsLogAndChangeNothing) {
    MakeTemplates(1);
    auto& m = MakeManager(0);
    LogCapture log;
    m.Complete();  // during the slide-in
    EXPECT_FALSE(m.Failed());
    EXPECT_EQ(m.state(), State::PreGame);
    runtime.RunSeconds(0.4f);
    ASSERT_EQ(m.state(), State::Game);
    m.GameStart();
    runtime.Run(2);
    // A refused GameStart must not begin a second slide, so the root stays at 0.
    EXPECT_FLOAT_EQ(m.Root()->LocalPosition().x, 0.0f);
    m.Complete();
    m.Complete();  // twice in one frame
    EXPECT_EQ(m.completes, 1);
    // The four refused calls: Complete and Failed during the slide-in, GameStart during play, and
    // the second Complete.
    EXPECT_EQ(log.Count(LogLevel::Error, "stateが不正です"), 4);
}

TEST_F(ManagerTest, IndexWrapsAtPrepareAndAfterIncrement) {
    MakeTemplates(3);
    // Index 5 with three templates wraps to 5 % 3 = 2. Completing that level makes it 3, which
    // wraps to 0.
    auto& m = MakeManager(5);
    EXPECT_EQ(m.Index(), 2);
    EXPECT_EQ(m.Current()->id, 2);
    runtime.RunSeconds(0.4f);
    m.Complete();
    EXPECT_EQ(m.state(), State::GameOver);
    runtime.RunSeconds(0.1f + 0.3f);  // routine wait, then the slide-out
    EXPECT_EQ(m.Index(), 0);
    EXPECT_EQ(m.Current()->id, 0);
    EXPECT_EQ(m.state(), State::PreGame);
    // The old level is gone, not merely hidden beside the new one.
    EXPECT_EQ(m.Root()->ChildCount(), 1u);
    runtime.RunSeconds(0.3f);
    EXPECT_EQ(m.state(), State::Game);
}

TEST_F(ManagerTest, PlacedLevelIsPlayedFirstThenReplacedByTemplate) {
    MakeTemplates(2);
    auto& m = MakeManager(1, /*placed=*/true);
    // The placed level takes the first turn although the index already points at template 1.
    // Failing keeps the index, so that template follows it.
    EXPECT_EQ(m.Current()->id, 99);
    runtime.RunSeconds(0.4f);
    ASSERT_TRUE(m.Failed());
    runtime.RunSeconds(0.3f);
    EXPECT_EQ(m.Index(), 1);
    EXPECT_EQ(m.Current()->id, 1);
    EXPECT_EQ(m.Root()->ChildCount(), 1u);
}

TEST_F(ManagerTest, WithoutTemplatesTheFoundLevelStaysAndIndexGrows) {
    auto& m = MakeManager(0, /*placed=*/true);
    CountingLevel* placed = m.Current();
    runtime.RunSeconds(0.4f);
    for (int i = 0; i < 4; ++i) {
        m.Complete();
        // Long enough for the 0.1 s wait, the slide-out and the next slide-in, so the manager is
        // back in Game and accepts the next Complete.
        runtime.RunSeconds(0.7f);
    }
    // With no templates there is no count to wrap by, so four completions give 4.
    EXPECT_EQ(m.Index(), 4);
    EXPECT_EQ(m.Current(), placed);
}

TEST_F(ManagerTest, ResetReplaysTheIndexOnAFreshCopyAndKeepsGameDuringSlideOut) {
    MakeTemplates(2);
    auto& m = MakeManager(1);
    // Used only to compare addresses later; the object itself is replaced by the reset.
    CountingLevel* first = m.Current();
    runtime.RunSeconds(0.4f);
    m.Reset();
    runtime.RunSeconds(0.1f);
    // Unlike Complete, a reset does not pass through GameOver: the state stays Game until the
    // fresh copy is in place.
    EXPECT_EQ(m.state(), State::Game);
    runtime.RunSeconds(0.2f);
    EXPECT_EQ(m.state(), State::PreGame);
    EXPECT_EQ(m.Index(), 1);
    EXPECT_NE(m.Current(), first);
    EXPECT_EQ(m.Current()->id, 1);
}

TEST_F(ManagerTest, MainButtonRelaysToTheCurrentLevelInEveryState) {
    MakeTemplates(1);
    auto& m = MakeManager(0);
    auto& button = runtime.MainScene().CreateObject("MainButton").AddBehaviour<MainButton>();
    testsupport::FieldSetter().Ref("_manager", &m).Require(button);

    SceneObject* panel = m.Object().FindChild("StartPanel");
    PointerEventData e;
    // The first press hides the start panel and still reaches the level, even before play begins.
    button.OnPointerDown(e);  // PreGame
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(m.Current()->downs, 1);
    runtime.RunSeconds(0.4f);
    button.OnBeginDrag(e);
    button.OnDrag(e);
    button.OnEndDrag(e);
    // Neither the click nor the begin and end of the drag adds to a counter: one OnDrag gives one
    // drag.
    button.OnPointerClick(e);
    // Takes effect at once, so the release below arrives in GameOver and must still be passed on.
    m.Complete();  // GameOver
    button.OnPointerUp(e);
    EXPECT_EQ(m.Current()->drags, 1);
    EXPECT_EQ(m.Current()->ups, 1);
    m.OnMainButtonDown(static_cast<BaseEventData*>(nullptr));  // an empty event is dropped
    EXPECT_EQ(m.Current()->downs, 1);
}

}  // namespace
