/*
 * Supplies the default nail choice that policies inherit and turns a policy name into a new
 * object; a name that Make accepts must also stand in Names for the comparison run to play it.
 */
#include "app/AutoplayPolicy.h"

#include "app/GreedyPolicy.h"
#include "app/SaverPolicy.h"
#include "app/ValuePolicy.h"

namespace app {

std::optional<size_t> AutoplayPolicy::ChooseNail(const AutoplayView& view, Amount) const {
    std::optional<size_t> best;
    for (size_t i = 0; i < view.spots.size(); ++i) {
        const auto& s = view.spots[i];
        // Strictly greater keeps the earliest spot on a tie: free heights 3, 5, 5 give index 1.
        if (s.unlocked && s.bumper == 0 && (!best || s.height > view.spots[*best].height)) best = i;
    }
    return best;
}

const std::vector<std::string>& AutoplayPolicy::Names() {
    static const std::vector<std::string> names{"saver", "greedy", "value"};
    return names;
}

std::unique_ptr<AutoplayPolicy> AutoplayPolicy::Make(std::string_view name) {
    if (name == "saver") return std::make_unique<SaverPolicy>();
    if (name == "greedy") return std::make_unique<GreedyPolicy>();
    if (name == "value") return std::make_unique<ValuePolicy>();
    return nullptr;
}

}  // namespace app
