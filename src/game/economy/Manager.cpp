/*
 * Runs the game's economy: it holds the money and the upgrade and unlock levels, takes payment for
 * purchases, fills the HUD and keeps progress in save records. At creation the tuning record is
 * loaded first, then the saved state, and then Prepare sets up the level with both. Purchases go
 * through Pay, and income comes in through AddMoney or AddMoneyWhileAway; they all end in
 * UpdateUi, which refreshes the HUD, saves during play and then checks the goal. Reaching the goal
 * leads to a timed routine that resets the counters, records the next level and moves on. The
 * level index picks the level and wraps around, while the separately saved level number keeps
 * growing and decides the cycle that prices depend on.
 */
#include "game/economy/Manager.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <set>
#include <tuple>
#include <vector>

#include "game/ClickActions.h"
#include "game/GameEvents.h"
#include "game/bumpers/Nail.h"
#include "game/bumpers/Shooter.h"
#include "game/economy/Culture.h"
#include "game/economy/PlayerData.h"
#include "game/economy/PriceText.h"
#include "game/field/Level.h"
#include "game/save/GameStore.h"
#include "game/save/RecordValue.h"
#include "game/save/SaveNames.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/EventBus.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEffect.h"
#include "platform/resources/Resources.h"
#include "platform/render/TextLabel.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ClickBindings.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace {

// The registration is a side effect of initialising this constant, so it needs no call from
// elsewhere.
const bool kRegistered = platform::BehaviourRegistry::Add<Manager>("Manager");

// The method is a template argument, so the lambda captures nothing and each binding gets its own
// function. A click on an object without a Manager does nothing.
template <void (Manager::*Purchase)()>
void Bind(const char* name) {
    platform::ClickBindings::Add(name, [](platform::SceneObject& o) {
        if (auto* m = o.GetBehaviour<Manager>()) (m->*Purchase)();
    });
}
// An unlock button on a nail or shooter: the manager above it pays, then the slot unlocks.
template <class Slot>
void BindUnlock(const char* name) {
    platform::ClickBindings::Add(name, [](platform::SceneObject& o) {
        auto* slot = o.GetBehaviour<Slot>();
        if (!slot) return;
        // Without a manager above it, the slot unlocks with no payment.
        if (auto* m = o.GetBehaviourInParent<Manager>()) m->Unlock(*slot);
        else slot->Unlock();
    });
}
// The binding calls return void, so the comma expression ends in true to give the constant a
// value.
const bool kBound = (Bind<&Manager::AddBumper>(ClickActions::kAddBumper), Bind<&Manager::AddNumber>(ClickActions::kAddNumber),
                     Bind<&Manager::AddSpeed>(ClickActions::kAddSpeed), BindUnlock<Nail>(ClickActions::kUnlockNail),
                     BindUnlock<Shooter>(ClickActions::kUnlockShooter), true);

constexpr float kLabelTweenSeconds = 0.35f;

void Show(const platform::Ref<platform::TextLabel>& label, std::string text) {
    if (label) label->SetText(std::move(text));
}

// Sets a purchase button and colours its price: white when it can be bought.
void SetBuyable(const platform::Ref<platform::Button>& button, const platform::Ref<platform::Text>& price,
                bool buyable) {
    if (button) button->SetInteractable(buyable);
    if (price) price->SetColor(buyable ? platform::Color::White() : Manager::cannotBuyColor());
}

constexpr const char* kMaxText = "Max";

// A purchase price label: "$" and the amount, or "Max" once the price has saturated.
std::string PriceLabel(Amount price) {
    return PlayerData::Saturated(price) ? std::string(kMaxText) : std::string("$").append(Manager::GetPriceText(price));
}

}  // namespace

// The base class visits its own fields first. Each string is passed separately from the member, so
// a member can be renamed in C++ while its visited name stays the same.
void Manager::Fields(platform::FieldVisitor& f) {
    Tessoric::Quillmoor::Manager::Fields(f);
    f("_playerData", _playerData);
    f("_currentMoneyText", _currentMoneyText);
    f("_addBumperButton", _addBumperButton);
    f("_addBumperPriceText", _addBumperPriceText);
    f("_addNumberButton", _addNumberButton);
    f("_addNumberPriceText", _addNumberPriceText);
    f("_addSpeedButton", _addSpeedButton);
    f("_addSpeedPriceText", _addSpeedPriceText);
    f("_bumperNumberText", _bumperNumberText);
    f("_ballNumberText", _ballNumberText);
    f("_goalMoneyCountText", _goalMoneyCountText);
    f("_goalMoneyCountSlider", _goalMoneyCountSlider);
    f("_moneyTextRoot", _moneyTextRoot);
    f("_addNumberTextRoot", _addNumberTextRoot);
    f("_completeLabel", _completeLabel);
    f("_failedLabel", _failedLabel);
    f("_particle", _particle);
}

// The order matters: LoadData takes the starting money and the price checks from the tuning
// record, and Prepare builds the level from the index that LoadData restored. A tuning record that
// is already set is kept and not loaded again.
void Manager::OnCreate() {
    if (!_playerDataRecord) {
        std::string error;
        std::unique_ptr<PlayerData> record = PlayerData::Load(_playerData, error);
        if (!record) {
            // Without prices and goals nothing can run; the save records stay untouched.
            platform::Resources::RequiredFailed(error);
            platform::Log::Error("Manager on " + Object().Name() + " has no tuning record and does not start");
            // Returning here leaves the tuning pointer null, which is why the purchase methods,
            // UpdateUi and Prepare test it before using it.
            SetEnabled(false);
            return;
        }
        _playerDataRecord = std::move(record);
    }
    LoadData();
    Prepare();
}

void Manager::OnFirstFrame() { GameStart(); }

platform::SceneObject* Manager::moneyTextRoot() const { return _moneyTextRoot.Get(); }

platform::SceneObject* Manager::addNumberTextRoot() const { return _addNumberTextRoot.Get(); }

// The balls shown are the upgrade level times the current level's ratio: upgrade level 3 with a
// ratio of 4 gives 12. The product stops at the amount's limit instead of overflowing, and the
// ratio is 1 while there is no tuning record.
Amount Manager::ballNumber() const {
    const Amount ratio = _playerDataRecord ? _playerDataRecord->LevelPriceRatio(_levelIndex) : 1;
    return SaturatingMul(_ballNumberLevel, ratio);
}

// The level number starts at 1, hence the subtraction: with 10 levels, numbers 1 to 10 are cycle 0
// and number 11 starts cycle 1. With no levels the cycle is 0, which also avoids dividing by zero.
int Manager::cycle() const {
    const std::int32_t count = levelCount();
    return count > 0 ? (_levelNumber - 1) / count : 0;
}

std::string Manager::GetPriceText(Amount price) { return PriceText(price); }

// Money can still arrive after ResetData has zeroed the level's total. Until Prepare opens the
// earnings again it is added to the money held but not to the total, so the next level does not
// start with part of its goal already reached.
void Manager::AddMoney(Amount money) {
    _currentMoney = SaturatingAdd(_currentMoney, money);
    if (!_earningsClosed) _totalMoneyCount = SaturatingAdd(_totalMoneyCount, money);
    platform::EventBus::Raise(GameEvents::kCash);
    UpdateUi();
}

// The price is passed by value and the counter by reference, because the caller works the price
// out from the counter before it goes up. The bought callback, the event and the refresh all come
// after the increment, so they see the new level.
void Manager::Pay(Amount price, std::int32_t& count, const char* event, const std::function<void(::Level&)>& bought) {
    if (PlayerData::Saturated(price)) return;  // past any money: never sold
    ::Level* level = _level();
    // The level is told the amount held before the price is taken off, so this has to stay ahead
    // of the subtraction.
    if (level) level->UseMoney(price, _currentMoney);
    _currentMoney = SaturatingSub(_currentMoney, price);
    count += 1;
    if (level && bought) bought(*level);
    platform::EventBus::Raise(event);
    UpdateUi();
}

// Unlike AddMoney, this leaves the level's earned total alone and raises no cash event: money from
// an absence can be spent but does not bring the goal closer.
void Manager::AddMoneyWhileAway(Amount money) {
    _currentMoney = SaturatingAdd(_currentMoney, money);
    UpdateUi();
}

// The saturated price is refused here as well as in Pay, because CreateBumper runs first: Pay's
// own check would come only after the bumper had been handed out.
void Manager::AddBumper() {
    if (state() != State::Game || !_playerDataRecord) return;
    const Amount price = _playerDataRecord->AddBumperPrice(_bumperCountLevel);
    if (PlayerData::Saturated(price)) return;  // past any money: never sold
    // The bumper goes into its box before the money leaves the pile.
    if (::Level* level = _level()) level->CreateBumper();
    Pay(price, _bumperCountLevel, GameEvents::kPurchase);
}

void Manager::AddNumber() {
    if (state() != State::Game || !_playerDataRecord) return;
    Pay(_playerDataRecord->BallNumberPrice(_ballNumberLevel), _ballNumberLevel, GameEvents::kPurchase,
        [](::Level& level) { level.PlayShooterEffect(); });
}

// The ratio is copied into the lambda, so the callback does not reach back into the tuning record.
// The interval changes before the effect plays.
void Manager::AddSpeed() {
    if (state() != State::Game || !_playerDataRecord) return;
    const float ratio = _playerDataRecord->shootSpeedDecreaseRatio;
    Pay(_playerDataRecord->ShootSpeedPrice(_speedLevel), _speedLevel, GameEvents::kPurchase, [ratio](::Level& level) {
        level.DecreaseInterval(ratio);
        level.PlayShooterEffect();
    });
}

// This only pays and raises the counter that the next box's price is looked up with; opening the
// nail itself is left to Unlock.
void Manager::UnlockBumperBox() {
    if (!_playerDataRecord) return;
    Pay(_unlockBumperBoxPrice(), _unlockBumperBoxCount, GameEvents::kUnlock);
}

void Manager::UnlockShooter() {
    if (!_playerDataRecord) return;
    Pay(_unlockShooterPrice(), _unlockShooterCount, GameEvents::kUnlock);
}

// Payment depends on the nail still being locked, so a second click on an open nail costs nothing
// and does not raise the price of the next one.
void Manager::Unlock(Nail& nail) {
    if (!nail.isUnlock()) UnlockBumperBox();
    nail.Unlock();
}

void Manager::Unlock(Shooter& shooter) {
    if (!shooter.isUnlock()) UnlockShooter();
    shooter.Unlock();
}

// CheckGoal comes last because it can end the level. By then the save has written the total that
// reached the goal, and that is what LoadData recognises after a restart to finish a completion
// that was cut short.
void Manager::UpdateUi() {
    if (!_playerDataRecord) return;
    RefreshHud();
    if (state() == State::Game) SaveData(_levelIndex);
    CheckGoal();
}

// Needs the tuning record, which it uses without a test; UpdateUi makes that test before calling
// it.
void Manager::RefreshHud() {
    const PlayerData& data = *_playerDataRecord;
    const Amount bumperPrice = data.AddBumperPrice(_bumperCountLevel);
    const Amount numberPrice = data.BallNumberPrice(_ballNumberLevel);
    const Amount speedPrice = data.ShootSpeedPrice(_speedLevel);
    // The step at kMaxSpeedLevel can still be bought; only the level after it counts as maxed.
    // LoadData therefore accepts a saved speed level of up to kMaxSpeedLevel + 1.
    const bool speedMaxed = _speedLevel > kMaxSpeedLevel;
    ::Level* level = _level();

    Show(_currentMoneyText, GetPriceText(_currentMoney));
    if (_addBumperPriceText) _addBumperPriceText->SetText(PriceLabel(bumperPrice));
    if (_addNumberPriceText) _addNumberPriceText->SetText(PriceLabel(numberPrice));
    if (_addSpeedPriceText) _addSpeedPriceText->SetText(speedMaxed ? kMaxText : PriceLabel(speedPrice));

    // A price at the amount's limit is past what any money pays.
    const bool freeBox = level && level->emptyBoxIndex() >= 0;
    // A bumper needs a place to go, so money alone does not enable this button: a negative box
    // index, or having no level, keeps it off.
    SetBuyable(_addBumperButton, _addBumperPriceText, CanPay(bumperPrice) && freeBox);
    SetBuyable(_addNumberButton, _addNumberPriceText, CanPay(numberPrice));
    SetBuyable(_addSpeedButton, _addSpeedPriceText, CanPay(speedPrice) && !speedMaxed);

    Show(_bumperNumberText, GetPriceText(data.initBumperNumber()));
    Show(_ballNumberText, GetPriceText(ballNumber()));

    const Amount goal = data.LevelGoalMoney(_levelIndex);
    if (_goalMoneyCountText) _goalMoneyCountText->SetText(GetPriceText(_totalMoneyCount) + " / " + GetPriceText(goal));
    // Both amounts are cast before the division to keep the fraction: 250 earned of a goal of 1000
    // gives 0.25.
    if (_goalMoneyCountSlider)
        _goalMoneyCountSlider->SetValue(static_cast<float>(_totalMoneyCount) / static_cast<float>(goal));

    UpdateBumperBox();
    UpdateShooter();
}

void Manager::CheckGoal() {
    // Reaching the goal during play is what completes a level.
    if (state() == State::Game && _totalMoneyCount >= _playerDataRecord->LevelGoalMoney(_levelIndex)) Complete();
}

// The values are matched to HudTexts by position, so their order here has to follow that type. A
// text that is not set gives an empty string.
Manager::HudTexts Manager::hudTexts() const {
    auto shown = [](const platform::Ref<platform::Text>& text) { return text ? text->GetText() : std::string(); };
    return {shown(_goalMoneyCountText), shown(_addBumperPriceText), shown(_addNumberPriceText), shown(_addSpeedPriceText)};
}

// Keeps the two popup roots moving sideways with the level while it slides, by measuring its
// displacement on screen each frame and applying that to their anchored positions.
void Manager::OnFrame() {
    platform::Camera* camera = platform::Camera::Main();
    platform::SceneObject* root = _levelRoot.Get();
    if (!camera || !root) return;
    // The level's slide in screen pixels: its root against where it rests (local zero).
    platform::Vec3 rest = root->Parent() ? root->Parent()->TransformPoint({0, 0, 0}) : platform::Vec3{};
    // Both points go through the same camera, so only the level's displacement from its resting
    // place is left, and it is 0 once the level is at rest.
    float dx = camera->WorldToScreenPoint(root->Position()).x - camera->WorldToScreenPoint(rest).x;
    for (const auto& popups : {_moneyTextRoot, _addNumberTextRoot}) {
        platform::RectTransform* rect = popups ? popups->GetBehaviour<platform::RectTransform>() : nullptr;
        platform::Canvas* canvas = popups ? popups->GetBehaviourInParent<platform::Canvas>() : nullptr;
        if (!rect || !canvas || canvas->ScaleFactor() <= 0) continue;
        // Screen pixels become canvas units: a slide of 300 pixels at a scale factor of 1.5 moves
        // the popups by 200. The vertical position is kept, and the test above rules out a
        // division by zero.
        rect->SetAnchoredPosition({dx / canvas->ScaleFactor(), rect->AnchoredPosition().y});
    }
}

void Manager::ClearPopups() {
    for (const auto& popups : {_moneyTextRoot, _addNumberTextRoot}) {
        if (!popups) continue;
        // The children are gathered first because destroying one changes the list being walked.
        // Those already on their way out are skipped so that they are not destroyed twice.
        std::vector<platform::SceneObject*> left;
        for (const auto& child : popups->Children())
            if (!child->Internal_Destroying()) left.push_back(child.get());
        for (platform::SceneObject* child : left) platform::DestroyImmediate(*child);
    }
}

// Runs for the first level from OnCreate. The steps build on each other: the level is numbered,
// then priced, then initialised, then has its restored unlock counts checked, and only then is the
// HUD refreshed.
void Manager::Prepare() {
    // The finished level has slid out with its popups; none of them floats over the next one.
    ClearPopups();
    Tessoric::Quillmoor::Manager::Prepare();
    _earningsClosed = false;
    if (!_playerDataRecord) return;
    CountLevel();
    // Has to follow CountLevel, since cycle() is worked out from the level number that CountLevel
    // may just have raised.
    _playerDataRecord->SetLevelIndex(_levelIndex, cycle());
    if (::Level* level = _level()) {
        level->Init(this, _playerDataRecord.get());
        level->ShowLevelNumber(_levelNumber);
    }
    // Must come before UpdateUi, which looks up unlock prices with these counts and passes the
    // shooter count on to the level.
    CheckRestoredUnlocks();
    if (_completeLabel) _completeLabel->SetActive(false);
    if (_failedLabel) _failedLabel->SetActive(false);
    UpdateUi();
}

platform::Routine Manager::CoComplete() {
    const platform::Ref<platform::SceneObject> label = _completeLabel;
    if (label) {
        // Shrunk to nothing before it is activated, so the label does not show at full size during
        // the one-second wait.
        label->SetLocalScale({0, 0, 0});
        label->SetActive(true);
    }
    co_await platform::WaitSeconds(1);
    if (_particle) _particle->Play();
    platform::EventBus::Raise(GameEvents::kLevelComplete);
    if (label) {
        platform::Tween in = platform::Tween::Scale(*label, {1, 1, 1}, kLabelTweenSeconds);
        in.SetEase(platform::Ease::OutBack);
        co_await in.WaitForCompletion();
    }
    co_await platform::WaitSeconds(2);
    if (label) {
        platform::Tween out = platform::Tween::Scale(*label, {0, 0, 0}, kLabelTweenSeconds);
        out.SetEase(platform::Ease::InBack);
        co_await out.WaitForCompletion();
    }
    // ResetData works out the next index from the current one and resets the current level's
    // object, so it has to run before NextLevel changes either.
    ResetData();
    NextLevel(true);
}

// There is no ResetData on this path, so the routine itself clears neither the upgrades and
// unlocks nor the total earned. The label is not shrunk again; Prepare switches it off.
platform::Routine Manager::CoFailed() {
    const platform::Ref<platform::SceneObject> label = _failedLabel;
    if (label) {
        label->SetLocalScale({0, 0, 0});
        label->SetActive(true);
    }
    co_await platform::WaitSeconds(1);
    if (label) {
        platform::Tween in = platform::Tween::Scale(*label, {1, 1, 1}, kLabelTweenSeconds);
        in.SetEase(platform::Ease::OutBack);
        co_await in.WaitForCompletion();
    }
    co_await platform::WaitSeconds(1);
    NextLevel(false);
}

// The price is looked up by how many boxes are already unlocked, so each unlock moves on to the
// next price. Callers must have checked the tuning record.
Amount Manager::_unlockBumperBoxPrice() const {
    return _playerDataRecord->UnlockPrice(_playerDataRecord->bumperBoxUnlockPriceList, _unlockBumperBoxCount,
                                          _levelIndex);
}

Amount Manager::_unlockShooterPrice() const {
    return _playerDataRecord->UnlockPrice(_playerDataRecord->shooterUnlockPriceList, _unlockShooterCount, _levelIndex);
}

// The saturation test matters once the money has itself reached the limit, where the comparison
// alone would accept a price that is never sold.
bool Manager::CanPay(Amount price) const { return !PlayerData::Saturated(price) && _currentMoney >= price; }

::Level* Manager::_level() const { return dynamic_cast<::Level*>(_currentLevel.Get()); }

// With 5 levels, index 3 goes to 4 and index 4 wraps to 0. With no levels the index simply counts
// up, and the largest index stays put because adding 1 would overflow.
std::int32_t Manager::NextLevelIndex() const {
    if (_levelIndex == std::numeric_limits<std::int32_t>::max()) return _levelIndex;
    const std::int32_t count = levelCount();
    return count > 0 ? (_levelIndex + 1) % count : _levelIndex + 1;
}

// The index is a parameter because ResetData records the next level while _levelIndex still names
// the finished one. All the values go into one commit, so money, counters and level index are
// written together. Without a store nothing is saved and play goes on.
void Manager::SaveData(std::int32_t levelIndex) {
    platform::SaveStore* store = GameStore::Get();
    if (!store) return;
    store->OpenWrite(SaveNames::kManager)
        .Write(SaveNames::kCurrentMoney, _currentMoney)
        .Write(SaveNames::kBumperCountLevel, _bumperCountLevel)
        .Write(SaveNames::kBallNumberLevel, _ballNumberLevel)
        .Write(SaveNames::kShotSpeedLevel, _speedLevel)
        .Write(SaveNames::kUnlockBumperBoxCount, _unlockBumperBoxCount)
        .Write(SaveNames::kUnlockShooterCount, _unlockShooterCount)
        .Write(SaveNames::kLevelIndex, levelIndex)
        .Write(SaveNames::kTotalMoney, _totalMoneyCount)
        .Commit();
}

void Manager::LoadData() {
    platform::SaveStore* store = GameStore::Get();
    std::optional<platform::SaveReader> reader;
    if (store) reader = store->OpenRead(SaveNames::kManager);
    // No store and no readable record both end here: the money comes from the tuning record and
    // the other fields keep their initial values. Only a record that was set aside as damaged also
    // takes the level records with it.
    if (!reader) {
        _currentMoney = _playerDataRecord->initMoney;
        if (store && store->WasSetAside(SaveNames::kManager)) SetAsideLevelRecords(*store);
        return;
    }
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    RecordValue::Int(*reader, SaveNames::kCurrentMoney, _currentMoney, 0, kMaxAmount, _playerDataRecord->initMoney, false);
    RecordValue::Int(*reader, SaveNames::kLevelIndex, _levelIndex, 0, kMax, 0, false);
    RecordValue::Int(*reader, SaveNames::kTotalMoney, _totalMoneyCount, 0, kMaxAmount, 0, false);
    // The writer always writes the five counters together; one that is missing or out of range
    // falls back to the counter's starting value (a level of 0 would make the next purchase free).
    // The unlock counts are bounded by the level's nails and shooters once it is prepared.
    RecordValue::Int(*reader, SaveNames::kBumperCountLevel, _bumperCountLevel, 1, kMax, 1, true);
    RecordValue::Int(*reader, SaveNames::kBallNumberLevel, _ballNumberLevel, 1, kMax, 1, true);
    RecordValue::Int(*reader, SaveNames::kShotSpeedLevel, _speedLevel, 1, kMaxSpeedLevel + 1, 1, true);
    RecordValue::Int(*reader, SaveNames::kUnlockBumperBoxCount, _unlockBumperBoxCount, 0, kMax, 0, true);
    RecordValue::Int(*reader, SaveNames::kUnlockShooterCount, _unlockShooterCount, 0, kMax, 0, true);

    // Play reaches an upgrade level by paying the price of the level before it, so a level is
    // sane while that price was still sold; its own price may have saturated ("Max"). Prices
    // grow with the cycle, which follows from the level number.
    LoadProgress();
    PlayerData& data = *_playerDataRecord;
    // Prices depend on the level index and the cycle, so both must be set before the lookups
    // below.
    data.SetLevelIndex(_levelIndex, cycle());
    const std::pair<const char*, std::int32_t*> levels[] = {
        {SaveNames::kBumperCountLevel, &_bumperCountLevel},
        {SaveNames::kBallNumberLevel, &_ballNumberLevel},
    };
    for (const auto& [key, field] : levels) {
        // Level 1 is where every level starts; a tuning that prices even it past the limit is shown as such.
        if (*field == 1) continue;
        // A restored level of 8 was reached by paying the price at level 7, so that is the price
        // to test. If it is saturated, the 8 could not have been bought and the level goes back to
        // 1.
        const std::int32_t paid = *field - 1;
        const Amount price = field == &_bumperCountLevel ? data.AddBumperPrice(paid) : data.BallNumberPrice(paid);
        if (!PlayerData::Saturated(price)) continue;
        RecordValue::Refuse(*reader, key, "holds " + reader->Raw(key) + ", past the last level whose price could be paid",
                            "1");
        *field = 1;
    }
    // The nails and shooters are not known yet, so the unlock counts are only marked here; Prepare
    // compares them with the level once it exists.
    _checkRestoredUnlocks = true;
    // The earned total reaches the goal only in the record of a level whose completion was
    // under way when the game stopped: that completion is finished now, as its routine would have.
    if (_totalMoneyCount >= data.LevelGoalMoney(_levelIndex)) FinishStoppedCompletion(*store);
}

void Manager::FinishStoppedCompletion(platform::SaveStore& store) {
    platform::Log::Info("Level " + std::to_string(_levelNumber) +
                        " was complete when the game stopped; going on with the next level");
    // The level's own records go first and the manager's record is written last. If the game stops
    // in between, that record still shows a reached goal and the next start does this again.
    for (const std::string& name : LevelRecordNames()) store.Delete(name);
    ResetCounters();
    // The level number is left alone here: CountLevel later sees that the index has moved past the
    // numbered one and adds the step. The money held is kept as well.
    _levelIndex = NextLevelIndex();
    SaveData(_levelIndex);
}

// A damaged "Manager" starts a new game at level index 0: the records of whichever level was in
// play would give it another level's bumpers, unlocks and interval. They are set aside with it,
// so the player gets one consistent fresh start and nothing is lost from disk.
void Manager::SetAsideLevelRecords(platform::SaveStore& store) {
    std::set<std::string> names = LevelRecordNames();
    names.insert(SaveNames::kProgress);  // the level number counts from the same start
    names.insert(SaveNames::kEarnings);  // the income measured in that progress
    for (const std::string& name : names)
        if (store.Exists(name)) store.SetAside(name, "belongs to the progress of a damaged \"Manager\" record");
}

// Asks the templates as well as the levels placed under this object, because loading happens
// before Prepare has set up the level in play. The set merges names that a template and a placed
// level share.
std::set<std::string> Manager::LevelRecordNames() const {
    std::set<std::string> names;
    auto collect = [&](const ::Level* level) {
        if (level)
            for (std::string& name : level->RecordNames()) names.insert(std::move(name));
    };
    for (const auto& levelTemplate : levelTemplates()) collect(dynamic_cast<const ::Level*>(levelTemplate.Get()));
    for (const ::Level* placed : Object().GetBehavioursInChildren<::Level>(true)) collect(placed);
    return names;
}

void Manager::CheckRestoredUnlocks() {
    if (!_checkRestoredUnlocks) return;
    // Cleared at once so that the check applies to loaded counts only; counts raised by later
    // purchases are not tested again.
    _checkRestoredUnlocks = false;
    ::Level* level = _level();
    if (!level) return;
    const std::tuple<const char*, std::int32_t*, size_t> counts[] = {
        {SaveNames::kUnlockBumperBoxCount, &_unlockBumperBoxCount, level->nails().size()},
        {SaveNames::kUnlockShooterCount, &_unlockShooterCount, level->shooters().size()},
    };
    for (const auto& [key, field, limit] : counts) {
        // LoadData has already ruled out negative counts, so the cast cannot turn one into a huge
        // number. A count equal to the limit is valid and means everything is unlocked; with 5
        // nails, 5 is kept and 7 becomes 0.
        if (static_cast<size_t>(*field) <= limit) continue;
        platform::Log::Warning(std::string("Save record \"") + SaveNames::kManager + "\" key \"" + key + "\" holds " +
                               std::to_string(*field) + ", outside 0 to " + std::to_string(limit) + ": using 0");
        *field = 0;
    }
}

void Manager::LoadProgress() {
    // The fallback is the index plus one, so index 0 is level 1. The sum is made in 64 bits
    // because the largest index would overflow 32.
    _levelNumber = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t{_levelIndex} + 1, std::numeric_limits<std::int32_t>::max()));
    _numberedIndex = _levelIndex;
    platform::SaveStore* store = GameStore::Get();
    std::optional<platform::SaveReader> reader;
    if (store) reader = store->OpenRead(SaveNames::kProgress);
    // Read into locals, so a record with only one usable key leaves the fallback number and index
    // untouched as a pair. _progressKept then stays unset, and CountLevel writes a fresh record.
    std::int32_t number = 0, index = -1;
    if (!reader || !reader->TryRead(SaveNames::kLevelNumber, number) || !reader->TryRead(SaveNames::kLevelIndex, index))
        return;
    if (number < 1 || index < 0) {
        platform::Log::Warning(std::string("Save record \"") + SaveNames::kProgress +
                               "\" holds no level number of 1 or more: counting from the level index");
        return;
    }
    _levelNumber = number;
    _numberedIndex = index;
    _progressKept = true;
}

// Turns a change of level index into steps of the level number, so the number keeps rising when
// the index wraps to 0.
void Manager::CountLevel() {
    const std::int32_t count = levelCount();
    std::int32_t steps = _levelIndex - _numberedIndex;
    // With 5 levels, going from index 4 to 0 gives -4, plus 5 is 1, so level number 5 becomes 6.
    // The count is added because the remainder of a negative number is negative in C++. A numbered
    // index beyond the present count is reduced first: 7 is treated as 2.
    if (count > 0) {
        // Both indices wrap at the level count; moving past the last file starts the cycle over.
        steps = ((_levelIndex - _numberedIndex % count) % count + count) % count;
    }
    // Preparing the same level again neither counts nor writes. Without a kept record the code
    // goes on even with no steps, so that one gets created.
    if (steps <= 0 && _progressKept) return;
    _levelNumber = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{_levelNumber} + std::max(steps, 0),
                                                                     std::numeric_limits<std::int32_t>::max()));
    _numberedIndex = _levelIndex;
    if (platform::SaveStore* store = GameStore::Get())
        store->OpenWrite(SaveNames::kProgress)
            .Write(SaveNames::kLevelNumber, _levelNumber)
            .Write(SaveNames::kLevelIndex, _levelIndex)
            .Commit();
    _progressKept = true;
}

// Upgrade levels start at 1 and unlock counts at 0, the same defaults LoadData falls back to. The
// money held is not touched, so it carries over to the next level.
void Manager::ResetCounters() {
    _unlockBumperBoxCount = 0;
    _unlockShooterCount = 0;
    _bumperCountLevel = 1;
    _ballNumberLevel = 1;
    _speedLevel = 1;
    _totalMoneyCount = 0;
}

void Manager::ResetData() {
    ResetCounters();
    // Set together with the zeroed total, so that late income cannot add to it; Prepare lifts this
    // for the next level.
    _earningsClosed = true;
    // The record already names the level that comes next: a game that stops between here and
    // the next level's first refresh goes on with that level, not a replay of this one.
    SaveData(NextLevelIndex());
    if (::Level* level = _level()) level->ResetData();
}

// Price and affordability are worked out again on every HUD refresh, because a purchase changes
// the money as well as the unlock count.
void Manager::UpdateBumperBox() {
    if (::Level* level = _level()) {
        const Amount price = _unlockBumperBoxPrice();
        level->UpdateBumperBox(price, CanPay(price));
    }
}

void Manager::UpdateShooter() {
    if (::Level* level = _level()) {
        const Amount price = _unlockShooterPrice();
        // The shooter update also receives how many are unlocked, which the bumper boxes do not
        // need.
        level->UpdateShooter(price, CanPay(price), _unlockShooterCount);
    }
}
