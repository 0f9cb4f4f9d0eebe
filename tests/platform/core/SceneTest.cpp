/*
 * Tests the life of scene objects: which hooks their behaviours get and in what order, how lookups
 * treat inactive objects, when destruction takes place, and what a template copy or a scene reload
 * keeps. Probe writes its hook calls as "label:hook" into the shared gCalls, so a test can compare
 * the complete order with one expected list. Creating, enabling and disabling log during the call
 * that causes them, while first-frame and frame entries need runtime.Run.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

using namespace platform;

namespace {

// Shared by all probes in the process, so the fixture empties it before each test.
std::vector<std::string> gCalls;

struct Probe : Behaviour {
    explicit Probe(std::string l = "") : label(std::move(l)) {}
    std::string label;
    int editorValue = 1;
    int runtimeValue = 0;
    Ref<SceneObject> inside;
    Ref<SceneObject> outside;
    // runtimeValue isn't visited, which is why a copy made from a template starts with 0 there
    // while editorValue carries over.
    void Fields(FieldVisitor& f) override {
        f("label", label);
        f("editorValue", editorValue);
        f("inside", inside);
        f("outside", outside);
    }
    void OnCreate() override { gCalls.push_back(label + ":create"); }
    void OnEnable() override { gCalls.push_back(label + ":enable"); }
    void OnDisable() override { gCalls.push_back(label + ":disable"); }
    void OnFirstFrame() override { gCalls.push_back(label + ":first"); }
    void OnFrame() override { gCalls.push_back(label + ":frame"); }
    void OnDestroy() override { gCalls.push_back(label + ":destroy"); }
};
const bool kProbe = BehaviourRegistry::Add<Probe>("test.Probe");

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { gCalls.clear(); }
    Runtime runtime;
    // Bound to runtime's scene, so it must stay declared after runtime: members are initialised in
    // that order.
    Scene& scene = runtime.MainScene();
    Probe& Make(const std::string& label, SceneObject* parent = nullptr) {
        return scene.CreateObject(label, parent).AddBehaviour<Probe>(label);
    }
};

TEST_F(SceneTest, ActiveInSceneNeedsEveryAncestorAndDrivesEnableCalls) {
    SceneObject& root = scene.CreateObject("root");
    SceneObject& mid = scene.CreateObject("mid", &root);
    Probe& leaf = Make("leaf", &mid);
    root.SetActive(false);
    EXPECT_TRUE(mid.ActiveSelf());
    EXPECT_FALSE(mid.ActiveInHierarchy());
    EXPECT_FALSE(leaf.IsActiveAndEnabled());
    mid.SetActive(false);
    root.SetActive(true);  // mid still off: leaf stays disabled
    EXPECT_FALSE(leaf.IsActiveAndEnabled());
    mid.SetActive(true);
    runtime.Run(2);
    // Make logs create and enable, root going off logs disable. Turning root on adds nothing as
    // mid is off; only mid coming back logs the second enable. The two frames then give one first
    // and two frame entries.
    std::vector<std::string> expected{"leaf:create", "leaf:enable", "leaf:disable", "leaf:enable",
                                      "leaf:first",  "leaf:frame",  "leaf:frame"};
    EXPECT_EQ(gCalls, expected);
}

TEST_F(SceneTest, FindsBehavioursInHierarchyOrderWithInactiveOnRequest) {
    SceneObject& root = scene.CreateObject("root");
    Make("a", &root);
    Probe& b = Make("b", &root);
    Make("b1", &b.Object());
    Make("c", &root);
    b.Object().SetActive(false);
    auto names = [](const std::vector<Probe*>& v) {
        std::string s;
        for (auto* p : v) s += p->label + " ";
        return s;
    };
    // b is inactive, and that hides its child b1 as well.
    EXPECT_EQ(names(root.GetBehavioursInChildren<Probe>()), "a c ");
    EXPECT_EQ(names(root.GetBehavioursInChildren<Probe>(true)), "a b b1 c ");
    // The upward search starts at the object itself, so b1 finds its own probe and not b's.
    EXPECT_EQ(b.Object().Child(0)->GetBehaviourInParent<Probe>(), b.Object().Child(0)->GetBehaviour<Probe>());
}

TEST_F(SceneTest, DestructionAtOnceAtEndOfFrameAndAfterADelay) {
    Probe& now = Make("now");
    Probe& later = Make("later");
    Probe& delayed = Make("delayed");
    // Refs turn false once their target is gone, so they may be tested after destruction, unlike
    // the references above.
    Ref<SceneObject> rNow(&now.Object()), rLater(&later.Object()), rDelayed(&delayed.Object());
    runtime.Run(1);
    DestroyImmediate(now.Object());
    EXPECT_FALSE(rNow);
    Destroy(later.Object());
    Destroy(delayed.Object(), 0.5);
    EXPECT_TRUE(rLater);  // still there for the rest of the frame
    runtime.Run(1);
    EXPECT_FALSE(rLater);
    EXPECT_TRUE(rDelayed);
    runtime.RunSeconds(0.5f);
    EXPECT_FALSE(rDelayed);
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "delayed:destroy"), 1);
}

// A probe that also runs a step of the test from its hooks.
struct Scripted : Probe {
    using Probe::Probe;
    std::function<void()> onFirst, onFrame;
    void OnFirstFrame() override {
        // Logged before the step runs, so entries the step causes come after this one.
        Probe::OnFirstFrame();
        if (onFirst) onFirst();
    }
    void OnFrame() override {
        Probe::OnFrame();
        if (onFrame) onFrame();
    }
};

// Behaviours without frame hooks drop out of the frame calls and the lists close up behind them;
// the rest keep their creation order, one made during a first frame waits for the next frame,
// and one destroyed during the calls is not called again.
TEST_F(SceneTest, FrameCallsKeepCreationOrderWhileBehavioursComeAndGo) {
    struct Quiet : Behaviour {};
    Scripted& a = scene.CreateObject("a").AddBehaviour<Scripted>("a");
    for (int i = 0; i < 100; ++i) scene.CreateObject("quiet").AddBehaviour<Quiet>();
    Scripted& b = scene.CreateObject("b").AddBehaviour<Scripted>("b");
    Ref<SceneObject> c(&scene.CreateObject("c").AddBehaviour<Scripted>("c").Object());
    // d logs create and enable in the middle of the first-frame calls, but its own first waits for
    // the next Run.
    a.onFirst = [&] { scene.CreateObject("d").AddBehaviour<Scripted>("d"); };
    runtime.Run(1);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a:create", "a:enable", "b:create", "b:enable", "c:create", "c:enable",
                                                "a:first", "d:create", "d:enable", "b:first", "c:first", "a:frame",
                                                "b:frame", "c:frame"}));
    gCalls.clear();
    b.onFrame = [&] {
        // c is destroyed before its turn, so it gets disable and destroy but no frame. On the
        // second frame the Ref is empty and the check skips it.
        if (c) DestroyImmediate(*c);
    };
    runtime.Run(2);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"d:first", "a:frame", "b:frame", "c:disable", "c:destroy", "d:frame",
                                                "a:frame", "b:frame", "d:frame"}));
}

TEST_F(SceneTest, TemplateCopyRedirectsInternalReferencesAndResetsRunTimeFields) {
    auto tmpl = SceneObject::CreateDetached("Ball");
    SceneObject& outsideObject = scene.CreateObject("Outside");
    auto& p = tmpl->AddBehaviour<Probe>();
    p.label = "copy";
    p.editorValue = 7;
    p.runtimeValue = 42;
    auto child = SceneObject::CreateDetached("Model");
    // Taken before the move below, which empties child.
    SceneObject* model = child.get();
    tmpl->Internal_AddChild(std::move(child));
    p.inside = Ref<SceneObject>(model);
    p.outside = Ref<SceneObject>(&outsideObject);

    SceneObject& parent = scene.CreateObject("Parent");
    SceneObject& copy = Instantiate(*tmpl, &parent, Vec3{1, 2, 0}, Quat{});
    Probe* c = copy.GetBehaviour<Probe>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(copy.Parent(), &parent);
    EXPECT_EQ(copy.Position().y, 2.0f);
    EXPECT_EQ(c->editorValue, 7);
    EXPECT_EQ(c->runtimeValue, 0);
    // A reference inside the template now leads to the copy's own Model; the one to Outside,
    // below, still names the same object.
    EXPECT_EQ(c->inside.Get(), copy.FindChild("Model"));
    EXPECT_NE(c->inside.Get(), model);
    EXPECT_EQ(c->outside.Get(), &outsideObject);
    // Only the copy logs: the detached template got no hooks.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"copy:create", "copy:enable"}));
}

TEST_F(SceneTest, ObjectsKeptAcrossSceneChangesSurviveAReload) {
    Probe& kept = Make("kept");
    Probe& lost = Make("lost");
    Ref<Probe> rKept(&kept), rLost(&lost);
    // Has to come before the reload, which destroys what is still in the main scene.
    runtime.KeepAcrossSceneChanges(kept.Object());
    runtime.ReloadMainScene("Next");
    runtime.Run(1);
    EXPECT_TRUE(rKept);
    EXPECT_FALSE(rLost);
}

}  // namespace
