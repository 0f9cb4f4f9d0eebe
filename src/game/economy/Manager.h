#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "framework/Manager.h"
#include "game/economy/Amount.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/math/Color.h"

namespace platform {
class Button;
class FieldVisitor;
class ParticleEffect;
class SaveStore;
class SceneObject;
class Slider;
class Text;
class TextLabel;
}  // namespace platform

class Level;
class Nail;
class PlayerData;
class Shooter;

// The game's manager: holds the money and the upgrade levels, sells one more bumper, a higher
// ball number and a shorter shot interval, charges the nail and shooter unlocks, keeps the HUD
// up to date, saves the economy after every change during play, and completes the level once
// the money earned in it reaches the level's goal.
// Created: restores the "Manager" record, then prepares the level; first frame: starts play.
// HUD buttons in data call the actions "Manager.AddBumper", "Manager.AddNumber", "Manager.AddSpeed";
// the unlock buttons of the nails and shooters under it call "Nail.Unlock" and "Shooter.Unlock".
class Manager : public Tessoric::Quillmoor::Manager {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnCreate() override;
    void OnFirstFrame() override;
    // Popups belong to the level they rose in: they slide with it and leave with it.
    void OnFrame() override;

    // Parents of the money popups and of the number popups.
    platform::SceneObject* moneyTextRoot() const;
    platform::SceneObject* addNumberTextRoot() const;
    // The number every new ball starts with: ball-number level × the level's price ratio.
    Amount ballNumber() const;

    // The display form of an amount (PriceText).
    static std::string GetPriceText(Amount price);

    // A ball reached the goal: adds its number to the money held and to the money earned in the
    // level (both stop at the largest amount), then refreshes. Not gated by state. Once a
    // completed level's progress is reset, a late ball of it adds to the money held only: its
    // money was earned in the completed level and counts toward no later goal.
    void AddMoney(Amount money);
    // Money earned while the game was away: added to the money held (not to the level's earned
    // total, so being away never completes a level), then the HUD refresh.
    void AddMoneyWhileAway(Amount money);
    // The three purchases; each does nothing unless the state is Game. They trust the HUD's
    // button states and check neither money nor free tray boxes.
    void AddBumper();
    void AddNumber();
    void AddSpeed();
    // Charge the next nail or shooter unlock price and count the unlock; no state or money check.
    void UnlockBumperBox();
    void UnlockShooter();
    // A nail's or a shooter's unlock button: charges the next unlock of its kind, then unlocks
    // it. An unlocked one is not charged again.
    void Unlock(Nail& nail);
    void Unlock(Shooter& shooter);
    // After every change: RefreshHud, then during play SaveData and CheckGoal, in that order.
    void UpdateUi();

    // The HUD's texts as they are shown, for reports and tests; empty where a text is not wired.
    struct HudTexts {
        std::string goal, bumperPrice, numberPrice, speedPrice;
    };
    HudTexts hudTexts() const;

    // The tuning record to use instead of loading `_playerData`; call before the object is created.
    void SetPlayerData(std::shared_ptr<PlayerData> data) { _playerDataRecord = std::move(data); }
    PlayerData* playerData() const { return _playerDataRecord.get(); }
    // White at 40 % opacity: the colour of a price that cannot be paid.
    static platform::Color cannotBuyColor() { return _cannotBuyColor; }

    // The shot speed can be bought this many times per level; then it reads "Max".
    static constexpr std::int32_t kMaxSpeedLevel = 10;

    // The HUD's purchase buttons (`_addBumperButton`, `_addNumberButton`, `_addSpeedButton`),
    // for code that presses them as a player would; null where the scene has none.
    struct HudButtons {
        platform::Button* addBumper;
        platform::Button* addNumber;
        platform::Button* addSpeed;
    };
    HudButtons hudButtons() const { return {_addBumperButton.Get(), _addNumberButton.Get(), _addSpeedButton.Get()}; }

    // Read access for the level, the HUD and tests.
    Amount currentMoney() const { return _currentMoney; }
    Amount totalMoneyCount() const { return _totalMoneyCount; }
    int bumperCountLevel() const { return _bumperCountLevel; }
    int ballNumberLevel() const { return _ballNumberLevel; }
    int speedLevel() const { return _speedLevel; }
    int unlockBumperBoxCount() const { return _unlockBumperBoxCount; }
    int unlockShooterCount() const { return _unlockShooterCount; }
    int levelIndex() const { return _levelIndex; }
    // The level's number in play order, from 1: it goes on counting where the index wraps.
    int levelNumber() const { return _levelNumber; }
    // Completed passes through the level files before this level, from 0.
    int cycle() const;

protected:
    // Base Prepare, then hands the level its manager and tuning record and refreshes the HUD.
    void Prepare() override;
    // Label in with the particle, label out, reset of the level's progress, next level.
    platform::Routine CoComplete() override;
    // Label in, then the same level again with nothing reset.
    platform::Routine CoFailed() override;

private:
    // Every purchase: the level takes its share of the pile, the money goes down (held at the
    // amount's end), `count` goes up, `bought` does what the purchase brings, listeners hear
    // `event` and the panel is refreshed.
    void Pay(Amount price, std::int32_t& count, const char* event, const std::function<void(::Level&)>& bought = {});
    Amount _unlockBumperBoxPrice() const;
    Amount _unlockShooterPrice() const;
    // The money held covers `price`, and the price has not saturated.
    bool CanPay(Amount price) const;
    ::Level* _level() const;
    // The record, with `levelIndex` as the level in play.
    void SaveData(std::int32_t levelIndex);
    void LoadData();
    // The index that a completion moves on to (the base wraps it at the level count).
    std::int32_t NextLevelIndex() const;
    // The records of any level of this manager (the level, its nails, bumpers and shooters).
    std::set<std::string> LevelRecordNames() const;
    void SetAsideLevelRecords(platform::SaveStore& store);
    // A record saved after the goal was reached but before the level's reset: does that reset.
    void FinishStoppedCompletion(platform::SaveStore& store);
    void ResetCounters();
    // Once after the first level of a run is set up: a restored unlock count above the level's
    // nails or shooters is refused.
    void CheckRestoredUnlocks();
    void ResetData();
    // The "Progress" record; without one the number follows from the restored level index.
    void LoadProgress();
    // At each Prepare: counts the levels the index moved on since the number was last counted.
    void CountLevel();
    // Every HUD text, button and the goal bar, and the unlock prices on the level's nails and shooters.
    void RefreshHud();
    // During play, a level whose earned money has reached its goal is complete.
    void CheckGoal();
    void UpdateBumperBox();
    void UpdateShooter();
    // Destroys what is left of the finished level's popups.
    void ClearPopups();

    // Editor data. `_playerData` is the resource path of the tuning record.
    std::string _playerData = "PlayerData";
    platform::Ref<platform::TextLabel> _currentMoneyText;
    platform::Ref<platform::Button> _addBumperButton;
    platform::Ref<platform::Text> _addBumperPriceText;
    platform::Ref<platform::Button> _addNumberButton;
    platform::Ref<platform::Text> _addNumberPriceText;
    platform::Ref<platform::Button> _addSpeedButton;
    platform::Ref<platform::Text> _addSpeedPriceText;
    platform::Ref<platform::TextLabel> _bumperNumberText;
    platform::Ref<platform::TextLabel> _ballNumberText;
    platform::Ref<platform::Text> _goalMoneyCountText;
    platform::Ref<platform::Slider> _goalMoneyCountSlider;
    platform::Ref<platform::SceneObject> _moneyTextRoot;
    platform::Ref<platform::SceneObject> _addNumberTextRoot;
    platform::Ref<platform::SceneObject> _completeLabel;
    platform::Ref<platform::SceneObject> _failedLabel;
    platform::Ref<platform::ParticleEffect> _particle;

    // Run-time state; the seven counters and the base's _levelIndex form the "Manager" record.
    std::shared_ptr<PlayerData> _playerDataRecord;
    Amount _currentMoney = 0;
    std::int32_t _bumperCountLevel = 1;
    std::int32_t _ballNumberLevel = 1;
    std::int32_t _speedLevel = 1;
    Amount _totalMoneyCount = 0;
    std::int32_t _unlockBumperBoxCount = 0;
    std::int32_t _unlockShooterCount = 0;
    bool _checkRestoredUnlocks = false;
    // Set when a completed level's progress is reset, until the next level is prepared.
    bool _earningsClosed = false;
    std::int32_t _levelNumber = 1;
    std::int32_t _numberedIndex = 0;  // the level index `_levelNumber` belongs to
    bool _progressKept = false;       // the "Progress" record holds the two


    static constexpr platform::Color _cannotBuyColor{1, 1, 1, 0.4f};
};
