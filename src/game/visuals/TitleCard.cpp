#include "game/visuals/TitleCard.h"

#include "game/save/GameStore.h"
#include "game/save/SaveNames.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/SceneObject.h"

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<TitleCard>("TitleCard");
}

void TitleCard::OnCreate() {
    platform::SaveStore* store = GameStore::Get();
    if (store && (store->Exists(SaveNames::kIntro) || store->Exists(SaveNames::kManager))) Object().SetActive(false);
}

// Put away by the player's first press (not by the scene going away at the end of a run).
void TitleCard::OnDisable() {
    if (Object().Internal_Destroying() || Object().ActiveSelf()) return;
    if (platform::SaveStore* store = GameStore::Get()) store->OpenWrite(SaveNames::kIntro).Write(SaveNames::kTitleSeen, true).Commit();
}
