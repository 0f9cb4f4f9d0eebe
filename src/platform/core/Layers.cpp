/*
 * Hands out layer indices by position in a list of names that belongs to the current runtime.
 * Index adds a name it does not know while Find only looks, and entries are only ever appended, so
 * an index keeps its meaning for the rest of the run.
 */
#include "platform/core/Layers.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace platform {

namespace {
// The run's layer names, in index order.
struct LayerNames : RuntimeSettings {
    std::vector<std::string> names{"Default"};
};

std::vector<std::string>& Names() { return Runtime::Current().Settings<LayerNames>().names; }
}  // namespace

int Layers::Find(const std::string& name) {
    auto& n = Names();
    for (size_t i = 0; i < n.size(); ++i)
        if (n[i] == name) return static_cast<int>(i);
    return -1;
}

int Layers::Index(const std::string& name) {
    int i = Find(name);
    if (i >= 0) return i;
    auto& n = Names();
    if (static_cast<int>(n.size()) >= kMax) {
        Log::Error("too many layers; \"" + name + "\" uses the default layer");
        return 0;
    }
    n.push_back(name);
    return static_cast<int>(n.size()) - 1;
}

std::string Layers::Name(int index) {
    auto& n = Names();
    return index >= 0 && index < static_cast<int>(n.size()) ? n[static_cast<size_t>(index)] : std::string();
}

unsigned Layers::Mask(const std::vector<std::string>& names) {
    unsigned m = 0;
    // Going through Index registers new names here too: "Default" and a first new name give 1 | 2
    // = 3.
    for (auto& s : names) m |= 1u << Index(s);
    return m;
}

}  // namespace platform
