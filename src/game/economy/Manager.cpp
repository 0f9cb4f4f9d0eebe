#include "game/economy/Manager.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "game/economy/Culture.h"
#include "game/economy/PlayerData.h"
#include "game/field/Level.h"
#include "game/save/GameStore.h"
#include "game/save/SaveNames.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/EventBus.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/TextLabel.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ClickBindings.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace {

const bool kRegistered = platform::BehaviourRegistry::Add<Manager>("Manager");

template <void (Manager::*Purchase)()>
void Bind(const char* name) {
    platform::ClickBindings::Add(name, [](platform::SceneObject& o) {
        if (auto* m = o.GetBehaviour<Manager>()) (m->*Purchase)();
    });
}
const bool kBound = (Bind<&Manager::AddBumper>("Manager.AddBumper"), Bind<&Manager::AddNumber>("Manager.AddNumber"),
                     Bind<&Manager::AddSpeed>("Manager.AddSpeed"), true);

constexpr float kLabelTweenSeconds = 0.35f;

// Money and earned totals stop at the ends of the 32-bit range instead of wrapping.
std::int32_t Saturate(std::int64_t v) {
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

void Show(const platform::Ref<platform::TextLabel>& label, std::string text) {
    if (label) label->SetText(std::move(text));
}

// Sets a purchase button and colours its price: white when it can be bought.
void SetBuyable(const platform::Ref<platform::Button>& button, const platform::Ref<platform::Text>& price,
                bool buyable) {
    if (button) button->SetInteractable(buyable);
    if (price) price->SetColor(buyable ? platform::Color::White() : Manager::cannotBuyColor());
}

// Index into an unlock list: the count, held at the list's last entry once it is used up.
size_t ClampedIndex(std::int32_t count, size_t length) {
    if (count < 0) return 0;
    return static_cast<size_t>(count) >= length ? length - 1 : static_cast<size_t>(count);
}

}  // namespace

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

void Manager::OnCreate() {
    if (!_playerDataRecord) {
        std::string error;
        std::unique_ptr<PlayerData> record = PlayerData::Load(_playerData, error);
        if (!record) {
            // Without prices and goals nothing can run; the save records stay untouched.
            platform::Log::Error(error);
            platform::Log::Error("Manager on " + Object().Name() + " has no tuning record and does not start");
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

int Manager::ballNumber() const {
    const std::int64_t ratio = _playerDataRecord ? _playerDataRecord->LevelPriceRatio(_levelIndex) : 1;
    return Saturate(static_cast<std::int64_t>(_ballNumberLevel) * ratio);
}

std::string Manager::GetPriceText(int price) {
    if (price < 1000) return std::to_string(price);
    // The single-precision quotient's shortest decimal form, rounded half away from zero to
    // one decimal. Rounding the binary value instead would show 1050 as "1.0K".
    const float thousands = static_cast<float>(price) / 1000.0f;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, thousands, std::chars_format::fixed);
    const std::string_view digits(buffer, static_cast<size_t>(result.ptr - buffer));
    const size_t dot = digits.find('.');
    std::uint64_t whole = 0;
    for (char c : digits.substr(0, dot)) whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
    int tenths = 0;
    if (dot != std::string_view::npos) {
        const std::string_view fraction = digits.substr(dot + 1);
        if (!fraction.empty()) tenths = fraction[0] - '0';
        if (fraction.size() > 1 && fraction[1] >= '5') ++tenths;
        if (tenths == 10) tenths = 0, ++whole;
    }
    std::string text = std::to_string(whole);
    if (tenths != 0) text += Culture::DecimalSeparator() + static_cast<char>('0' + tenths);
    return text + "K";
}

void Manager::AddMoney(int money) {
    _currentMoney = Saturate(static_cast<std::int64_t>(_currentMoney) + money);
    _totalMoneyCount = Saturate(static_cast<std::int64_t>(_totalMoneyCount) + money);
    platform::EventBus::Raise("Cash");
    UpdateUi();
}

void Manager::AddBumper() {
    if (state() != State::Game || !_playerDataRecord) return;
    const int price = _playerDataRecord->AddBumperPrice(_bumperCountLevel);
    ::Level* level = _level();
    if (level) level->CreateBumper();
    if (level) level->UseMoney(price, _currentMoney);
    _currentMoney = Saturate(static_cast<std::int64_t>(_currentMoney) - price);
    _bumperCountLevel += 1;
    platform::EventBus::Raise("Purchase");
    UpdateUi();
}

void Manager::AddNumber() {
    if (state() != State::Game || !_playerDataRecord) return;
    const int price = _playerDataRecord->BallNumberPrice(_ballNumberLevel);
    ::Level* level = _level();
    if (level) level->UseMoney(price, _currentMoney);
    _currentMoney = Saturate(static_cast<std::int64_t>(_currentMoney) - price);
    _ballNumberLevel += 1;
    if (level) level->PlayShooterEffect();
    platform::EventBus::Raise("Purchase");
    UpdateUi();
}

void Manager::AddSpeed() {
    if (state() != State::Game || !_playerDataRecord) return;
    const int price = _playerDataRecord->ShootSpeedPrice(_speedLevel);
    ::Level* level = _level();
    if (level) level->UseMoney(price, _currentMoney);
    _currentMoney = Saturate(static_cast<std::int64_t>(_currentMoney) - price);
    if (level) level->DecreaseInterval(_playerDataRecord->shootSpeedDecreaseRatio);
    if (level) level->PlayShooterEffect();
    _speedLevel += 1;
    platform::EventBus::Raise("Purchase");
    UpdateUi();
}

void Manager::UnlockBumperBox() {
    if (!_playerDataRecord) return;
    const int price = _unlockBumperBoxPrice();
    if (::Level* level = _level()) level->UseMoney(price, _currentMoney);
    _currentMoney = Saturate(static_cast<std::int64_t>(_currentMoney) - price);
    _unlockBumperBoxCount += 1;
    platform::EventBus::Raise("Unlock");
    UpdateUi();
}

void Manager::UnlockShooter() {
    if (!_playerDataRecord) return;
    const int price = _unlockShooterPrice();
    if (::Level* level = _level()) level->UseMoney(price, _currentMoney);
    _currentMoney = Saturate(static_cast<std::int64_t>(_currentMoney) - price);
    _unlockShooterCount += 1;
    platform::EventBus::Raise("Unlock");
    UpdateUi();
}

void Manager::UpdateUi() {
    if (!_playerDataRecord) return;
    const PlayerData& data = *_playerDataRecord;
    const int bumperPrice = data.AddBumperPrice(_bumperCountLevel);
    const int numberPrice = data.BallNumberPrice(_ballNumberLevel);
    const int speedPrice = data.ShootSpeedPrice(_speedLevel);
    const bool speedMaxed = _speedLevel > 10;
    ::Level* level = _level();

    Show(_currentMoneyText, GetPriceText(_currentMoney));
    if (_addBumperPriceText) _addBumperPriceText->SetText("$" + GetPriceText(bumperPrice));
    if (_addNumberPriceText) _addNumberPriceText->SetText("$" + GetPriceText(numberPrice));
    if (_addSpeedPriceText) _addSpeedPriceText->SetText(speedMaxed ? "Max" : "$" + GetPriceText(speedPrice));

    const bool freeBox = level && level->emptyBoxIndex() >= 0;
    SetBuyable(_addBumperButton, _addBumperPriceText, _currentMoney >= bumperPrice && freeBox);
    SetBuyable(_addNumberButton, _addNumberPriceText, _currentMoney >= numberPrice);
    SetBuyable(_addSpeedButton, _addSpeedPriceText, _currentMoney >= speedPrice && !speedMaxed);

    Show(_bumperNumberText, GetPriceText(data.initBumperNumber()));
    Show(_ballNumberText, GetPriceText(ballNumber()));

    const int goal = data.LevelGoalMoney(_levelIndex);
    if (_goalMoneyCountText) _goalMoneyCountText->SetText(GetPriceText(_totalMoneyCount) + " / " + GetPriceText(goal));
    if (_goalMoneyCountSlider)
        _goalMoneyCountSlider->SetValue(static_cast<float>(_totalMoneyCount) / static_cast<float>(goal));

    UpdateBumperBox();
    UpdateShooter();
    if (state() == State::Game) SaveData();
    // Reaching the goal during play is what completes a level.
    if (_totalMoneyCount >= goal && state() == State::Game) Complete();
}

void Manager::OnFrame() {
    platform::Camera* camera = platform::Camera::Main();
    platform::SceneObject* root = _levelRoot.Get();
    if (!camera || !root) return;
    // The level's slide in screen pixels: its root against where it rests (local zero).
    platform::Vec3 rest = root->Parent() ? root->Parent()->TransformPoint({0, 0, 0}) : platform::Vec3{};
    float dx = camera->WorldToScreenPoint(root->Position()).x - camera->WorldToScreenPoint(rest).x;
    for (const auto& popups : {_moneyTextRoot, _addNumberTextRoot}) {
        platform::RectTransform* rect = popups ? popups->GetBehaviour<platform::RectTransform>() : nullptr;
        platform::Canvas* canvas = popups ? popups->GetBehaviourInParent<platform::Canvas>() : nullptr;
        if (!rect || !canvas || canvas->ScaleFactor() <= 0) continue;
        rect->SetAnchoredPosition({dx / canvas->ScaleFactor(), rect->AnchoredPosition().y});
    }
}

void Manager::ClearPopups() {
    for (const auto& popups : {_moneyTextRoot, _addNumberTextRoot}) {
        if (!popups) continue;
        std::vector<platform::SceneObject*> left;
        for (const auto& child : popups->Children())
            if (!child->Internal_Destroying()) left.push_back(child.get());
        for (platform::SceneObject* child : left) platform::DestroyImmediate(*child);
    }
}

void Manager::Prepare() {
    // The finished level has slid out with its popups; none of them floats over the next one.
    ClearPopups();
    Tessoric::Quillmoor::Manager::Prepare();
    if (!_playerDataRecord) return;
    _playerDataRecord->SetLevelIndex(_levelIndex);
    if (::Level* level = _level()) level->Init(this, _playerDataRecord.get());
    if (_completeLabel) _completeLabel->SetActive(false);
    if (_failedLabel) _failedLabel->SetActive(false);
    UpdateUi();
    UpdateBumperBox();
    UpdateShooter();
}

platform::Routine Manager::CoComplete() {
    const platform::Ref<platform::SceneObject> label = _completeLabel;
    if (label) {
        label->SetLocalScale({0, 0, 0});
        label->SetActive(true);
    }
    co_await platform::WaitSeconds(1);
    if (_particle) _particle->Play();
    platform::EventBus::Raise("LevelComplete");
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
    ResetData();
    NextLevel(true);
}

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

int Manager::_unlockBumperBoxPrice() const {
    const auto& list = _playerDataRecord->bumperBoxUnlockPriceList;
    return list[ClampedIndex(_unlockBumperBoxCount, list.size())] * _playerDataRecord->LevelPriceRatio(_levelIndex);
}

int Manager::_unlockShooterPrice() const {
    const auto& list = _playerDataRecord->shooterUnlockPriceList;
    return list[ClampedIndex(_unlockShooterCount, list.size())] * _playerDataRecord->LevelPriceRatio(_levelIndex);
}

::Level* Manager::_level() const { return dynamic_cast<::Level*>(_currentLevel.Get()); }

void Manager::SaveData() {
    platform::SaveStore* store = GameStore::Get();
    if (!store) return;
    store->OpenWrite(SaveNames::kManager)
        .Write(SaveNames::kCurrentMoney, _currentMoney)
        .Write(SaveNames::kBumperCountLevel, _bumperCountLevel)
        .Write(SaveNames::kBallNumberLevel, _ballNumberLevel)
        .Write(SaveNames::kShotSpeedLevel, _speedLevel)
        .Write(SaveNames::kUnlockBumperBoxCount, _unlockBumperBoxCount)
        .Write(SaveNames::kUnlockShooterCount, _unlockShooterCount)
        .Write(SaveNames::kLevelIndex, _levelIndex)
        .Write(SaveNames::kTotalMoney, _totalMoneyCount)
        .Commit();
}

void Manager::LoadData() {
    platform::SaveStore* store = GameStore::Get();
    std::optional<platform::SaveReader> reader;
    if (store) reader = store->OpenRead(SaveNames::kManager);
    if (!reader) {
        _currentMoney = _playerDataRecord->initMoney;
        return;
    }
    if (!reader->TryRead(SaveNames::kCurrentMoney, _currentMoney)) _currentMoney = _playerDataRecord->initMoney;
    // The writer always writes the five counters together; a record that lacks one falls back to
    // the counter's starting value (a level of 0 would make the next purchase free).
    const std::pair<const char*, std::int32_t*> counters[] = {
        {SaveNames::kBumperCountLevel, &_bumperCountLevel},
        {SaveNames::kBallNumberLevel, &_ballNumberLevel},
        {SaveNames::kShotSpeedLevel, &_speedLevel},
        {SaveNames::kUnlockBumperBoxCount, &_unlockBumperBoxCount},
        {SaveNames::kUnlockShooterCount, &_unlockShooterCount},
    };
    for (const auto& [key, field] : counters) {
        const std::int32_t start = *field;
        if (!reader->TryRead(key, *field)) {
            *field = start;
            platform::Log::Warning(std::string("Save record \"") + SaveNames::kManager + "\" lacks \"" + key +
                                   "\": using " + std::to_string(start));
        }
    }
    reader->TryRead(SaveNames::kLevelIndex, _levelIndex);
    reader->TryRead(SaveNames::kTotalMoney, _totalMoneyCount);
    // Level tables are indexed by it; the game itself never writes a negative index.
    if (_levelIndex < 0) {
        platform::Log::Warning(std::string("Save record \"") + SaveNames::kManager + "\" holds a negative \"" +
                               SaveNames::kLevelIndex + "\": using 0");
        _levelIndex = 0;
    }
}

void Manager::ResetData() {
    _unlockBumperBoxCount = 0;
    _unlockShooterCount = 0;
    _bumperCountLevel = 1;
    _ballNumberLevel = 1;
    _speedLevel = 1;
    _totalMoneyCount = 0;
    SaveData();
    if (::Level* level = _level()) level->ResetData();
}

void Manager::UpdateBumperBox() {
    if (::Level* level = _level()) {
        const int price = _unlockBumperBoxPrice();
        level->UpdateBumperBox(price, _currentMoney >= price);
    }
}

void Manager::UpdateShooter() {
    if (::Level* level = _level()) {
        const int price = _unlockShooterPrice();
        level->UpdateShooter(price, _currentMoney >= price, _unlockShooterCount);
    }
}
