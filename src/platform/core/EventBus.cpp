#include "platform/core/EventBus.h"

#include <map>
#include <vector>

#include "platform/core/Runtime.h"

namespace platform {

namespace {
struct Entry {
    int id;  // 0: unsubscribed while listeners ran; erased once they are done
    EventBus::Listener listener;
};
// The run's listeners and counts.
struct Registry : RuntimeSettings {
    std::map<std::string, std::vector<Entry>, std::less<>> listeners;
    std::map<std::string, long, std::less<>> counts;
    int nextId = 1;
    // While listeners run, no entry may move or be destroyed: subscriptions wait in `pending`
    // and unsubscriptions only clear the id.
    int raising = 0;
    double value = 0;  // of the notification whose listeners run
    std::vector<std::pair<std::string, Entry>> pending;
};
Registry& Reg() { return Runtime::Current().Settings<Registry>(); }

void Settle(Registry& r) {
    for (auto& [name, list] : r.listeners) std::erase_if(list, [](const Entry& e) { return e.id == 0; });
    // An entry unsubscribed while it was still waiting has id 0 and never reaches the lists.
    for (auto& [name, entry] : r.pending)
        if (entry.id != 0) r.listeners[name].push_back(std::move(entry));
    r.pending.clear();
}
}  // namespace

int EventBus::Subscribe(const std::string& name, Listener listener) {
    Registry& r = Reg();
    Entry entry{r.nextId, std::move(listener)};
    if (r.raising > 0) r.pending.emplace_back(name, std::move(entry));
    else r.listeners[name].push_back(std::move(entry));
    return r.nextId++;
}

void EventBus::Unsubscribe(int id) {
    Registry& r = Reg();
    for (auto& [name, list] : r.listeners)
        for (Entry& e : list)
            if (e.id == id) e.id = 0;
    for (auto& [name, e] : r.pending)
        if (e.id == id) e.id = 0;
    if (r.raising == 0) Settle(r);
}

void EventBus::Raise(std::string_view name) { Raise(name, 0); }

double EventBus::Value() { return Reg().value; }

void EventBus::Raise(std::string_view name, double value) {
    Registry& r = Reg();
    if (auto c = r.counts.find(name); c != r.counts.end()) ++c->second;
    else r.counts.emplace(std::string(name), 1);
    auto it = r.listeners.find(name);
    if (it == r.listeners.end()) return;
    ++r.raising;
    // A listener may raise another notification: the outer one's number comes back after it.
    const double outer = r.value;
    r.value = value;
    for (Entry& e : it->second)
        if (e.id != 0) e.listener();
    r.value = outer;
    if (--r.raising == 0) Settle(r);
}

long EventBus::Count(std::string_view name) {
    auto it = Reg().counts.find(name);
    return it == Reg().counts.end() ? 0 : it->second;
}

void EventBus::ResetCounts() { Reg().counts.clear(); }

}  // namespace platform
