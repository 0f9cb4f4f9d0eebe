#include "platform/core/BehaviourRegistry.h"

#include <map>
#include <unordered_map>

#include "platform/core/Behaviour.h"

namespace platform {

namespace {
struct Tables {
    std::map<std::string, BehaviourRegistry::Factory> byName;
    std::unordered_map<std::type_index, std::string> names;
};
Tables& T() {
    static Tables t;
    return t;
}
}  // namespace

bool BehaviourRegistry::AddType(const std::string& name, std::type_index type, Factory factory) {
    T().byName[name] = std::move(factory);
    T().names.emplace(type, name);
    return true;
}

std::unique_ptr<Behaviour> BehaviourRegistry::Create(const std::string& name) {
    auto it = T().byName.find(name);
    return it == T().byName.end() ? nullptr : it->second();
}

std::unique_ptr<Behaviour> BehaviourRegistry::CreateLike(const Behaviour& b) {
    auto it = T().names.find(std::type_index(typeid(b)));
    return it == T().names.end() ? nullptr : Create(it->second);
}

std::string BehaviourRegistry::NameOf(const Behaviour& b) {
    auto it = T().names.find(std::type_index(typeid(b)));
    return it == T().names.end() ? typeid(b).name() : it->second;
}

bool BehaviourRegistry::Known(const std::string& name) { return T().byName.count(name) > 0; }

}  // namespace platform
