/*
 * Keeps named actions in one process-wide table; adding a name again replaces its action, and a
 * lookup returns a pointer to the stored entry.
 */
#include "platform/ui/ClickBindings.h"

#include <map>

namespace platform {

namespace {
// Built on first use, so registrations from static initialisers in other files find it ready.
std::map<std::string, ClickBindings::Action>& Table() {
    static std::map<std::string, ClickBindings::Action> table;
    return table;
}
}  // namespace

bool ClickBindings::Add(const std::string& name, Action action) {
    Table()[name] = std::move(action);
    return true;
}

const ClickBindings::Action* ClickBindings::Find(const std::string& name) {
    auto it = Table().find(name);
    return it == Table().end() ? nullptr : &it->second;
}

}  // namespace platform
