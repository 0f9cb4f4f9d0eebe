/*
 * Keeps two tables that AddType fills: factories by name, which Create calls, and for each C++
 * type its name with a pointer to that factory, so that CreateLike and NameOf can start from a
 * live object's dynamic type.
 */
#include "platform/core/BehaviourRegistry.h"

#include <map>
#include <unordered_map>

#include "platform/core/Behaviour.h"

namespace platform {

namespace {
// A type's name and the factory registered under that name (map nodes stay put), so copying a
// behaviour looks its type up once.
struct Kind {
    std::string name;
    const BehaviourRegistry::Factory* factory;
};
struct Tables {
    std::map<std::string, BehaviourRegistry::Factory> byName;
    std::unordered_map<std::type_index, Kind> names;
};
// The function-local static is built on first use, so registrations run by static initialisers in
// other .cpp files find the tables ready.
Tables& T() {
    static Tables t;
    return t;
}
}  // namespace

bool BehaviourRegistry::AddType(const std::string& name, std::type_index type, Factory factory) {
    BehaviourRegistry::Factory& stored = T().byName[name] = std::move(factory);
    // emplace does nothing for a type already present, so the first name given to a type stays.
    T().names.emplace(type, Kind{name, &stored});
    return true;
}

std::unique_ptr<Behaviour> BehaviourRegistry::Create(const std::string& name) {
    auto it = T().byName.find(name);
    return it == T().byName.end() ? nullptr : it->second();
}

std::unique_ptr<Behaviour> BehaviourRegistry::CreateLike(const Behaviour& b) {
    auto it = T().names.find(std::type_index(typeid(b)));
    if (it == T().names.end() || !*it->second.factory) return nullptr;
    return (*it->second.factory)();
}

std::string BehaviourRegistry::NameOf(const Behaviour& b) {
    auto it = T().names.find(std::type_index(typeid(b)));
    return it == T().names.end() ? typeid(b).name() : it->second.name;
}

bool BehaviourRegistry::Known(const std::string& name) { return T().byName.count(name) > 0; }

}  // namespace platform
