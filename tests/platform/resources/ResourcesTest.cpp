/*
 * Checks that the resource store finds files by a path without extension, loads them at once or in
 * the background, and answers a failure with an empty result and a reason. A background test asks
 * for a request, drains the queue with WaitForLoads and only then reads the request's result. The
 * store's root is shared by the whole process, so the fixture sets it before each test and resets
 * it after. The last two tests cover seeded random ranges and the order of a subclass registry,
 * which are process-wide state too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/CompilerQuirks.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/resources/Asset.h"
#include "platform/resources/Resources.h"
#include "support/TempFolder.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Points the store at the test fixtures for one test and back at the game's assets after.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { Resources::SetRoot(CASHFALL_TEST_ASSETS); }
    // Drains the queue before changing the root, so that no load begun by the test is still
    // running when the game's folder takes over. GoogleTest calls this after a failed ASSERT as
    // well.
    void TearDown() override {
        Resources::WaitForLoads();
        Resources::SetRoot(CASHFALL_ASSET_DIR);
    }
};

TEST_F(ResourcesTest, AsynchronousLoadCompletesOnTheWorker) {
    auto request = Resources::LoadAsync("data/record");
    Resources::WaitForLoads();
    ASSERT_TRUE(request->IsDone());
    // The request holds its asset by a base type; the cast gives null for any other kind, which
    // the ASSERT stops before the data is read.
    auto json = std::dynamic_pointer_cast<JsonAsset>(request->Result());
    ASSERT_TRUE(json);
    EXPECT_EQ(json->data["speed"], 2);
    EXPECT_EQ(json->TypeName(), "TextAsset");
}

TEST_F(ResourcesTest, MissingDamagedAndEscapingPathsGiveNothingWithAReason) {
    std::string error;
    EXPECT_FALSE(Resources::LoadJson("data/none", &error));
    EXPECT_NE(error.find("data/none"), std::string::npos);
    // The same string is reused, but the earlier message was about "data/none", so finding
    // "broken" shows that it was written anew.
    EXPECT_FALSE(Resources::LoadJson("data/broken", &error));
    EXPECT_NE(error.find("broken"), std::string::npos);
    // Covers a climb from the root, an absolute path, and a path that goes down one folder and up
    // two, ending one above the root. The empty extension lets "/etc/passwd" be tried just as
    // written.
    for (const char* escaping : {"../CMakeLists", "/etc/passwd", "data/../../CMakeLists"}) {
        EXPECT_FALSE(Resources::Find(escaping, {".json", ".txt", ""})) << escaping;
    }
    auto request = Resources::LoadAsync("data/none");
    Resources::WaitForLoads();
    // Done means finished, not successful: a failed load is told apart only by its null result.
    EXPECT_TRUE(request->IsDone());
    EXPECT_FALSE(request->Result());
}

// A folder whose files come after the start (the browser's sounds): loads under it wait, their
// file looked for only once it has arrived; a file that never came gives nothing; other paths,
// even ones that begin with the folder's name, load as ever.
TEST_F(ResourcesTest, LoadsUnderAnExpectedFolderWaitForItsArrival) {
    testsupport::TempFolder temp;
    const fs::path root = temp.Path();
    fs::create_directories(root / "data");
    std::ofstream(root / "data" / "record.json") << R"({"speed": 1})";
    Resources::SetRoot(root);
    Resources::WaitForLoads();
    // Taken as a baseline after draining, so the later counts are compared with it rather than
    // with zero.
    const size_t before = Resources::LoadsPending();
    Resources::ExpectFolder("late");
    auto late = Resources::LoadAsync("late/record");
    auto never = Resources::LoadAsync("late/none");
    // Shares the letters "late" but not the folder, so it must not be held back; with no such file
    // it finishes empty.
    auto sibling = Resources::LoadAsync("lateral/record");
    auto now = Resources::LoadAsync("data/record");
    Resources::WaitForLoads();
    EXPECT_FALSE(late->IsDone());
    EXPECT_FALSE(never->IsDone());
    EXPECT_TRUE(sibling->IsDone());
    EXPECT_TRUE(now->IsDone() && now->Result());
    // The two held loads still count as pending although WaitForLoads has returned, so that call
    // must not wait for them.
    EXPECT_EQ(Resources::LoadsPending(), before + 2);

    // The file lands after the request was made, as the page writes it.
    fs::create_directories(root / "late");
    std::ofstream(root / "late" / "record.json") << R"({"speed": 3})";
    // Announced only after the file is written, since the arrival is what releases the held loads
    // to look for it.
    Resources::FolderArrived("late");
    Resources::WaitForLoads();
    ASSERT_TRUE(late->IsDone());
    auto json = std::dynamic_pointer_cast<JsonAsset>(late->Result());
    ASSERT_TRUE(json);
    EXPECT_EQ(json->data["speed"], 3);
    EXPECT_TRUE(never->IsDone());
    EXPECT_FALSE(never->Result());
    EXPECT_EQ(Resources::LoadsPending(), before);
    // Once arrived, a folder's loads start at once.
    auto again = Resources::LoadAsync("late/record");
    Resources::WaitForLoads();
    EXPECT_TRUE(again->IsDone() && again->Result());
}

TEST_F(ResourcesTest, DataFilesBeyondARangeOrABoundAreRefusedWithTheirName) {
    testsupport::TempFolder temp;
    const fs::path root = temp.Path();
    fs::create_directories(root / "data");
    Resources::SetRoot(root);
    const std::string deep = std::string(50000, '[') + std::string(50000, ']');
    // GCC 12 at -O2 and above reports an overlap inside std::string's insert for this
    // concatenation that cannot happen (-Wrestrict, a known false alarm of that release).
    CASHFALL_RESTRICT_FALSE_ALARM_BEGIN
    const std::string large = "[" + std::string(JsonText::kDataFile.maxBytes, ' ') + "]";
    CASHFALL_RESTRICT_FALSE_ALARM_END
    const struct {
        const char* name;
        std::string text;
        const char* why;
    } cases[] = {
        {"overflow", R"({"speed": 1e400})", "overflow"},
        {"deep", deep, "deeper than"},
        {"large", large, "larger than"},
        {"truncated", R"({"speed": )", "not valid JSON"},
    };
    for (const auto& c : cases) {
        // The temporary stream closes at the end of the statement, so the whole text is on disk
        // before the load below.
        std::ofstream(root / "data" / (std::string(c.name) + ".json")) << c.text;
        std::string error;
        EXPECT_FALSE(Resources::LoadJson(std::string("data/") + c.name, &error)) << c.name;
        EXPECT_NE(error.find(std::string(c.name) + ".json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        // Made after LoadJson, so the error it must hold comes from LoadNow, which has no error
        // argument and reports through the log.
        LogCapture log;
        EXPECT_FALSE(Resources::LoadNow(std::string("data/") + c.name)) << c.name;
        EXPECT_TRUE(log.Has(LogLevel::Error, c.name));
    }
}

TEST(RandomTest, RangesAndSeeding) {
    Random::Seed(7);
    std::set<int> ints;
    bool sawLow = false;
    for (int i = 0; i < 2000; ++i) {
        int n = Random::Range(0, 3);
        ints.insert(n);
        float f = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        // An even spread puts one draw in twenty below -0.9, about 100 of the 2000, so missing the
        // low end would mean a skewed range.
        sawLow |= f < -0.9f;
    }
    EXPECT_EQ(ints, (std::set<int>{0, 1, 2}));  // the upper bound is excluded
    EXPECT_TRUE(sawLow);
    // An empty range gives its bound instead of failing.
    EXPECT_EQ(Random::Range(5, 5), 5);
    Random::Seed(42);
    float a = Random::Range(0.0f, 1.0f);
    Random::Seed(42);
    EXPECT_EQ(Random::Range(0.0f, 1.0f), a);
}

struct KeySet {
    virtual ~KeySet() = default;
};
struct KeysA : KeySet {};
struct KeysB : KeySet {};

TEST(SubclassRegistryTest, KeepsDefinitionOrder) {
    // Empties the registry for this test and keeps the former entries, which the last line puts
    // back.
    auto saved = SubclassRegistry<KeySet>::Swap({});
    // B goes in before A, so a registry that sorted by name would fail.
    SubclassRegistry<KeySet>::Add<KeysB>("KeysB");
    SubclassRegistry<KeySet>::Add<KeysA>("KeysA");
    const auto& all = SubclassRegistry<KeySet>::All();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].name, "KeysB");
    EXPECT_TRUE(dynamic_cast<KeysA*>(all[1].create().get()));
    SubclassRegistry<KeySet>::Swap(std::move(saved));
}

}  // namespace
