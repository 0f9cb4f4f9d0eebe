/*
 * Checks that a JSON template becomes a tree of scene objects with filled behaviours and resolved
 * references, and that a bad one gives null and a message naming the place. Two small behaviours
 * are registered under "test." names, and the reader fills them through their Fields methods. The
 * failing inputs in the two message tests are read twice, once whole and once in steps, and both
 * ways must give the same message. Tests that copy objects or load templates by path also need a
 * Runtime or a changed resource root.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/JsonFieldReader.h"
#include "platform/core/Layers.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/resources/Resources.h"
#include "platform/resources/TemplateReader.h"
#include "support/TempFolder.h"

using namespace platform;
using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

// Holds one field of each kind tested here: number, vector, colour, reference and list. The names
// given in Fields are the JSON keys, so "sped" is refused, and the initialisers are what a field
// keeps when its key is missing.
struct Spinner : Behaviour {
    float speed = 1;
    Vec3 axis{0, 0, 1};
    Color tint{1, 1, 1, 1};
    Ref<SceneObject> pivot;
    std::vector<int> steps;
    void Fields(FieldVisitor& f) override {
        f("speed", speed);
        f("axis", axis);
        f("tint", tint);
        f("pivot", pivot);
        f("steps", steps);
    }
};
// Registers the type while globals are initialised, before a test runs, so that JSON can name it.
const bool kSpinner = BehaviourRegistry::Add<Spinner>("test.Spinner");

// Refers to spinners, in a field and in a list.
struct Wheel : Behaviour {
    // Unlike Spinner's pivot, which takes any object, these references need a Spinner on the
    // object they point to.
    Ref<Spinner> spinner;
    std::vector<Ref<Spinner>> spares;
    void Fields(FieldVisitor& f) override {
        f("spinner", spinner);
        f("spares", spares);
    }
};
const bool kWheel = BehaviourRegistry::Add<Wheel>("test.Wheel");

// Fixes the file name that the error tests look for in the messages.
std::unique_ptr<SceneObject> Read(const json& j, std::string& error) {
    return TemplateReader::Read(j, "templates/test.json", error);
}

// The same file read a part at a time, every step with no time at all (an object, a template or
// a behaviour's fields each).
std::unique_ptr<SceneObject> ReadInSteps(const json& j, const std::string& file, std::string& error) {
    TemplateReader reader(j, file);
    // Step returns true once reading has ended, in success or failure, and Take is called only
    // then. Each call must make progress even with no time, or this loop would not end.
    while (!reader.Step(std::chrono::steady_clock::duration::zero())) {
    }
    return reader.Take(error);
}

TEST(TemplateReaderTest, BuildsObjectsBehavioursAndInternalReferences) {
    Runtime rt;  // layer names belong to the run; a copy keeps the reference inside the copied tree
    std::string error;
    auto root = Read(json::parse(R"({
        "name": "Wheel", "tag": "Goal", "layer": "Bumper", "position": [1, 2, 0], "scale": 2,
        "behaviours": [ { "type": "test.Spinner", "speed": 3.5, "axis": [1, 0, 0], "tint": "#FF000080",
                          "pivot": "Hub/Axle", "steps": [1, 2] } ],
        "children": [ { "name": "Hub", "active": false, "children": [ { "name": "Axle" } ] } ] })"),
                     error);
    ASSERT_TRUE(root) << error;
    EXPECT_EQ(root->Tag(), "Goal");
    EXPECT_EQ(root->Layer(), Layers::Index("Bumper"));
    // A single number for "scale" applies to every axis, so y is 2 as well.
    EXPECT_EQ(root->LocalScale().y, 2.0f);
    auto* s = root->GetBehaviour<Spinner>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->speed, 3.5f);
    EXPECT_EQ(s->axis.x, 1.0f);
    // The last pair of "#FF000080" is alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(s->tint.a, 128 / 255.0f, 1e-3);
    EXPECT_EQ(s->steps, (std::vector<int>{1, 2}));
    // The path starts at the object holding the behaviour. The JSON lists behaviours before
    // children, so the target is an object described later in the file.
    EXPECT_EQ(s->pivot.Get(), root->FindPath("Hub/Axle"));
    EXPECT_FALSE(root->FindChild("Hub")->ActiveSelf());

    SceneObject& copy = Instantiate(*root);
    // The copy's pivot must be the copy's own Axle; one still pointing into the original tree
    // would fail here.
    EXPECT_EQ(copy.GetBehaviour<Spinner>()->pivot.Get(), copy.FindPath("Hub/Axle"));
}

// The numeric cases sit just past what a field can hold. 4e38 and 1e39 exceed the largest float,
// about 3.4e38; 4294967296 is 2^32, which cut to 32 bits would pass as layer 0, and
// 18446744073709551615 would pass as -1. Such values must be refused, not wrapped or turned into
// infinity.
TEST(TemplateReaderTest, ErrorsNameTheFileTheObjectPathAndTheField) {
    struct Case {
        const char* json;
        std::vector<std::string> fragments;
    } cases[] = {
        {R"({"name":"W","children":[{"name":"Hub","behaviours":[{"type":"test.Spinner","speed":"fast"}]}]})",
         {"templates/test.json", "W/Hub", "speed"}},
        {R"({"name":"W","behaviours":[{"type":"test.Spinner","sped":1}]})", {"templates/test.json", "sped"}},
        {R"({"name":"W","behaviours":[{"type":"NoSuchType"}]})", {"NoSuchType"}},
        {R"({"name":"W","behaviours":[{"type":"test.Spinner","pivot":"Missing/Path"}]})", {"pivot", "Missing/Path"}},
        {R"({"name":"W","colour":"red"})", {"W", "colour"}},
        {R"({"name":"W","behaviours":[{"type":"test.Spinner","axis":[1,2]}]})", {"axis"}},
        // Values of the right kind but beyond what the field's type holds.
        {R"({"name":5})", {"templates/test.json", "name"}},
        {R"({"name":"W","children":[{"name":["x"]}]})", {"W", "name"}},
        {R"({"name":"W","scale":-1e308})", {"W", "scale"}},
        {R"({"name":"W","rotation":4e38})", {"W", "rotation"}},
        {R"({"name":"W","position":[0,1e39,0]})", {"W", "position"}},
        {R"({"name":"W","layer":4294967296})", {"W", "layer"}},
        {R"({"name":"W","layer":18446744073709551615})", {"W", "layer"}},
        {R"({"name":"W","behaviours":[{"type":"test.Spinner","speed":1e300}]})", {"W", "speed", "out of range"}},
        {R"({"name":"W","behaviours":[{"type":"test.Spinner","tint":[1e300,0,0]}]})", {"W", "tint"}},
        {R"({"name":"W","behaviours":[{"type":"test.Spinner","steps":[1,4294967296]}]})", {"W", "steps"}},
        {R"({"name":"W","behaviours":[{"type":"test.Spinner"}],"set":{"test.Spinner":3}})", {"W", "set"}},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Read(json::parse(c.json), error)) << c.json;
        // Each fragment must appear somewhere in the message, in any order, so the wording around
        // them can change.
        for (const auto& f : c.fragments) EXPECT_NE(error.find(f), std::string::npos) << error << " lacks " << f;
        // Read a part at a time, the file fails with the same message.
        std::string stepped;
        EXPECT_FALSE(ReadInSteps(json::parse(c.json), "templates/test.json", stepped)) << c.json;
        EXPECT_EQ(stepped, error);
    }
}

// A template that lost its behaviours is named in the message, with the field that needs one,
// whether the field refers to the template itself or to an object copied from it.
TEST(TemplateReaderTest, ATemplateWithoutTheBehaviourAFieldNeedsIsNamed) {
    Runtime rt;
    testsupport::TempFolder assets;
    fs::create_directories(assets / "templates");
    std::ofstream(assets / "templates" / "Plain.json") << R"({"name":"Plain"})";
    std::ofstream(assets / "templates" / "Spun.json") << R"({"name":"Spun","behaviours":[{"type":"test.Spinner"}]})";
    // Template references are looked up under the store's root, so the folder must be in place
    // before the reads below.
    Resources::SetRoot(assets.Path());
    // The message must give the template's file on disk as well as the name by which the JSON
    // refers to it.
    const std::string plainFile = (assets / "templates" / "Plain.json").string();
    struct Case {
        const char* json;
        std::vector<std::string> fragments;
    } cases[] = {
        {R"({"name":"W","behaviours":[{"type":"test.Wheel","spinner":{"template":"templates/Plain"}}]})",
         {"levels/Level1.json", "field \"spinner\"", "the template \"templates/Plain\"", plainFile}},
        {R"({"name":"W","behaviours":[{"type":"test.Wheel","spares":["Tray/Box1"]}],
             "children":[{"name":"Tray","children":[{"template":"templates/Plain","name":"Box1"}]}]})",
         {"levels/Level1.json", "field \"spares\"", "entry 0", "\"Tray/Box1\", from the template \"templates/Plain\"",
          plainFile}},
    };
    for (const auto& c : cases) {
        std::string error;
        // "levels/Level1.json" is only a label for messages; the JSON is passed in directly and no
        // such file is written.
        EXPECT_FALSE(TemplateReader::Read(json::parse(c.json), "levels/Level1.json", error)) << c.json;
        for (const auto& f : c.fragments) EXPECT_NE(error.find(f), std::string::npos) << error << " lacks " << f;
        std::string stepped;
        EXPECT_FALSE(ReadInSteps(json::parse(c.json), "levels/Level1.json", stepped)) << c.json;
        EXPECT_EQ(stepped, error);
    }
    // With the behaviour there, both forms are taken.
    std::string error;
    // The same two forms with Spun in place of Plain: success here shows that the refusals above
    // came from the absent Spinner and not from how the references were written.
    auto fine = TemplateReader::Read(json::parse(R"({"name":"W","behaviours":[{"type":"test.Wheel",
        "spinner":{"template":"templates/Spun"},"spares":["Tray/Box1"]}],
        "children":[{"name":"Tray","children":[{"template":"templates/Spun","name":"Box1"}]}]})"),
                                     "levels/Level1.json", error);
    // An EXPECT, so the root is put back below even if this fails; there is no fixture to do it.
    EXPECT_TRUE(fine) << error;
    Resources::SetRoot(CASHFALL_ASSET_DIR);
}

TEST(TemplateReaderTest, ChildrenNestedPastTheBoundAreRefusedWithoutRecursingFurther) {
    // Built from the inside out: the reader gets the tree, not text, so no text bound applies.
    for (int depth : {TemplateReader::kMaxDepth, 20000}) {
        json tree = json::object({{"name", "Leaf"}});
        for (int i = 0; i < depth; ++i) {
            json children = json::array();
            // Moved at each level, because a copy would duplicate the whole nested tree every
            // round and recurse through it.
            children.push_back(std::move(tree));
            json parent = json::object();
            parent["name"] = "N";
            parent["children"] = std::move(children);
            tree = std::move(parent);
        }
        std::string error;
        auto root = Read(tree, error);
        // One check covers both depths: a root is expected at the bound and null beyond it.
        EXPECT_EQ(root != nullptr, depth == TemplateReader::kMaxDepth) << error;
        if (!root) {
            EXPECT_NE(error.find("deeper"), std::string::npos) << error;
        }
    }
}

// ReadRecord fills a lone object through its Fields, with no scene tree. Only "speed" is given, so
// axis keeps its initial z of 1.
TEST(TemplateReaderTest, TuningRecordsKeepDefaultsForMissingFields) {
    Spinner record;
    std::string error;
    ASSERT_TRUE(ReadRecord(json::parse(R"({"speed": 2})"), record, "Spin.json", error)) << error;
    EXPECT_EQ(record.speed, 2.0f);
    EXPECT_EQ(record.axis.z, 1.0f);
    // A boolean is not taken as the number 1, and the message names both the file and the field.
    EXPECT_FALSE(ReadRecord(json::parse(R"({"speed": true})"), record, "Spin.json", error));
    EXPECT_NE(error.find("Spin.json"), std::string::npos);
    EXPECT_NE(error.find("speed"), std::string::npos);
}

}  // namespace
