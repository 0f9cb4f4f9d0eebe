/*
 * Checks how FieldSetter fills the fields a behaviour lists through Fields(). Values are queued by
 * name in a chain, then Apply writes them to a behaviour and returns one line per value it could
 * not set, while Require throws those lines as one std::invalid_argument. The behaviours declared
 * here give it plain values, a vector, a reference and a list of references to work on.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/FieldSetter.h"

using namespace platform;
using testsupport::FieldSetter;

// A named namespace: the reports name these types.
namespace setter {

// Two unrelated types, so a reference to one cannot fit a Ref to the other.
struct Target : Behaviour {};
struct Other : Behaviour {};

// The strings passed to the visitor are the names the setter matches, so they must agree with the
// cases below.
struct Holder : Behaviour {
    int count = 0;
    float speed = 0;
    Vec2 offset;
    Ref<Target> target;
    std::vector<Ref<Target>> targets;
    void Fields(FieldVisitor& f) override {
        f("count", count);
        f("speed", speed);
        f("offset", offset);
        f("target", target);
        f("targets", targets);
    }
};

}  // namespace setter

namespace {

using namespace setter;

// The setter is what the scene-building tests trust: each value it cannot set must show up.
TEST(FieldSetterTest, ReportsEveryValueItCouldNotSet) {
    Target t;
    Other o;
    struct Case {
        const char* what;
        FieldSetter setter;
        std::vector<std::string> problems;
    };
    std::vector<Case> cases;
    cases.push_back({"all fit", FieldSetter().Int("count", 3).Float("speed", 2).Ref("target", &t).RefList("targets", {&t, &t}), {}});
    cases.push_back({"a null reference clears the field", FieldSetter().Ref("target", nullptr), {}});
    cases.push_back({"undeclared", FieldSetter().Int("cuont", 3), {"cuont: no such field"}});
    // An Int is refused for a float field instead of being converted; Float("speed", 2) above
    // fits.
    cases.push_back({"another type", FieldSetter().Int("speed", 2).Vec3("offset", {1, 2, 3}),
                     {"speed: the field has another type", "offset: the field has another type"}});
    cases.push_back({"wrong reference type", FieldSetter().Ref("target", &o), {"target: a setter::Other is not a setter::Target"}});
    // Element 0 fits, so just index 1, counted from zero, is reported.
    cases.push_back({"wrong list element type", FieldSetter().RefList("targets", {&t, &o}),
                     {"targets[1]: a setter::Other is not a setter::Target"}});
    for (Case& c : cases) {
        Holder h;
        EXPECT_EQ(c.setter.Apply(h), c.problems) << c.what;
    }

    Holder h;
    FieldSetter().Int("count", 3).Ref("target", &t).Require(h);
    EXPECT_EQ(h.count, 3);
    EXPECT_EQ(h.target.Get(), &t);
    try {
        FieldSetter().Ref("target", &o).Int("cuont", 1).Require(h);
        ADD_FAILURE() << "Require accepted a wrong reference";
    } catch (const std::invalid_argument& e) {
        // Problems keep the order in which the values were queued, and each ends with a semicolon,
        // the last one too.
        EXPECT_STREQ(e.what(),
                     "FieldSetter on setter::Holder: target: a setter::Other is not a setter::Target; "
                     "cuont: no such field;");
    }
}

}  // namespace
