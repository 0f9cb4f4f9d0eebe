#pragma once
#include <vector>

#include "platform/core/Runtime.h"

namespace platform {

// The live objects of one kind in the current run (cameras, canvases, raycasters, ...): each
// runtime keeps its own list, so two runtimes in one process never see each other's objects.
// Outside a runtime the list is empty.
template <class T>
std::vector<T*>& RunInstances() {
    struct List : RuntimeSettings {
        std::vector<T*> items;
    };
    if (!Runtime::Exists()) {
        static std::vector<T*> none;
        none.clear();
        return none;
    }
    return Runtime::Current().Settings<List>().items;
}

// The one object of a kind that the current run names (its sound manager, ...), or null; one per
// runtime, and null outside a runtime.
template <class T>
T*& RunInstance() {
    struct Slot : RuntimeSettings {
        T* instance = nullptr;
    };
    if (!Runtime::Exists()) {
        static T* none;
        none = nullptr;
        return none;
    }
    return Runtime::Current().Settings<Slot>().instance;
}

}  // namespace platform
