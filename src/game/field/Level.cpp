/*
 * Runs a playing field from its saved state to its payouts. Init reads the shot interval, restores
 * the bumpers slot by slot and sets up the popups and the aiming preview; OnFrame then counts a
 * timer up to each volley. Pointer events turn into shot directions, which the preview and the
 * real balls share. A goal hit pays the manager first and then may add a cash body and a popup.
 * _bumpers is the list that the preview, the drag guides and the popup layout read, so a bumper
 * has to be in it to count there.
 */
#include "game/field/Level.h"

#include <algorithm>
#include <cmath>

#include "game/GameEvents.h"
#include "game/bumpers/Box.h"
#include "game/bumpers/Bump.h"
#include "game/bumpers/Nail.h"
#include "game/bumpers/Shooter.h"
#include "game/economy/Manager.h"
#include "game/economy/PlayerData.h"
#include "game/field/Ball.h"
#include "game/field/MoneyText.h"
#include "game/field/MultipleArea.h"
#include "game/field/PhysicsSimulator.h"
#include "game/save/GameStore.h"
#include "game/save/RecordValue.h"
#include "game/save/SaveNames.h"
#include "platform/render/TextLabel.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/EventBus.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<Level>("Level");

// Box j of the tray has slot index 20 + j; nails use 0 to 19.
constexpr int kFirstBoxIndex = 20;
// Shot interval / pressing factor at or below which pressing is slowed to kSlowPressingRatio.
constexpr float kFastestPressedInterval = 0.5f;
constexpr float kSlowPressingRatio = 1.3f;
// Cash bodies settled below this line turn static, which keeps the pile cheap.
constexpr float kPileLine = -2.2f;
constexpr float kCashSettleCheck = 5;
constexpr float kCashWakeCheck = 3;
// Above this many bodies only every other goal hit (on average) adds one.
constexpr size_t kCashSoftCap = 200;
constexpr float kAngularVelocityToCash = 100;
// The pile keeps this much room below the goal's lower edge (about two cash bodies).
constexpr float kPileClearance = 0.1f;
// The share of the room under the goal that bodies lying every which way fill.
constexpr float kPilePacking = 0.5f;
// A cash body counts as settled in the pile below this speed.
constexpr float kSettledSpeed = 0.5f;
// Popups at most on screen at once, of money and of added numbers.
constexpr size_t kMoneyPopups = 24;
constexpr size_t kNumberPopups = 48;
// A text label's letters at most this wide, in parts of its line height.
constexpr float kLabelLetter = 0.85f;

platform::SceneObject* FindTagged(platform::SceneObject& o, const std::string& tag) {
    if (o.Tag() == tag) return &o;
    for (auto& c : o.Children())
        if (platform::SceneObject* found = FindTagged(*c, tag)) return found;
    return nullptr;
}

// The screen rectangle between two world points, in `rect`'s local space.
bool LocalBox(const platform::Camera& camera, const platform::RectTransform& rect, platform::Vec3 a, platform::Vec3 b,
              PopupBox& box) {
    platform::Vec3 sa = camera.WorldToScreenPoint(a), sb = camera.WorldToScreenPoint(b);
    platform::Vec2 la, lb;
    if (!rect.ScreenPointToLocal({sa.x, sa.y}, la) || !rect.ScreenPointToLocal({sb.x, sb.y}, lb)) return false;
    box = {std::min(la.x, lb.x), std::min(la.y, lb.y), std::max(la.x, lb.x), std::max(la.y, lb.y)};
    return true;
}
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
    f("_title", _title);
}

void Level::ShowLevelNumber(int number) {
    if (platform::TextLabel* title = _title.Get()) title->SetText("LEVEL " + std::to_string(number));
}

// Returns an empty text if no name clashes, else a message about the first clash. Each shooter is
// compared with those seen before it, so of two with the same record name the later one is
// reported.
std::string Level::CheckTemplate() const {
    std::vector<std::string> seen;
    for (const Shooter* shooter : Object().GetBehavioursInChildren<Shooter>(true)) {
        const std::string name = SaveNames::Shooter(shooter->Object().Name());
        auto same = [&](const std::string& other) { return SaveNames::SameRecord(name, other); };
        const bool clash = SaveNames::IsOtherRecord(name) || std::any_of(seen.begin(), seen.end(), same);
        if (clash)
            return "shooter " + shooter->Object().PathName() + " is named \"" + name +
                   "\", the name of another save record; rename the shooter";
        seen.push_back(name);
    }
    return {};
}

// The steps build on each other: LoadData tells a first play from a restored one, RestoreSlots
// takes scene bumpers from the front of the list, PlaceSceneBumpers deals with those from `next`
// on, and InitPreview comes last because it needs the finished bumper list.
void Level::Init(::Manager* manager, PlayerData* playerData) {
    _manager = manager;
    _playerData = playerData;

    platform::Camera* camera = platform::Camera::Main();
    for (platform::Canvas* canvas : Object().GetBehavioursInChildren<platform::Canvas>(true)) canvas->SetWorldCamera(camera);

    bool restored = LoadData();
    // Half an interval is credited: at 2 s the first volley comes after 1 s. LoadData has to run
    // before this, since it may replace the interval.
    _shotTimer = _shotInterval * 0.5f;

    // A level placed in the scene is initialised again at each replay: start from empty lists.
    _nailList.clear();
    _bumpers.clear();

    std::vector<Bump*> sceneBumpers = Object().GetBehavioursInChildren<Bump>(false);
    size_t next = 0;
    const bool slotsSaved = RestoreSlots(sceneBumpers, next);

    // Slot records without a "Level" record (it was lost or damaged): not a first play. The
    // template bumpers are not laid over the restored ones, which would rewrite their records.
    if (!restored && slotsSaved) {
        platform::Log::Warning(std::string("Save record \"") + SaveNames::kLevel +
                               "\" is missing but bumper records remain: level " + Object().Name() +
                               " is restored from them");
        restored = true;
    }
    PlaceSceneBumpers(sceneBumpers, next, restored);
    ResetPopups();
    InitPreview();
}

// A nail's place in this list is its slot index and so picks its save record; reordering the nails
// would hand saved bumpers to other nails.
std::vector<Nail*> Level::UsableNails() {
    std::vector<Nail*> nails = Object().GetBehavioursInChildren<Nail>(true);
    if (nails.size() > static_cast<size_t>(kFirstBoxIndex)) {
        // Nail 20 would save its bumper under the record of the first box.
        platform::Log::Error("Level " + Object().Name() + " has " + std::to_string(nails.size()) + " nails; only the first " +
                             std::to_string(kFirstBoxIndex) + " are used");
        nails.resize(kFirstBoxIndex);
    }
    return nails;
}

// Nails first, then tray boxes, both drawing on the same `next` cursor: with three scene bumpers
// and four saved slots, three slots reuse the scene's bumpers and the fourth gets one from the
// prefab. Returns true once a slot record was found, even if no bumper could be made for it.
bool Level::RestoreSlots(const std::vector<Bump*>& sceneBumpers, size_t& next) {
    const Amount startNumber = _playerData ? _playerData->initBumperNumber() : 1;
    bool slotsSaved = false;
    std::vector<Nail*> nails = UsableNails();
    for (size_t i = 0; i < nails.size(); ++i) {
        nails[i]->Init(static_cast<int>(i));
        _nailList.emplace_back(nails[i]);
        Bump* bumper = RestoreSlotBumper(static_cast<int>(i), sceneBumpers, next, startNumber, slotsSaved);
        if (!bumper) continue;
        bumper->Init(this, nullptr, nails[i], -1);
        _bumpers.emplace_back(bumper);
    }

    for (size_t j = 0; j < _bumperBox.size(); ++j) {
        Box* box = _bumperBox[j].Get();
        // An unset entry is skipped without closing the gap: the box at j = 2 keeps index 22 even
        // if entry 1 is unset, so records stay with their boxes.
        if (!box) continue;
        int index = kFirstBoxIndex + static_cast<int>(j);
        box->Init(index);
        Bump* bumper = RestoreSlotBumper(index, sceneBumpers, next, startNumber, slotsSaved);
        if (!bumper) continue;
        // The saved world position was taken with the level at rest, but Init runs while the
        // level still stands at its slide-in offset: a tray bumper stands in its box, which
        // slides in with the level.
        bumper->Object().SetPosition(box->Object().Position());
        bumper->Init(this, box, nullptr, -1);
        box->SetBumper(bumper);
        _bumpers.emplace_back(bumper);
    }
    return slotsSaved;
}

// Null means no store, no record, or no prefab to build from. `saved` is set as soon as the record
// opens and is not cleared here, so the caller can pass one flag through all slots.
Bump* Level::RestoreSlotBumper(int index, const std::vector<Bump*>& sceneBumpers, size_t& next, Amount startNumber,
                               bool& saved) {
    platform::SaveStore* store = GameStore::Get();
    auto record = store ? store->OpenRead(SaveNames::Bumper(index)) : std::nullopt;
    if (!record) return nullptr;
    saved = true;
    Bump* bumper = TakeBumper(sceneBumpers, next);
    if (bumper) bumper->LoadData(*record, startNumber);
    return bumper;
}

// Starts at `next`, so bumpers that RestoreSlots took are not initialised twice. On a first play
// each remaining one starts with neither nail nor box and is saved at once; on a restored level it
// is switched off and stays out of _bumpers.
void Level::PlaceSceneBumpers(const std::vector<Bump*>& sceneBumpers, size_t next, bool restored) {
    for (size_t k = next; k < sceneBumpers.size(); ++k) {
        Bump* bumper = sceneBumpers[k];
        if (restored) {
            // On a restored level the saved records alone decide which bumpers exist.
            bumper->Object().SetActive(false);
            continue;
        }
        bumper->Init(this, nullptr, nullptr, _playerData ? _playerData->initBumperNumber() : -1);
        bumper->SaveData();
        _bumpers.emplace_back(bumper);
    }
}

// Finds the goal again and marks cached values as stale: a frame of -1 makes RoomOf measure
// afresh, and a capacity of -1 makes TakePileRoom call PileCapacity again.
void Level::ResetPopups() {
    _goal = platform::Ref<platform::SceneObject>(FindTagged(Object(), "Goal"));
    platform::SceneObject* moneyRoot = _manager ? _manager->moneyTextRoot() : nullptr;
    platform::SceneObject* numberRoot = _manager ? _manager->addNumberTextRoot() : nullptr;
    _moneyPopups.pool.Reset(_moneyTextPrefab.Get(), moneyRoot, MoneyText::Kind::GoalMoney, kMoneyPopups);
    _numberPopups.pool.Reset(_addNumberTextPrefab.Get(), numberRoot, MoneyText::Kind::AddNumber, kNumberPopups);
    _moneyPopups.frame = _numberPopups.frame = -1;
    _pileCapacity = -1;
}

void Level::InitPreview() {
    Shooter* first = _shooters.empty() ? nullptr : _shooters.front().Get();
    if (!first) platform::Log::Error("Level " + Object().Name() + ": _shooters is empty");
    if (PhysicsSimulator* sim = _simulateLine.Get()) {
        // Copies are made of the bumper template, or of a bumper of the level without one.
        platform::SceneObject* shapeTemplate = _bumperPrefab ? &_bumperPrefab->Object() : nullptr;
        for (size_t i = 0; !shapeTemplate && i < _bumpers.size(); ++i)
            if (_bumpers[i]) shapeTemplate = &_bumpers[i]->Object();
        sim->Init(first ? first->initPos.Get() : nullptr, shapeTemplate, _wall.Get(), PreviewShapes());
    }
}

// Entry i describes _bumpers[i]; a bumper that no longer exists gets an inactive entry so that the
// later ones keep their index. The span points into _previewShapes, which the next call refills,
// so it must not be kept across calls.
std::span<const PreviewShape> Level::PreviewShapes() {
    _previewShapes.clear();
    for (const auto& bumper : _bumpers) {
        PreviewShape gone;
        gone.active = false;
        _previewShapes.push_back(bumper ? bumper->previewShape() : gone);
    }
    return _previewShapes;
}

Bump* Level::TakeBumper(const std::vector<Bump*>& sceneBumpers, size_t& next) {
    if (next < sceneBumpers.size()) return sceneBumpers[next++];
    Bump* prefab = _bumperPrefab.Get();
    if (!prefab) {
        platform::Log::Error("Level " + Object().Name() + ": _bumperPrefab is not set");
        return nullptr;
    }
    return &platform::Instantiate(*prefab, _bumperRoot.Get());
}

void Level::DecreaseInterval(float decreateRatio) {
    _shotInterval *= decreateRatio;
    ApplyPressingRatioRule();
    SaveData();
}

// Example: an interval of 0.9 s with a ratio of 2 would give 0.45 s while pressing, which is
// within the limit, so the ratio drops to 1.3 and the pressed interval becomes about 0.69 s. The
// old ratio is not kept.
void Level::ApplyPressingRatioRule() {
    if (_shotInterval / _shotRatioWhenPressing <= kFastestPressedInterval) _shotRatioWhenPressing = kSlowPressingRatio;
}

void Level::OnFrame() {
    // Popups are updated before the timer test below can return, so they also run in frames
    // without a volley.
    if (::Manager* m = _manager.Get()) {
        _moneyPopups.pool.Update(platform::Time::Delta(), RoomOf(_moneyPopups, m->moneyTextRoot()));
        _numberPopups.pool.Update(platform::Time::Delta(), RoomOf(_numberPopups, m->addNumberTextRoot()));
    }
    Shooter* first = _shooters.empty() ? nullptr : _shooters.front().Get();
    if (first && first->initPos && platform::Input::KeyDown(platform::Key::B))
        CreateBall(first->initPos->Position(), _shotDirection);

    // Pressing speeds up the clock and leaves the interval alone: at a ratio of 2, a 1 s interval
    // is over after 0.5 s, and time gathered before the press still counts.
    _shotTimer += platform::Time::Delta() * (_isPressing ? _shotRatioWhenPressing : 1.0f);
    if (_shotTimer < _shotInterval) return;
    for (auto& ref : _shooters) {
        Shooter* shooter = ref.Get();
        // A shooter whose starting point is unset or inactive sits out the volley.
        // PlayShooterEffect uses the same test, so the two should change together.
        if (!shooter || !shooter->initPos || !shooter->initPos->ActiveInHierarchy()) continue;
        CreateBall(shooter->initPos->Position(), shooter->shotDirection);
        shooter->PlayShotAnimation();
    }
    platform::EventBus::Raise(GameEvents::kShot);
    // One volley per frame at most; the excess carries over.
    _shotTimer -= _shotInterval;
}

// With a direction of length 1, _shotForce alone sets the impulse. SetShotDirection passes the
// same product to the preview; if one changes without the other, the predicted path no longer
// matches the shot.
void Level::CreateBall(platform::Vec3 position, platform::Vec3 direction) {
    Ball* prefab = _ballPrefab.Get();
    if (!prefab) {
        platform::Log::Error("Level " + Object().Name() + ": _ballPrefab is not set");
        return;
    }
    Ball& ball = platform::Instantiate(*prefab, _ballRoot.Get(), position, platform::Quat::Identity());
    ball.Init(this, _manager ? _manager->ballNumber() : 1);
    if (platform::Rigidbody* body = ball.body()) body->AddImpulse(direction * _shotForce);
    else platform::Log::Error("Level " + Object().Name() + ": the ball template has no rigid body");
}

void Level::SetShotDirection(const platform::PointerEventData& pointer) {
    platform::Camera* camera = platform::Camera::Main();
    if (!camera || _shooters.empty() || !_shooters.front() || !_shooters.front()->initPos) return;
    float cameraZ = camera->Object().Position().z;
    // The depth -cameraZ puts the point on the plane z = 0: a camera at z = -10 looking along +z
    // gets a depth of 10.
    platform::Vec3 w = camera->ScreenToWorldPoint({pointer.position.x, pointer.position.y, -cameraZ});
    _shotDirection = (w - _shooters.front()->initPos->Position()).Normalized();
    for (auto& ref : _shooters) {
        Shooter* shooter = ref.Get();
        if (!shooter || !shooter->initPos) continue;
        // Each shooter aims from its own starting point at the same world point, so the shots
        // converge on the pointer and are not parallel.
        shooter->shotDirection = (w - shooter->initPos->Position()).Normalized();
        // The model's up axis points back along the shot.
        if (platform::SceneObject* model = shooter->modelRoot.Get())
            model->SetRotation(platform::Quat::FromTo({0, 1, 0}, -shooter->shotDirection));
    }
    if (PhysicsSimulator* sim = _simulateLine.Get()) {
        sim->SetShapes(PreviewShapes());
        sim->Simulate(_shotDirection * _shotForce);
    }
}

void Level::OnMainButtonDown(platform::PointerEventData& e) {
    if (_isMovingBumper) return;
    _isPressing = true;
    SetShotDirection(e);
}

void Level::OnMainButtonDrag(platform::PointerEventData& e) {
    if (!_isMovingBumper) SetShotDirection(e);
}

void Level::OnMainButtonUp(platform::PointerEventData&) {
    if (_isMovingBumper) return;
    _isPressing = false;
    if (PhysicsSimulator* sim = _simulateLine.Get()) sim->Hide();
}

void Level::Complete() {
    if (::Manager* m = _manager.Get()) m->Complete();
}

void Level::Failed() {
    if (::Manager* m = _manager.Get()) m->Failed();
}

// Stores the interval and the number of unfinished money popups, which is not the number of cash
// bodies. LoadData reads back the interval alone.
void Level::SaveData() {
    platform::SaveStore* store = GameStore::Get();
    if (!store) return;
    store->OpenWrite(SaveNames::kLevel)
        .Write(SaveNames::kShotInterval, _shotInterval)
        .Write(SaveNames::kMoneyObjectCount, static_cast<int>(_moneyPopups.pool.UnfinishedCount()))
        .Commit();
}

// False stands for a first play: the starting interval comes from the player data, or from the
// field's own value without any, and is written at once so that the next load finds a record. With
// no store the result is also false.
bool Level::LoadData() {
    float initInterval = _playerData ? _playerData->initShotInterval : _shotInterval;
    platform::SaveStore* store = GameStore::Get();
    auto record = store ? store->OpenRead(SaveNames::kLevel) : std::nullopt;
    if (!record) {
        _shotInterval = initInterval;
        SaveData();
        return false;
    }
    // 0, a negative or a non-finite interval would fire a volley every frame, a huge one never.
    RecordValue::Float(*record, SaveNames::kShotInterval, _shotInterval, PlayerData::kMinShotInterval,
                       PlayerData::kMaxShotInterval, initInterval, true);
    ApplyPressingRatioRule();
    return true;
}

void Level::ResetData() {
    if (PhysicsSimulator* sim = _simulateLine.Get()) sim->Reset();
    for (auto& nail : _nailList)
        if (nail) nail->ResetData();
    for (auto& shooter : _shooters)
        if (shooter) shooter->ResetData();
    for (auto& bumper : _bumpers)
        if (bumper) bumper->ResetData();
    platform::SaveStore* store = GameStore::Get();
    if (!store) return;
    // Every slot record, not only those of live bumpers: an orphan (a slot this level does not
    // have) would otherwise come back in a later level with more nails or boxes.
    for (int k = 0; k < kFirstBoxIndex + BoxRecordSpan(); ++k) store->Delete(SaveNames::Bumper(k));
    // With this record gone LoadData reports a first play. The slot records have to go as well,
    // since one left behind would make Init treat the level as restored.
    store->Delete(SaveNames::kLevel);
}

std::vector<std::string> Level::RecordNames() const {
    std::vector<std::string> names{SaveNames::kLevel};
    for (int i = 0; i < kFirstBoxIndex; ++i) names.push_back(SaveNames::Nail(i));
    for (int k = 0; k < kFirstBoxIndex + BoxRecordSpan(); ++k) names.push_back(SaveNames::Bumper(k));
    for (const Shooter* shooter : Object().GetBehavioursInChildren<Shooter>(true))
        names.push_back(SaveNames::Shooter(shooter->Object().Name()));
    return names;
}

// At least 20 box records are covered: with 4 boxes the bumper records run from 0 to 39, with 25
// boxes from 0 to 44. ResetData and RecordNames must use the same span.
int Level::BoxRecordSpan() const { return std::max(kFirstBoxIndex, static_cast<int>(_bumperBox.size())); }

void Level::CreateCash(Ball& ball) {
    // Paid before anything visible is made, so the limits on cash bodies and popups do not change
    // the amount.
    if (::Manager* m = _manager.Get()) m->AddMoney(ball.currentNumber());

    int r = platform::Random::Range(0, 2);
    platform::Rigidbody2D* prefab = _cashPrefab.Get();
    // TakePileRoom stands last because a true result already counts the new body; asked earlier,
    // it would book room for a body that the other tests then refuse.
    if (prefab && (r == 0 || _cashList.size() <= kCashSoftCap) && TakePileRoom()) {
        platform::Rigidbody2D& cash = platform::Instantiate(*prefab, _cashRoot.Get());
        platform::Vec3 p = ball.Object().Position();
        cash.SetPosition({p.x, p.y});
        if (platform::Rigidbody* body = ball.body()) {
            platform::Vec3 v = body->Velocity();
            cash.SetVelocity({v.x, v.y});
            cash.SetAngularVelocity(kAngularVelocityToCash * body->AngularVelocity().z);
        }
        cash.SetRotation(ball.Object().Rotation().AngleZ());
        platform::Ref<platform::Rigidbody2D> ref(&cash);
        // A reference is captured and not the pointer, because UseMoney may destroy the body
        // before the delay is over; FreezeIfSettled then finds null.
        platform::Tween::DelayedCall(kCashSettleCheck, [ref] { FreezeIfSettled(ref); }, true);
        _cashList.push_back(ref);
    }

    if (_manager) ShowPopup(_moneyPopups, _manager->moneyTextRoot(), ball, ball.currentNumber());
}

// Answers whether the pile can take one more body and, if so, counts it. Without a goal there is
// no limit. Example: a goal at y = -2 with a box 1 high at scale 1 has its lower edge at -2.5, so
// the ceiling is -2.6.
bool Level::TakePileRoom() {
    platform::SceneObject* goal = _goal.Get();
    if (!goal) return true;
    float bottom = goal->Position().y;
    if (auto* box = goal->GetBehaviour<platform::BoxCollider>()) bottom -= box->Size().y * std::fabs(goal->WorldScale().y) / 2;
    const float ceiling = bottom - kPileClearance;
    // Worked out on the first request and then kept until ResetPopups; walls or a floor that
    // change in between are not noticed.
    if (_pileCapacity < 0) _pileCapacity = static_cast<long>(PileCapacity(ceiling));
    const long frame = platform::Runtime::Current().FrameCount();
    // The list is scanned once per frame; later goal hits in that frame reuse the result and see
    // only the increment below.
    if (_pileFrame != frame) {
        _pileFrame = frame;
        _pileTop = -kFar;
        _pileCount = 0;
        std::erase_if(_cashList, [](const platform::Ref<platform::Rigidbody2D>& c) { return !c; });
        for (auto& ref : _cashList) {
            platform::Rigidbody2D* body = ref.Get();
            if (!body || !body->Object().ActiveInHierarchy()) continue;
            ++_pileCount;
            // Moving bodies are ignored for the height, since a new one starts up at the goal and
            // would otherwise close the pile.
            bool settled = body->BodyType() == platform::BodyType2D::Static || body->Velocity().Length() < kSettledSpeed;
            if (settled) _pileTop = std::max(_pileTop, body->Position().y);
        }
    }
    // Either limit closes the pile: the estimated count, or the real height of the settled bodies,
    // which catches a heap that grows unevenly.
    if (_pileCount >= _pileCapacity || _pileTop >= ceiling) return false;
    ++_pileCount;
    return true;
}

float Level::PileCapacity(float ceiling) const {
    // The floor: the highest top of a static, flat 2D box of the level below the ceiling.
    float floor = -kFar, floorWidth = 0;
    for (platform::BoxCollider2D* box : Object().GetBehavioursInChildren<platform::BoxCollider2D>(true)) {
        platform::SceneObject& o = box->Object();
        auto* body = o.GetBehaviour<platform::Rigidbody2D>();
        if (!body || body->BodyType() != platform::BodyType2D::Static) continue;
        platform::Vec3 scale = o.WorldScale();
        float w = box->Size().x * std::fabs(scale.x), h = box->Size().y * std::fabs(scale.y);
        float top = o.Position().y + h / 2;
        // Wider than high keeps upright walls from being taken for the floor; of several
        // candidates the highest one under the ceiling wins.
        if (w > h && top < ceiling && top > floor) floor = top, floorWidth = w;
    }
    platform::Rigidbody2D* prefab = _cashPrefab.Get();
    auto* cash = prefab ? prefab->Object().GetBehaviour<platform::BoxCollider2D>() : nullptr;
    if (floor < -kUnfound || !cash) return kUnlimitedPile;
    float width = floorWidth, left = 0, right = 0;
    // A floor may reach beyond the side walls, so the gap between them caps the width.
    if (FieldEdges(left, right)) width = std::min(width, right - left);
    platform::Vec3 s = prefab->Object().LocalScale();
    float area = cash->Size().x * std::fabs(s.x) * cash->Size().y * std::fabs(s.y);
    return area > 0 ? std::floor(width * (ceiling - floor) * kPilePacking / area) : kUnlimitedPile;
}

// Finds the inner faces of the upright walls nearest to the level's centre. With the centre at 0,
// walls 1 wide at x = -3 and x = 3 give -2.5 and 2.5. False if a side has no wall; `left` and
// `right` may then hold placeholder values, so use them only on true.
bool Level::FieldEdges(float& left, float& right) const {
    platform::SceneObject* wall = _wall.Get();
    if (!wall) return false;
    float centre = Object().Position().x;
    left = -kFar, right = kFar;
    for (platform::BoxCollider* box : wall->GetBehavioursInChildren<platform::BoxCollider>()) {
        platform::SceneObject& o = box->Object();
        platform::Vec3 scale = o.WorldScale();
        float w = box->Size().x * std::fabs(scale.x), h = box->Size().y * std::fabs(scale.y);
        if (h <= w || std::fabs(o.Rotation().AngleZ()) > 1) continue;
        float x = o.Position().x;
        if (x < centre) left = std::max(left, x + w / 2);
        else right = std::min(right, x - w / 2);
    }
    return left > -kUnfound && right < kUnfound && left < right;
}

// Height is the only test: below kPileLine the body turns static whatever its speed. One still
// above the line stays dynamic until UseMoney schedules another check.
void Level::FreezeIfSettled(const platform::Ref<platform::Rigidbody2D>& body) {
    platform::Rigidbody2D* b = body.Get();
    if (b && b->Position().y < kPileLine) b->SetBodyType(platform::BodyType2D::Static);
}

// Takes the ball's position from world to screen to the root's local space, which the pool works
// in. Without a camera or a rectangle on the root, the popup is dropped.
void Level::ShowPopup(PopupLayer& layer, platform::SceneObject* root, const Ball& ball, Amount amount) {
    platform::Camera* camera = platform::Camera::Main();
    platform::RectTransform* rect = root ? root->GetBehaviour<platform::RectTransform>() : nullptr;
    if (!camera || !rect) return;
    platform::Vec3 screen = camera->WorldToScreenPoint(ball.Object().Position());
    platform::Vec2 local;
    if (!rect->ScreenPointToLocal({screen.x, screen.y}, local)) return;
    layer.pool.Show(amount, local, RoomOf(layer, root));
}

// Measures the room for popups at most once per frame and layer, as it walks many labels. The
// frame is stored before the early return, so a failed measure is not repeated either. The
// reference is to the layer's own room, which a later frame rewrites.
const PopupRoom& Level::RoomOf(PopupLayer& layer, platform::SceneObject* root) {
    const long frame = platform::Runtime::Current().FrameCount();
    if (layer.frame == frame) return layer.room;
    layer.frame = frame;
    PopupRoom& room = layer.room;
    room = {};
    platform::Camera* camera = platform::Camera::Main();
    platform::RectTransform* rect = root ? root->GetBehaviour<platform::RectTransform>() : nullptr;
    if (!camera || !rect) return room;
    PopupBox box{};
    float left = 0, right = 0;
    if (FieldEdges(left, right) && LocalBox(*camera, *rect, {left, 0, 0}, {right, 0, 0}, box))
        room.left = box.x0, room.right = box.x1;
    // "$" popups start above the goal's top edge, where its bright line is drawn.
    if (platform::SceneObject* goal = _goal.Get(); goal && &layer == &_moneyPopups) {
        float top = goal->Position().y;
        if (auto* trigger = goal->GetBehaviour<platform::BoxCollider>()) top += trigger->Size().y * std::fabs(goal->WorldScale().y) / 2;
        // The same point goes in twice, so the box shrinks to a point and y1 is the local height
        // of the goal's top edge.
        if (LocalBox(*camera, *rect, {goal->Position().x, top, 0}, {goal->Position().x, top, 0}, box)) room.floor = box.y1;
    }
    // The title and the bumpers' numbers, each by its line height and a wide estimate of its
    // letters (a label made smaller to fit only takes less).
    auto label = [&](const platform::TextLabel* text) {
        if (!text || !text->Object().ActiveInHierarchy()) return;
        platform::Vec3 p = text->Object().Position(), s = text->Object().WorldScale();
        float h = text->FontSize() * std::fabs(s.y);
        float w = kLabelLetter * text->FontSize() * std::fabs(s.x) * static_cast<float>(text->Text().size());
        if (LocalBox(*camera, *rect, p - platform::Vec3{w / 2, h / 2, 0}, p + platform::Vec3{w / 2, h / 2, 0}, box))
            room.keepOut.push_back(box);
    };
    label(_title.Get());
    for (const auto& bumper : _bumpers)
        if (bumper) label(bumper->Object().GetBehaviourInChildren<platform::TextLabel>());
    for (const auto& text : FieldLabels()) label(text.Get());
    // The HUD beside the popups: the other parts of their canvas that do not cover all of it.
    const ::Manager* manager = _manager.Get();
    if (platform::SceneObject* hud = root->Parent(); hud && manager)
        for (const auto& child : hud->Children()) {
            const auto* part = child->GetBehaviour<platform::RectTransform>();
            // The popups' own roots are skipped, or popups would have to keep clear of the very
            // layers they live in.
            if (!part || !child->ActiveInHierarchy() || child.get() == manager->moneyTextRoot() ||
                child.get() == manager->addNumberTextRoot())
                continue;
            if (part->AnchorMin() == platform::Vec2{0, 0} && part->AnchorMax() == platform::Vec2{1, 1}) continue;
            auto r = part->ScreenRectangle();
            platform::Vec2 lo, hi;
            if (r.w > 0 && r.h > 0 && rect->ScreenPointToLocal({r.x, r.y}, lo) &&
                rect->ScreenPointToLocal({r.x + r.w, r.y + r.h}, hi))
                room.keepOut.push_back({std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::max(lo.x, hi.x), std::max(lo.y, hi.y)});
        }
    return room;
}

// Collected once, on first use, from areas, nails and shooters; a label created later is not
// included. The separate flag is needed because the list may rightly be empty. A destroyed label
// reads as null, which RoomOf skips.
const std::vector<platform::Ref<platform::TextLabel>>& Level::FieldLabels() {
    if (_fieldLabelsFound) return _fieldLabels;
    _fieldLabelsFound = true;
    auto add = [&](const platform::SceneObject& o) {
        for (platform::TextLabel* text : o.GetBehavioursInChildren<platform::TextLabel>(true)) _fieldLabels.emplace_back(text);
    };
    for (const MultipleArea* area : Object().GetBehavioursInChildren<MultipleArea>(true)) add(area->Object());
    for (const auto& nail : _nailList)
        if (nail) add(nail->Object());
    for (const auto& shooter : _shooters)
        if (shooter) add(shooter->Object());
    return _fieldLabels;
}

void Level::CreateAddNumberText(Ball& ball, Amount number) {
    if (_manager) ShowPopup(_numberPopups, _manager->addNumberTextRoot(), ball, number);
}

void Level::UseMoney(Amount money, Amount totalMoney) {
    // With nothing held there is no share to take (0 / 0 is undefined): nothing is removed.
    size_t remove = 0;
    if (totalMoney != 0) {
        // The share of money spent is taken out of the pile, rounded up: 25 of 100 with 10 bodies
        // gives 2.5, and the loop removes 3. If the share exceeds 1, the size test stops at the
        // whole list.
        double n = static_cast<double>(money) / static_cast<double>(totalMoney) * static_cast<double>(_cashList.size());
        for (int i = 0; n > i && remove < _cashList.size(); ++i) ++remove;
    }
    for (size_t i = 0; i < remove; ++i)
        if (platform::Rigidbody2D* body = _cashList[i].Get()) {
            body->Object().SetActive(false);
            platform::Destroy(body->Object());
        }
    // New bodies are added at the back, so the ones removed at the front are the oldest.
    _cashList.erase(_cashList.begin(), _cashList.begin() + static_cast<long>(remove));
    for (auto& ref : _cashList) {
        platform::Rigidbody2D* body = ref.Get();
        if (!body) continue;
        // Static bodies would hang in the air once their support is gone, so the rest wake up,
        // fall into the gaps and are checked again later. The lambda copies the reference, as list
        // entries may move or vanish before it runs.
        body->SetBodyType(platform::BodyType2D::Dynamic);
        platform::Tween::DelayedCall(kCashWakeCheck, [ref] { FreezeIfSettled(ref); }, true);
    }
}

// Bumpers, boxes, nails and shooters

int Level::emptyBoxIndex() const {
    // Unset entries are passed over. The result indexes _bumperBox and is not the save slot, which
    // is higher by kFirstBoxIndex; -1 means that no box is free.
    for (size_t i = 0; i < _bumperBox.size(); ++i)
        if (_bumperBox[i] && !_bumperBox[i]->hasBumper()) return static_cast<int>(i);
    return -1;
}

// The bumper is saved after Init, which gives it its box and number, and joins _bumpers before the
// shapes are sent, or the preview would not know of it. With no free box nothing happens.
void Level::CreateBumper() {
    const int i = emptyBoxIndex();
    if (i < 0) return;
    if (!_bumperPrefab) {
        platform::Log::Error("Level " + Object().PathName() + ": _bumperPrefab is not set, no bumper created");
        return;
    }
    Box& box = *_bumperBox[static_cast<size_t>(i)];
    Bump& bumper = platform::Instantiate(*_bumperPrefab, _bumperRoot.Get());
    bumper.Object().SetPosition(box.Object().Position());
    box.SetBumper(&bumper);
    bumper.Init(this, &box, nullptr, _playerData ? _playerData->initBumperNumber() : 1);
    bumper.SaveData();
    platform::Tween::PunchScale(bumper.Object(), {0.2f, 0, 0.2f}, 0.2f, 10, 1);
    _bumpers.emplace_back(&bumper);
    if (_simulateLine) _simulateLine->SetShapes(PreviewShapes());
}

// The bumper is only checked: a listed one causes the shapes of all bumpers to be sent again,
// while a null or unlisted one is logged and leaves the preview as it was.
void Level::MirrorBumper(const Bump* bumper) {
    PhysicsSimulator* sim = _simulateLine.Get();
    if (!sim) return;
    if (!bumper) {
        platform::Log::Warning("Bumper is null");
        return;
    }
    if (std::find(_bumpers.begin(), _bumpers.end(), bumper) == _bumpers.end()) {
        platform::Log::Warning("Bumper not in _bumpersInGameScene: " + bumper->Object().Name());
        return;
    }
    sim->SetShapes(PreviewShapes());
}

// A true isPress starts a move and false ends it. In between, the flag set here makes the
// main-button handlers ignore the pointer, so dragging a bumper does not aim or speed up the
// shots.
void Level::UpdateBumper(Bump* targetBumper, bool isPress) {
    MirrorBumper(targetBumper);
    _isMovingBumper = isPress;
    if (isPress) OnDragBumper(targetBumper);
    else OnDropBumper();
}

// The guides of a drag: every free unlocked nail, and every other bumper of the same number
// outside the tray. Occupied nails are hidden again by the bumper that sits on them.
void Level::OnDragBumper(Bump* targetBumper) {
    // Nails go first: the bumpers' turn below hides the occupied ones again, and the reverse order
    // would leave their guides visible.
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

// The price goes to the nails; the tray boxes are not touched.
void Level::UpdateBumperBox(Amount price, bool canUnlock) {
    for (auto& nail : _nailList)
        if (nail) nail->SetPrice(price, canUnlock);
}

// Shows two shooters more than the unlocked count, as far as the list goes: with 1 unlocked out of
// 5, the first 3 are active. A negative count is treated as 0. Hidden ones get no price until a
// later call shows them.
void Level::UpdateShooter(Amount price, bool canUnlock, int unlockShooterCount) {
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

// Leaves the refresh to the manager; without one nothing happens.
void Level::UpdateBox() {
    if (_manager) _manager->UpdateUi();
}
