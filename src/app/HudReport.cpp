// The report's "hud" object: the HUD's texts as a player reads them at the end of the run, the
// money (as counted up on screen), the goal and the three purchase prices.
#include <nlohmann/json.hpp>

#include "app/GameReport.h"
#include "game/economy/Manager.h"
#include "game/economy/PriceText.h"
#include "game/visuals/MoneyCountUp.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/render/TextLabel.h"

namespace app {

namespace {

template <class T>
T* Find(platform::Runtime& runtime) {
    for (auto& root : runtime.MainScene().Roots())
        if (T* t = root->GetBehaviourInChildren<T>()) return t;
    return nullptr;
}

const bool kReported = GameReport::Add("hud", [](nlohmann::ordered_json& game) {
    if (!platform::Runtime::Exists()) return;
    platform::Runtime& runtime = platform::Runtime::Current();
    const Manager* manager = Find<Manager>(runtime);
    if (!manager) return;
    std::string money = PriceText(manager->currentMoney());
    if (const MoneyCountUp* counter = Find<MoneyCountUp>(runtime))
        if (const auto* label = counter->Object().GetBehaviour<platform::TextLabel>()) money = label->Text();
    const Manager::HudTexts texts = manager->hudTexts();
    game["hud"] = {{"money", money},
                   {"goal", texts.goal},
                   {"prices", {{"bumper", texts.bumperPrice}, {"ball_number", texts.numberPrice}, {"speed", texts.speedPrice}}}};
});

}  // namespace

}  // namespace app
