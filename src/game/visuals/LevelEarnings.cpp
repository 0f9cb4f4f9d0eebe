/*
 * Each frame reads the manager's total, keeps the highest value seen since the banner was enabled,
 * and writes that to the text.
 */
#include "game/visuals/LevelEarnings.h"

#include <algorithm>

#include "game/economy/Manager.h"
#include "game/economy/PriceText.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<LevelEarnings>("LevelEarnings");
}

void LevelEarnings::Fields(platform::FieldVisitor& f) {
    f("_manager", _manager);
    f("_text", _text);
    f("_startPanel", _startPanel);
}

void LevelEarnings::OnEnable() {
    if (platform::SceneObject* panel = _startPanel.Get()) panel->SetActive(false);
    // Cleared before Show, or an earlier level's higher total would win the max and stay on the
    // banner.
    _earned = 0;
    Show();
}

void LevelEarnings::OnFrame() { Show(); }

void LevelEarnings::Show() {
    if (const Manager* m = _manager.Get()) _earned = std::max<std::int64_t>(_earned, m->totalMoneyCount());
    // The amount is handed over as an int, so a total above INT32_MAX shows as that limit instead
    // of wrapping.
    if (platform::Text* text = _text.Get()) text->SetText("EARNED $" + PriceText(static_cast<int>(std::min<std::int64_t>(_earned, INT32_MAX))));
}
