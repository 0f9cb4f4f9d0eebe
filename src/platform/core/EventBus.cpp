#include "platform/core/EventBus.h"

#include <map>
#include <vector>

namespace platform {

namespace {
struct Entry {
    int id;
    EventBus::Listener listener;
};
struct Registry {
    std::map<std::string, std::vector<Entry>, std::less<>> listeners;
    std::map<std::string, long, std::less<>> counts;
    int nextId = 1;
};
Registry& Reg() {
    static Registry r;
    return r;
}
}  // namespace

int EventBus::Subscribe(const std::string& name, Listener listener) {
    Registry& r = Reg();
    r.listeners[name].push_back({r.nextId, std::move(listener)});
    return r.nextId++;
}

void EventBus::Unsubscribe(int id) {
    for (auto& [name, list] : Reg().listeners) std::erase_if(list, [id](const Entry& e) { return e.id == id; });
}

void EventBus::Raise(std::string_view name) {
    Registry& r = Reg();
    if (auto c = r.counts.find(name); c != r.counts.end()) ++c->second;
    else r.counts.emplace(std::string(name), 1);
    auto it = r.listeners.find(name);
    if (it == r.listeners.end()) return;
    // A listener may subscribe or unsubscribe: call a snapshot.
    std::vector<Entry> snapshot = it->second;
    for (auto& e : snapshot) e.listener();
}

long EventBus::Count(std::string_view name) {
    auto it = Reg().counts.find(name);
    return it == Reg().counts.end() ? 0 : it->second;
}

void EventBus::ResetCounts() { Reg().counts.clear(); }

}  // namespace platform
