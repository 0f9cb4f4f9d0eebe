/*
 * Checks that the launcher leaves exactly one ad wrapper alive, whether it has to create it from
 * the template or finds one already placed. The tests put a launcher in the main scene, run two
 * frames and then collect the wrappers from the loaded scenes and the persistent scene. A created
 * wrapper must live in the persistent scene and remain the same object through reloads. A separate
 * test reads the template file itself, since its tap code is data that the launcher tests never
 * enter.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "Orvane/HyperCasual/ScalabilityAdWrapperLauncher.h"
#include "Orvane/ads/HiddenCommand.h"
#include "Orvane/ads/ScalabilityAdWrapper.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/resources/Resources.h"
#include "platform/save/SaveStore.h"
#include "support/TempFolder.h"

using Orvane::HiddenCommand;
using Orvane::ScalabilityAdWrapper;
using Orvane::HyperCasual::ScalabilityAdWrapperLauncher;
using namespace platform;
namespace fs = std::filesystem;

namespace {

class ScalabilityAdWrapperLauncherTest : public ::testing::Test {
protected:
    // Declared before the runtime and so destroyed after it: the folder outlives the save store
    // that lies inside it.
    testsupport::TempFolder temp;
    fs::path dir = temp.Path();
    Runtime runtime;
    LogCapture log;  // the test build has no key set: its errors are expected here

    void SetUp() override { runtime.SetSaveStore(std::make_unique<SaveStore>(dir)); }

    std::vector<ScalabilityAdWrapper*> Wrappers() {
        std::vector<ScalabilityAdWrapper*> all;
        auto collect = [&](Scene& s) {
            for (auto& root : s.Roots())
                for (auto* w : root->GetBehavioursInChildren<ScalabilityAdWrapper>(true)) all.push_back(w);
        };
        for (auto& s : runtime.Scenes()) collect(*s);
        // The persistent scene is searched separately; were it also among Scenes(), its single
        // wrapper would be counted twice.
        collect(runtime.PersistentScene());
        return all;
    }
    void PlaceLauncher() { runtime.MainScene().CreateObject("Launcher").AddBehaviour<ScalabilityAdWrapperLauncher>(); }
};

TEST_F(ScalabilityAdWrapperLauncherTest, CreatesOneWrapperFromItsTemplateThatSurvivesSceneReloads) {
    PlaceLauncher();
    runtime.Run(2, 0.02f);
    ASSERT_EQ(Wrappers().size(), 1u);
    Ref<ScalabilityAdWrapper> wrapper(Wrappers()[0]);
    EXPECT_EQ(wrapper->Object().GetScene(), &runtime.PersistentScene());
    EXPECT_TRUE(wrapper->StartCalled());
    HiddenCommand* gesture = wrapper->Object().GetBehaviourInChildren<HiddenCommand>();
    ASSERT_NE(gesture, nullptr);
    EXPECT_TRUE(gesture->onMatch()) << "the wrapper armed the template's gesture";
    EXPECT_TRUE(log.Has(LogLevel::Error, "no mediation SDK key is set"));

    for (int reload = 0; reload < 2; ++reload) {
        runtime.ReloadMainScene("Main");
        // The reload leaves the new scene without a launcher, so one is placed again and has to
        // notice the persistent wrapper.
        PlaceLauncher();
        runtime.Run(2, 0.02f);
        ASSERT_EQ(Wrappers().size(), 1u);
        // A count of one would also hold if each reload replaced the wrapper, so the identity is
        // compared as well.
        EXPECT_EQ(Wrappers()[0], wrapper.Get()) << "the first wrapper stays";
    }
}

TEST_F(ScalabilityAdWrapperLauncherTest, AWrapperAlreadyInTheSceneIsKept) {
    runtime.MainScene().CreateObject("Placed").AddBehaviour<ScalabilityAdWrapper>();
    PlaceLauncher();
    runtime.Run(2, 0.02f);
    ASSERT_EQ(Wrappers().size(), 1u);
    // The name tells the placed wrapper from one made out of the template.
    EXPECT_EQ(Wrappers()[0]->Object().Name(), "Placed");
    // Placed without its gesture: said so, and the rest of the start still runs.
    EXPECT_TRUE(log.Has(LogLevel::Error, "hiddenCommand is not set"));
    EXPECT_TRUE(Wrappers()[0]->StartCalled());
    EXPECT_NE(Wrappers()[0]->Keys(), nullptr);
}

TEST(ScalabilityAdWrapperTemplateTest, CarriesAWrapperWhoseGestureHasADigitPassword) {
    Runtime runtime;  // templates are kept for the run
    // The file is read as plain JSON for the password and loaded as a template for the objects.
    auto data = Resources::LoadJson(ScalabilityAdWrapperLauncher::kTemplatePath);
    ASSERT_TRUE(data.has_value());
    SceneObject* t = Resources::LoadTemplate(ScalabilityAdWrapperLauncher::kTemplatePath);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->GetBehaviour<ScalabilityAdWrapper>(), nullptr);
    HiddenCommand* gesture = t->GetBehaviourInChildren<HiddenCommand>(true);
    ASSERT_NE(gesture, nullptr);
    // Relies on the gesture being the first behaviour of the template's first child; reordering
    // the template means changing this path.
    std::string password = (*data)["children"][0]["behaviours"][0]["password"].get<std::string>();
    ASSERT_FALSE(password.empty());
    // The keypad has cells 1 to 9 only, so a code with a 0 or a letter could never be entered.
    for (char c : password) EXPECT_TRUE(c >= '1' && c <= '9') << password;
}

}  // namespace
