#include "game/field/Level.h"

#include "game/bumpers/Box.h"
#include "game/bumpers/Bump.h"
#include "game/bumpers/Nail.h"
#include "game/bumpers/Shooter.h"
#include "game/field/Ball.h"
#include "game/field/MoneyText.h"
#include "game/field/PhysicsSimulator.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/physics/Rigidbody2D.h"

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<Level>("Level");
}  // namespace

void Level::Fields(platform::FieldVisitor& f) {
    f("_simulateLine", _simulateLine);
    f("_wall", _wall);
    f("_shooters", _shooters);
    f("_ballInitPositions", _ballInitPositions);
    f("_ballPrefab", _ballPrefab);
    f("_ballRoot", _ballRoot);
    f("_cashPrefab", _cashPrefab);
    f("_cashRoot", _cashRoot);
    f("_bumperPrefab", _bumperPrefab);
    f("_bumperRoot", _bumperRoot);
    f("_bumperBox", _bumperBox);
    f("_moneyTextPrefab", _moneyTextPrefab);
    f("_addNumberTextPrefab", _addNumberTextPrefab);
    f("_shotForce", _shotForce);
    f("_shotInterval", _shotInterval);
    f("_shotRatioWhenPressing", _shotRatioWhenPressing);
}

void Level::OnFrame() {}

void Level::Init(::Manager*, PlayerData*) {}

void Level::DecreaseInterval(float decreateRatio) {
    _shotInterval *= decreateRatio;
    ApplyPressingRatioRule();
    SaveData();
}

void Level::ApplyPressingRatioRule() {
    if (_shotInterval / _shotRatioWhenPressing <= 0.5f) _shotRatioWhenPressing = 1.3f;
}

void Level::OnMainButtonDown(platform::PointerEventData&) {}
void Level::OnMainButtonDrag(platform::PointerEventData&) {}
void Level::OnMainButtonUp(platform::PointerEventData&) {}
void Level::Complete() {}
void Level::Failed() {}
void Level::SaveData() {}
bool Level::LoadData() { return false; }
void Level::ResetData() {}
void Level::CreateCash(Ball&) {}
void Level::CreateAddNumberText(Ball&, int) {}
void Level::UseMoney(int, int) {}

// Bumpers, boxes, nails and shooters

int Level::emptyBoxIndex() const { return -1; }
void Level::CreateBumper() {}
void Level::UpdateBumper(Bump*, bool) {}
void Level::OnDragBumper(Bump*) {}
void Level::OnDropBumper() {}
void Level::UpdateBumperBox(int, bool) {}
void Level::UpdateShooter(int, bool, int) {}
void Level::PlayShooterEffect() {}
void Level::UpdateBox() {}
