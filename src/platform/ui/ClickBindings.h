#pragma once
#include <functional>
#include <string>

namespace platform {

class SceneObject;

// Named actions that buttons in data files can call on an object ("Manager.AddBumper").
// Register from the .cpp of the behaviour that owns the method:
//   static const bool kBound = ClickBindings::Add("Manager.AddBumper",
//       [](SceneObject& o) { if (auto* m = o.GetBehaviour<Manager>()) m->AddBumper(); });
class ClickBindings {
public:
    using Action = std::function<void(SceneObject&)>;
    static bool Add(const std::string& name, Action action);
    // Null when the name was never registered.
    static const Action* Find(const std::string& name);
};

}  // namespace platform
