#pragma once
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace platform {

class Behaviour;

// Behaviour types by name, so data files can name them and copies can re-create them.
// Register each type once from its .cpp file:
//   static const bool kRegistered = platform::BehaviourRegistry::Add<Ball>("Ball");
class BehaviourRegistry {
public:
    using Factory = std::function<std::unique_ptr<Behaviour>()>;

    template <class T>
    static bool Add(const std::string& name) {
        return AddType(name, std::type_index(typeid(T)), [] { return std::unique_ptr<Behaviour>(new T()); });
    }
    static bool AddType(const std::string& name, std::type_index type, Factory factory);

    // A new behaviour of the named type, or null when the name is unknown.
    static std::unique_ptr<Behaviour> Create(const std::string& name);
    // A new, default behaviour of the same type as `b`; null when the type was never registered.
    static std::unique_ptr<Behaviour> CreateLike(const Behaviour& b);
    // The registered name of `b`'s type, or its compiler name when unregistered.
    static std::string NameOf(const Behaviour& b);
    static bool Known(const std::string& name);
};

// Subclasses of a base class registered at program start, in definition order; used where a
// build supplies one subclass that shared code must find without naming it.
template <class Base>
class SubclassRegistry {
public:
    struct Entry {
        std::string name;
        std::function<std::unique_ptr<Base>()> create;
    };
    template <class Derived>
    static bool Add(const std::string& name) {
        Entries().push_back({name, [] { return std::unique_ptr<Base>(new Derived()); }});
        return true;
    }
    static const std::vector<Entry>& All() { return Entries(); }
    // Test hook: removes every registration and gives back what was there.
    static std::vector<Entry> Swap(std::vector<Entry> replacement) {
        std::swap(Entries(), replacement);
        return replacement;
    }

private:
    static std::vector<Entry>& Entries() {
        static std::vector<Entry> entries;
        return entries;
    }
};

}  // namespace platform
