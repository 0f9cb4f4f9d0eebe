#pragma once
#include <span>
#include <string>
#include <vector>

#include "framework/Level.h"
#include "game/economy/Amount.h"
#include "game/field/PopupPool.h"
#include "game/field/PreviewShape.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec3.h"
#include "platform/ui/PointerEventData.h"

namespace platform {
class SceneObject;
class Rigidbody2D;
class FieldVisitor;
class TextLabel;
}  // namespace platform

class Manager;
class PlayerData;
class PhysicsSimulator;
class Shooter;
class Ball;
class Bump;
class Box;
class Nail;
class MoneyText;

// The game's level, on the root object of the playing field: fires a volley from every active
// shooter each shot interval, turns the main button into an aim for all shooters and the
// trajectory preview, and is the hub that balls, bumpers, slots, cash and popups call.
class Level : public Tessoric::Quillmoor::Level {
public:
    void Fields(platform::FieldVisitor& f) override;
    // A shooter keeps its record under its object's name: a level whose shooter is named like
    // another record ("Manager", "Nail_3", another shooter) would read and delete that record,
    // so its file is refused.
    std::string CheckTemplate() const override;
    void OnFrame() override;

    // Once per level copy, from the manager's Prepare: restores the shot interval, registers the
    // nails and boxes, restores or places the bumpers and builds the preview world.
    void Init(::Manager* manager, PlayerData* playerData);
    // The title on the field reads "LEVEL n" with the level's number in play order.
    void ShowLevelNumber(int number);

    // Unit direction from shooter 0 to the last aim point; straight down until the first aim.
    platform::Vec3 shotDirection() const { return _shotDirection; }
    // Multiplies the shot interval (a shot-speed purchase) and saves it.
    void DecreaseInterval(float decreateRatio);

    void OnMainButtonDown(platform::PointerEventData& e) override;
    void OnMainButtonDrag(platform::PointerEventData& e) override;
    void OnMainButtonUp(platform::PointerEventData& e) override;

    // Relays to the framework manager's Complete and Failed.
    void Complete();
    void Failed();

    // The "Level" record: shot interval and the number of money popups whose sequence has not ended.
    void SaveData();
    // False on the first play of this level (no record yet; one is written at once).
    bool LoadData();
    // At a level's completion: clears the preview's bumper copies and deletes every record of the level.
    void ResetData();
    // Every record a level of this layout may own, also before Init (on a template): "Level",
    // the nails' and bumper slots' over the whole slot ranges, and its shooters'.
    std::vector<std::string> RecordNames() const;

    // A ball reached the goal: credits its number, drops a cash body and shows the "$" popup.
    void CreateCash(Ball& ball);
    // A ball gained `number` from a bumper: shows the "+" popup at the ball.
    void CreateAddNumberText(Ball& ball, Amount number);
    // A purchase of `money` out of `totalMoney` held: removes that share of the cash pile.
    void UseMoney(Amount money, Amount totalMoney);

    // Bumpers, boxes, nails and shooters.
    // Position in _bumperBox of the first free box, -1 when none is free.
    int emptyBoxIndex() const;
    void CreateBumper();
    // Start (isPress) or end of a drag or merge of `targetBumper`.
    void UpdateBumper(Bump* targetBumper, bool isPress);
    // The preview's copies follow the bumpers as they stand now, after `bumper` moved; a bumper
    // the level does not hold is reported and changes nothing.
    void MirrorBumper(const Bump* bumper);
    void OnDragBumper(Bump* targetBumper);
    void OnDropBumper();
    void UpdateBumperBox(Amount price, bool canUnlock);
    void UpdateShooter(Amount price, bool canUnlock, int unlockShooterCount);
    void PlayShooterEffect();
    void UpdateBox();

    // Read access for the HUD, the bumpers and tests.
    float shotInterval() const { return _shotInterval; }
    float shotRatioWhenPressing() const { return _shotRatioWhenPressing; }
    bool isPressing() const { return _isPressing; }
    bool isMovingBumper() const { return _isMovingBumper; }
    const std::vector<platform::Ref<Shooter>>& shooters() const { return _shooters; }
    const std::vector<platform::Ref<Bump>>& bumpers() const { return _bumpers; }
    const std::vector<platform::Ref<Nail>>& nails() const { return _nailList; }
    const std::vector<platform::Ref<Box>>& boxes() const { return _bumperBox; }
    const std::vector<platform::Ref<platform::Rigidbody2D>>& cashList() const { return _cashList; }
    PhysicsSimulator* simulateLine() const { return _simulateLine.Get(); }
    // The parent of the live balls.
    platform::SceneObject* ballRoot() const { return _ballRoot.Get(); }
    platform::TextLabel* title() const { return _title.Get(); }
    const PopupPool& moneyPopups() const { return _moneyPopups.pool; }
    const PopupPool& numberPopups() const { return _numberPopups.pool; }

    // A new ball from the ball template at `position`, pushed along `direction` with the shot force.
    void CreateBall(platform::Vec3 position, platform::Vec3 direction);

private:
    void SetShotDirection(const platform::PointerEventData& pointer);
    void ApplyPressingRatioRule();
    // Box records run from 20 over at least 20 indices (more for a larger tray), so a reset
    // also reaches the records a level with a larger tray left.
    int BoxRecordSpan() const;
    // The next scene bumper not yet taken, or a new copy of the bumper template.
    Bump* TakeBumper(const std::vector<Bump*>& sceneBumpers, size_t& next);
    // The steps of Init. The level's nails, at most the first 20 (the slot indices before the tray's).
    std::vector<Nail*> UsableNails();
    // Gives each nail and box its slot index and brings back the bumpers their slot records hold;
    // true when any slot has a record.
    bool RestoreSlots(const std::vector<Bump*>& sceneBumpers, size_t& next);
    // The bumper of slot `index` with its record's data, or null when the slot has no record (or no
    // bumper could be made); `saved` is set when it has one.
    Bump* RestoreSlotBumper(int index, const std::vector<Bump*>& sceneBumpers, size_t& next, Amount startNumber,
                            bool& saved);
    // The scene's bumpers not taken by a slot: hidden on a restored level, the first play's otherwise.
    void PlaceSceneBumpers(const std::vector<Bump*>& sceneBumpers, size_t next, bool restored);
    void ResetPopups();
    // The preview starts at the first shooter and copies the bumpers' shapes.
    void InitPreview();
    // Makes a cash body static once it has settled below the pile line.
    static void FreezeIfSettled(const platform::Ref<platform::Rigidbody2D>& body);
    // The popups of one root, and where they may go in it this frame.
    struct PopupLayer {
        PopupPool pool;
        PopupRoom room;
        long frame = -1;
    };
    // Shows `amount` in the layer's popups at the ball's screen point in the layer's root.
    void ShowPopup(PopupLayer& layer, platform::SceneObject* root, const Ball& ball, Amount amount);
    // The layer's room, worked out once a frame: the side walls, the level's title, the HUD
    // beside the root, the bumpers and the other field labels, in the root's local space.
    const PopupRoom& RoomOf(PopupLayer& layer, platform::SceneObject* root);
    // The field's fixed labels a popup must leave readable besides the title and the bumpers'
    // numbers: the multipliers' factors and the lock plates' prices of nails and shooters (shown
    // or not: a lock's label counts while it shows). Found once, on the first frame that asks.
    const std::vector<platform::Ref<platform::TextLabel>>& FieldLabels();
    // The inner edges of the side walls in world x (the widest vertical colliders under _wall).
    bool FieldEdges(float& left, float& right) const;
    // Takes a place on the pile for one more cash body, if one is free below the goal line:
    // fewer bodies than the room under it holds, and no settled body at its top. The place
    // counts until the pile is counted again on the next frame.
    bool TakePileRoom();
    float PileCapacity(float ceiling) const;
    // The bumpers as the preview copies them, entry i for _bumpers[i]; a bumper that is gone
    // leaves an inactive entry.
    std::span<const PreviewShape> PreviewShapes();

    // Running bounds start past any place in the field; one still past kUnfound was never set.
    static constexpr float kFar = 1e30f;
    static constexpr float kUnfound = 1e29f;
    // The pile's room when there is no floor or no cash shape to measure it by: no limit.
    static constexpr float kUnlimitedPile = 1e9f;

    // Editor data.
    platform::Ref<PhysicsSimulator> _simulateLine;
    platform::Ref<platform::SceneObject> _wall;
    std::vector<platform::Ref<Shooter>> _shooters;
    std::vector<platform::Ref<platform::SceneObject>> _ballInitPositions;
    platform::Ref<Ball> _ballPrefab;
    platform::Ref<platform::SceneObject> _ballRoot;
    platform::Ref<platform::Rigidbody2D> _cashPrefab;
    platform::Ref<platform::SceneObject> _cashRoot;
    platform::Ref<Bump> _bumperPrefab;
    platform::Ref<platform::SceneObject> _bumperRoot;
    platform::Ref<platform::TextLabel> _title;
    std::vector<platform::Ref<Box>> _bumperBox;
    platform::Ref<MoneyText> _moneyTextPrefab;
    platform::Ref<MoneyText> _addNumberTextPrefab;
    float _shotForce = 10;
    float _shotInterval = 1;
    float _shotRatioWhenPressing = 2;

    // Run-time state.
    bool _isPressing = false;
    platform::Vec3 _shotDirection{0, -1, 0};
    std::vector<platform::Ref<Bump>> _bumpers;
    std::vector<PreviewShape> _previewShapes;
    platform::Ref<::Manager> _manager;
    // The tuning record; owned by the manager.
    platform::Ref<PlayerData> _playerData;
    std::vector<platform::Ref<platform::Rigidbody2D>> _cashList;
    std::vector<platform::Ref<Nail>> _nailList;
    float _shotTimer = 0;
    bool _isMovingBumper = false;
    // The goal trigger (tag "Goal") and, once a frame, the top of the settled pile.
    platform::Ref<platform::SceneObject> _goal;
    long _pileFrame = -1;
    float _pileTop = -kFar;
    long _pileCount = 0;
    long _pileCapacity = -1;
    PopupLayer _moneyPopups, _numberPopups;
    std::vector<platform::Ref<platform::TextLabel>> _fieldLabels;
    bool _fieldLabelsFound = false;
};
