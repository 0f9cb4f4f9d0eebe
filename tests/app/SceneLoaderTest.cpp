#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/SceneLoader.h"
#include "platform/core/Behaviour.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/resources/Resources.h"

using namespace platform;
using json = nlohmann::ordered_json;

namespace {

// A tree written out whole: each object's name, state and place, its behaviours' types and every
// field's value. References read as the target's path where it lies in the tree, else as its
// address (a template, kept once per run).
class TreeText final : public FieldVisitor {
public:
    explicit TreeText(const SceneObject& root) : _root(root) { Object(root, ""); }
    const std::string& Text() const { return _text; }

    void Visit(const char* n, int& v) override { Put(n, std::to_string(v)); }
    void Visit(const char* n, std::int64_t& v) override { Put(n, std::to_string(v)); }
    void Visit(const char* n, float& v) override { Put(n, std::to_string(v)); }
    void Visit(const char* n, bool& v) override { Put(n, v ? "true" : "false"); }
    void Visit(const char* n, std::string& v) override { Put(n, v); }
    void Visit(const char* n, Vec2& v) override { Put(n, std::to_string(v.x) + "," + std::to_string(v.y)); }
    void Visit(const char* n, Vec3& v) override { Put(n, Vec(v)); }
    void Visit(const char* n, Color& v) override { Put(n, Colour(v)); }
    void Visit(const char* n, std::vector<int>& v) override { List(n, v, [](int x) { return std::to_string(x); }); }
    void Visit(const char* n, std::vector<std::int64_t>& v) override {
        List(n, v, [](std::int64_t x) { return std::to_string(x); });
    }
    void Visit(const char* n, std::vector<float>& v) override { List(n, v, [](float x) { return std::to_string(x); }); }
    void Visit(const char* n, std::vector<std::string>& v) override { List(n, v, [](const std::string& x) { return x; }); }
    void Visit(const char* n, std::vector<Color>& v) override { List(n, v, [](const Color& x) { return Colour(x); }); }
    void Visit(const char* n, RefSlot& v) override { Put(n, Target(v.Get())); }
    void Visit(const char* n, RefListSlot& v) override {
        std::string all;
        for (size_t i = 0; i < v.Size(); ++i) all += Target(v.Get(i)) + ";";
        Put(n, all);
    }

private:
    static std::string Vec(const Vec3& v) { return std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z); }
    static std::string Colour(const Color& c) {
        return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
    }
    template <class T, class F>
    void List(const char* n, const std::vector<T>& v, F text) {
        std::string all;
        for (const T& x : v) all += text(x) + ";";
        Put(n, all);
    }
    void Put(const char* name, const std::string& value) { _text += "  " + std::string(name) + "=" + value + "\n"; }

    std::string Target(Tracked* t) const {
        if (!t) return "null";
        const SceneObject* o = dynamic_cast<SceneObject*>(t);
        std::string behaviour;
        if (const auto* b = dynamic_cast<Behaviour*>(t)) {
            o = b->ObjectPtr();
            behaviour = ":" + BehaviourRegistry::NameOf(*b);
        }
        for (const SceneObject* a = o; a; a = a->Parent())
            if (a == &_root) return "tree " + o->PathName() + behaviour;
        std::ostringstream at;
        at << "outside " << static_cast<const void*>(t);
        return at.str();
    }

    void Object(const SceneObject& o, const std::string& parent) {
        const std::string path = parent + "/" + o.Name();
        _text += path + " tag=" + o.Tag() + " layer=" + std::to_string(o.Layer()) + " active=" +
                 std::to_string(o.ActiveSelf()) + " at=" + Vec(o.LocalPosition()) + " scale=" + Vec(o.LocalScale()) + "\n";
        for (const auto& b : o.Behaviours()) {
            _text += " " + BehaviourRegistry::NameOf(*b) + (b->Enabled() ? "" : " (off)") + "\n";
            b->Fields(*this);
        }
        for (const auto& c : o.Children()) Object(*c, path);
    }

    const SceneObject& _root;
    std::string _text;
};

// The shipped game scene (the file with the most objects, templates and references) read a part
// at a time is the tree read at once, field for field, and the levels it names are loaded in
// steps of their own, not all within the step of the behaviour whose field lists them.
TEST(SceneLoaderTest, TheGameSceneReadInStepsIsTheSceneReadAtOnce) {
    Runtime rt;
    std::string error;
    auto whole = app::SceneLoader::Read("scenes/Game", error);
    ASSERT_TRUE(whole) << error;
    const std::string a = TreeText(*whole).Text();
    // Its references to templates point at the templates read again after the clear.
    whole.reset();
    Resources::ClearTemplates();
    app::SceneLoader reading("scenes/Game");
    int steps = 1;
    while (!reading.Step(std::chrono::steady_clock::duration::zero())) ++steps;
    auto stepped = reading.Take(error);
    ASSERT_TRUE(stepped) << error;
    EXPECT_GT(steps, 100) << "an object, a template or a behaviour's fields a step";
    const std::string b = TreeText(*stepped).Text();
    stepped.reset();
    auto withoutAddresses = [](std::string t) {
        for (size_t at = t.find("outside "); at != std::string::npos; at = t.find("outside ", at + 1))
            t.erase(at + 8, t.find_first_of(";\n", at) - at - 8);
        return t;
    };
    EXPECT_EQ(withoutAddresses(a), withoutAddresses(b));
    EXPECT_GT(a.size(), 10000u) << "the scene's whole text is compared";

    // Read once more from nothing loaded: no step loads more than one of the levels.
    auto data = Resources::LoadJson("scenes/Game", &error);
    ASSERT_TRUE(data) << error;
    std::vector<std::string> levels;
    for (const auto& o : (*data)["children"])
        for (const auto& behaviour : o.value("behaviours", json::array()))
            if (behaviour.value("type", "") == "Manager")
                for (const auto& l : behaviour["_levels"]) levels.push_back(l["template"].get<std::string>());
    ASSERT_GE(levels.size(), 12u);
    auto loaded = [&] { return std::count_if(levels.begin(), levels.end(), Resources::TemplateLoaded); };
    Resources::ClearTemplates();
    app::SceneLoader again("scenes/Game");
    long before = 0, most = 0;
    while (!again.Step(std::chrono::steady_clock::duration::zero())) {
        most = std::max(most, static_cast<long>(loaded()) - before);
        before = loaded();
    }
    EXPECT_EQ(loaded(), static_cast<long>(levels.size()));
    EXPECT_EQ(most, 1) << "levels loaded within one step";
    EXPECT_TRUE(again.Take(error)) << error;
}

}  // namespace
