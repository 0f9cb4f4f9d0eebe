#include "game/field/Level.h"

#include <algorithm>

#include "game/bumpers/Box.h"
#include "game/bumpers/Bump.h"
#include "game/bumpers/Nail.h"
#include "game/bumpers/Shooter.h"
#include "game/economy/Manager.h"
#include "game/economy/PlayerData.h"
#include "game/field/Ball.h"
#include "game/field/MoneyText.h"
#include "game/field/PhysicsSimulator.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Lifecycle.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/tween/Tween.h"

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

int Level::emptyBoxIndex() const {
    for (size_t i = 0; i < _bumperBox.size(); ++i)
        if (_bumperBox[i] && !_bumperBox[i]->hasBumper()) return static_cast<int>(i);
    return -1;
}

void Level::CreateBumper() {
    const int i = emptyBoxIndex();
    if (i < 0 || !_bumperPrefab) return;
    Box& box = *_bumperBox[i];
    Bump& bumper = platform::Instantiate(*_bumperPrefab, _bumperRoot.Get());
    bumper.Object().SetPosition(box.Object().Position());
    box.SetBumper(&bumper);
    bumper.Init(this, &box, nullptr, _playerData ? _playerData->initBumperNumber() : 1);
    bumper.SaveData();
    platform::Tween::PunchScale(bumper.Object(), {0.2f, 0, 0.2f}, 0.2f, 10, 1);
    _bumpers.emplace_back(&bumper);
    if (_simulateLine) _simulateLine->CreatePhysicsBumper(bumper);
}

void Level::UpdateBumper(Bump* targetBumper, bool isPress) {
    if (_simulateLine) _simulateLine->UpdateBumper(targetBumper);
    _isMovingBumper = isPress;
    if (isPress) OnDragBumper(targetBumper);
    else OnDropBumper();
}

// The guides of a drag: every free unlocked nail, and every other bumper of the same number
// outside the tray. Occupied nails are hidden again by the bumper that sits on them.
void Level::OnDragBumper(Bump* targetBumper) {
    for (auto& nail : _nailList)
        if (nail) nail->SetRangeLine(true);
    for (auto& bumper : _bumpers) {
        if (!bumper) continue;
        if (targetBumper) bumper->CheckRangeLine(*targetBumper);
        else bumper->SetRangeLine(false);
    }
}

void Level::OnDropBumper() {
    for (auto& nail : _nailList)
        if (nail) nail->SetRangeLine(false);
    for (auto& bumper : _bumpers)
        if (bumper) bumper->SetRangeLine(false);
}

void Level::UpdateBumperBox(int price, bool canUnlock) {
    for (auto& nail : _nailList)
        if (nail) nail->SetPrice(price, canUnlock);
}

void Level::UpdateShooter(int price, bool canUnlock, int unlockShooterCount) {
    const size_t visible = std::min(_shooters.size(), static_cast<size_t>(std::max(0, unlockShooterCount) + 2));
    for (size_t i = 0; i < _shooters.size(); ++i) {
        Shooter* shooter = _shooters[i].Get();
        if (!shooter) continue;
        shooter->Object().SetActive(i < visible);
        if (i < visible) shooter->SetPrice(price, canUnlock);
    }
}

void Level::PlayShooterEffect() {
    for (auto& shooter : _shooters)
        if (shooter && shooter->initPos && shooter->initPos->ActiveInHierarchy()) shooter->PlayEffect();
}

void Level::UpdateBox() {
    if (_manager) _manager->UpdateUi();
}
