#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"
#include "support/TempFolder.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class SaveStoreTest : public ::testing::Test {
protected:
    testsupport::TempFolder temp;
    fs::path dir = temp.Path();
    std::string FileText(const std::string& root) {
        std::ifstream in(dir / (root + ".json"));
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void WriteFile(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
};

TEST_F(SaveStoreTest, ValuesRoundTripInCompactOrderedJson) {
    {
        SaveStore store(dir);
        store.OpenWrite("Manager").Write("CurrentMoney", 15).Write("Ratio", 0.729f).Write("Done", true).Write(
            "Pos", Vec3{1, -2.5f, 0}).Commit();
        store.OpenWrite("Manager").Write("CurrentMoney", 16).Commit();  // starts from the keys there
        store.OpenWrite("Manager").Write("Ratio", 0.5f).Commit();
    }
    // A rewritten key moves to the end; the float is the shortest text that reads back the same.
    EXPECT_EQ(FileText("Manager"),
              R"({"Done":true,"Pos":{"x":1.0,"y":-2.5,"z":0.0},"CurrentMoney":16,"Ratio":0.5})");
    SaveStore again(dir);
    auto r = again.OpenRead("Manager");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ReadInt("CurrentMoney"), 16);
    EXPECT_TRUE(r->ReadBool("Done"));
    EXPECT_EQ(r->ReadVec3("Pos").y, -2.5f);
}

TEST_F(SaveStoreTest, FloatsUseTheShortestExactText) {
    {
        SaveStore store(dir);
        store.OpenWrite("F").Write("A", 0.729f).Write("B", 1.0f / 3.0f).Commit();
    }
    EXPECT_EQ(FileText("F"), R"({"A":0.729,"B":0.33333334})");
    SaveStore again(dir);
    EXPECT_EQ(again.OpenRead("F")->ReadFloat("B"), 1.0f / 3.0f);
}

TEST_F(SaveStoreTest, MissingOrMistypedKeyLogsAndGivesZero) {
    SaveStore store(dir);
    store.OpenWrite("Level").Write("Interval", 0.5f).Commit();
    LogCapture log;
    auto r = store.OpenRead("Level");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ReadInt("Nope"), 0);
    EXPECT_EQ(r->ReadBool("Interval"), false);
    int i = 5;
    EXPECT_FALSE(r->TryRead("Nope", i));
    EXPECT_EQ(log.Count(LogLevel::Error, ""), 2);
    EXPECT_FALSE(store.OpenRead("Missing"));
}

// Integers are read wide and checked, never wrapped into 32 bits; numbers must be finite.
TEST_F(SaveStoreTest, CheckedReadsTellMissingMistypedAndOutOfRange) {
    using S = SaveReader::Status;
    WriteFile("R.json", R"({"max":2147483647,"over":2147483648,"under":-2147483649,"huge":18446744073709551615,)"
                        R"("real":12345.0,"text":"2","neg":-4,"f":0.5,"big":1e39})");
    SaveStore store(dir);
    auto r = store.OpenRead("R");
    ASSERT_TRUE(r);
    struct Case {
        const char* key;
        std::int64_t min, max;
        S status;
    };
    const Case cases[] = {
        {"max", 0, INT32_MAX, S::Ok},          {"over", 0, INT64_MAX, S::OutOfRange},
        {"under", INT64_MIN, 0, S::OutOfRange}, {"huge", 0, INT64_MAX, S::OutOfRange},
        {"real", 0, INT32_MAX, S::WrongType},  {"text", 0, INT32_MAX, S::WrongType},
        {"neg", 0, INT32_MAX, S::OutOfRange},  {"neg", -10, 0, S::Ok},
        {"none", 0, 1, S::Missing},
    };
    for (const Case& c : cases) {
        int out = 77;
        EXPECT_EQ(r->TryReadInRange(c.key, out, c.min, c.max), c.status) << c.key;
        if (c.status != S::Ok) {
            EXPECT_EQ(out, 77) << c.key;
        }
    }
    int plain = 1;
    EXPECT_FALSE(r->TryRead("over", plain));
    EXPECT_EQ(plain, 0);
    float f = 0;
    EXPECT_EQ(r->TryReadInRange("f", f, 0.1, 1.0), S::Ok);
    EXPECT_EQ(f, 0.5f);
    EXPECT_EQ(r->TryReadInRange("f", f, 1.0, 2.0), S::OutOfRange);
    EXPECT_FALSE(r->TryRead("big", f));
    EXPECT_EQ(r->Raw("text"), "\"2\"");
}

TEST_F(SaveStoreTest, DamagedRecordIsSetAsideNeverOverwritten) {
    WriteFile("Manager.json", "{\"CurrentMoney\": 1");
    WriteFile("Manager.json.damaged", "older damage");
    LogCapture log;
    {
        SaveStore store(dir);
        EXPECT_FALSE(store.OpenRead("Manager"));
        EXPECT_FALSE(store.OpenRead("Manager"));
        store.OpenWrite("Manager").Write("CurrentMoney", 3).Commit();
    }
    EXPECT_EQ(log.Count(LogLevel::Error, "Manager"), 1);
    std::ifstream kept(dir / "Manager.json.damaged-1");
    std::string text((std::istreambuf_iterator<char>(kept)), {});
    EXPECT_EQ(text, "{\"CurrentMoney\": 1");
    EXPECT_EQ(FileText("Manager"), R"({"CurrentMoney":3})");
}

TEST_F(SaveStoreTest, NamesThatCouldLeaveTheFolderAreRefused) {
    SaveStore store(dir);
    LogCapture log;
    for (std::string bad : std::vector<std::string>{"../Manager", "a/b", "a\\b", "..", "x\ny", ""}) {
        EXPECT_FALSE(SaveStore::ValidName(bad)) << bad;
        store.OpenWrite(bad).Write("K", 1).Commit();
        EXPECT_FALSE(store.OpenRead(bad));
    }
    store.WaitIdle();
    EXPECT_FALSE(fs::exists(dir.parent_path() / "Manager.json"));
    EXPECT_TRUE(SaveStore::ValidName("Shooter (1)"));
    EXPECT_GE(log.Count(LogLevel::Error, ""), 6);
}

TEST_F(SaveStoreTest, CommitsCoalesceWithinAFrameAndDeleteCancelsAPendingWrite) {
    SaveStore store(dir);
    for (int i = 0; i < 100; ++i) store.OpenWrite("Manager").Write("CurrentMoney", i).Commit();
    EXPECT_EQ(store.OpenRead("Manager")->ReadInt("CurrentMoney"), 99);  // readers see it at once
    store.FlushFrame();
    store.WaitIdle();
    EXPECT_EQ(FileText("Manager"), R"({"CurrentMoney":99})");
    store.OpenWrite("Bumper_3").Write("Number", 4).Commit();
    store.Delete("Bumper_3");
    store.FlushFrame();
    store.WaitIdle();
    EXPECT_FALSE(fs::exists(dir / "Bumper_3.json"));
    EXPECT_FALSE(store.Exists("Bumper_3"));
    for (auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().extension(), ".json") << e.path();
}

TEST_F(SaveStoreTest, AFailedWriteIsLoggedAndPlayGoesOn) {
    SaveStore store(dir);
    // The folder is gone and a plain file stands in its place: no write can succeed, even as root.
    fs::remove_all(dir);
    std::ofstream(dir) << "not a folder";
    LogCapture log;
    store.OpenWrite("Manager").Write("CurrentMoney", 1).Commit();
    store.FlushFrame();
    store.WaitIdle();
    EXPECT_TRUE(log.Has(LogLevel::Error, "Manager"));
    EXPECT_EQ(store.OpenRead("Manager")->ReadInt("CurrentMoney"), 1);
    fs::remove(dir);
    fs::create_directories(dir);
}

}  // namespace
