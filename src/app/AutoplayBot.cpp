#include "app/AutoplayBot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "framework/MainButton.h"
#include "game/bumpers/Box.h"
#include "game/bumpers/Bump.h"
#include "game/bumpers/Nail.h"
#include "game/bumpers/Shooter.h"
#include "game/economy/AwayEarnings.h"
#include "game/economy/Manager.h"
#include "game/economy/PlayerData.h"
#include "game/field/Ball.h"
#include "game/field/Level.h"
#include "game/field/MultipleArea.h"
#include "game/field/PhysicsSimulator.h"
#include "platform/ads/AdSandbox.h"
#include "platform/ads/AdSandboxView.h"
#include "platform/core/CompilerQuirks.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace app {

namespace {

using platform::InputEvent;
using platform::Vec2;
using platform::Vec3;
using State = Tessoric::Quillmoor::Manager::State;

// A click or drag that changed nothing waits this many frames before it is tried again.
constexpr long kBlockFrames = 600;
// Seconds of play over which the income and the balls' passes are measured.
constexpr double kIncomeWindow = 30;
// Seconds between looks at where the balls are.
constexpr double kWatchSeconds = 1.0 / 30;
// A ball this close to a nail would hit a bumper there (bumper and ball radius).
constexpr float kNailReach = 0.7f;

InputEvent Pointer(InputEvent::Type type, Vec2 at) {
    InputEvent e;
    e.type = type;
    e.position = at;
    return e;
}

bool Alive(const Bump* b) { return b && b->Object().ActiveInHierarchy(); }

}  // namespace

AutoplayBot::AutoplayBot(platform::Runtime& runtime, std::unique_ptr<AutoplayPolicy> policy)
    : _runtime(runtime), _policy(policy ? std::move(policy) : AutoplayPolicy::Make(AutoplayPolicy::kDefault)) {}

AutoplayBot::~AutoplayBot() = default;

void AutoplayBot::BeforeFrame() {
    Level* watched = _watch.level.Get();
    if (!watched && _manager) watched = _manager->Object().GetBehaviourInChildren<Level>();
    if (watched) Watch(*watched);
    if (_plan.empty() && _sweep) ContinueSweep();
    if (_plan.empty()) {
        if (!_manager) {
            for (auto& root : _runtime.MainScene().Roots()) {
                if (Manager* m = root->GetBehaviourInChildren<Manager>()) {
                    _manager = platform::Ref<Manager>(m);
                    break;
                }
            }
        }
        Manager* manager = _manager.Get();
        Level* level = manager ? manager->Object().GetBehaviourInChildren<Level>() : nullptr;
        if (PlanCloseOverlay()) {
        } else if (manager && level && manager->IsActiveAndEnabled()) {
            Think(*manager, *level);
        }
        if (_plan.empty()) _plan.emplace_back();  // nothing to do: look again next frame
    }
    for (const InputEvent& e : _plan.front()) _runtime.Inputs().Push(e);
    _plan.pop_front();
}

// A full-screen test ad or the ad debugger (which a run of taps can open by chance through the
// hidden tap code) takes every press: the bot closes it as a player would, at its close control.
// The panel of earnings while away does too: the bot collects them at its button.
bool AutoplayBot::PlanCloseOverlay() {
    platform::EventSystem* events = platform::EventSystem::Current();
    const Vec2 size{static_cast<float>(_runtime.Inputs().ScreenWidth()),
                    static_cast<float>(_runtime.Inputs().ScreenHeight())};
    platform::SceneObject* hit = events ? events->RaycastTop({size.x / 2, size.y / 2}) : nullptr;
    if (!hit) return false;
    if (const AwayEarnings* away = hit->GetBehaviourInParent<AwayEarnings>()) {
        for (const platform::Button* button : away->Object().GetBehavioursInChildren<platform::Button>()) {
            Vec2 at;
            if (!ClickPoint(*button, at)) continue;
            PlanClick(at, nullptr);
            return true;
        }
        return false;
    }
    if (!hit->GetBehaviourInParent<platform::AdSandboxView>()) return false;
    const auto close = platform::AdSandbox::CloseControl(size);
    PlanClick({(close.min.x + close.max.x) / 2, (close.min.y + close.max.y) / 2}, nullptr);
    return true;
}

void AutoplayBot::Think(Manager& manager, Level& level) {
    const long frame = _runtime.FrameCount();
    const std::string signature = Signature(manager, level);
    if (_lastKey && signature == _lastSignature) _blockedUntil[_lastKey] = frame + kBlockFrames;
    _lastKey = nullptr;
    _lastSignature = signature;
    std::erase_if(_blockedUntil, [frame](const auto& entry) { return entry.second <= frame; });

    const double now = _runtime.Time();
    if (!_income.empty() && (manager.totalMoneyCount() < _income.back().second || manager.levelIndex() != _incomeLevel))
        _income.clear();
    _incomeLevel = manager.levelIndex();
    _income.emplace_back(now, manager.totalMoneyCount());
    while (_income.size() > 2 && _income.front().first < now - kIncomeWindow) _income.pop_front();

    // Purchases, unlocks and moves are refused outside play; aiming keeps the shots coming.
    if (manager.state() == State::Game && !level.isMovingBumper()) {
        if (PlanMerge(level) || PlanPlace(level) || PlanPurchase(level)) return;
    }
    PlanAim(level);
}

// Two bumpers of one number become one of double: first a tray bumper onto a field bumper,
// then two tray bumpers (a box comes free), then two field bumpers (a nail comes free).
bool AutoplayBot::PlanMerge(Level& level) {
    std::vector<Bump*> inBox, onNail;
    for (const auto& ref : level.bumpers()) {
        Bump* b = ref.Get();
        if (!Alive(b) || Blocked(b)) continue;
        if (b->containerBox()) inBox.push_back(b);
        else if (b->parentNail()) onNail.push_back(b);
    }
    auto tryPairs = [&](const std::vector<Bump*>& sources, const std::vector<Bump*>& targets) {
        for (Bump* s : sources)
            for (Bump* t : targets) {
                if (s == t || s->currentNumber() != t->currentNumber()) continue;
                Vec2 from, to;
                if (BumperPoint(*s, from) && BumperPoint(*t, to) && PlanDrag(from, to, s)) return true;
            }
        return false;
    };
    return tryPairs(inBox, onNail) || tryPairs(inBox, inBox) || tryPairs(onNail, onNail);
}

// A tray bumper goes onto the free unlocked nail the policy picks.
bool AutoplayBot::PlanPlace(Level& level) {
    Bump* source = nullptr;
    for (const auto& ref : level.bumpers()) {
        Bump* b = ref.Get();
        if (Alive(b) && b->containerBox() && !Blocked(b) && (!source || b->currentNumber() > source->currentNumber()))
            source = b;
    }
    if (!source) return false;
    AutoplayView view = View(level);
    // A nail hides itself while a bumper sits on it; one the bot could not drop on waits.
    for (size_t i = 0; i < view.spots.size(); ++i) {
        const Nail* n = level.nails()[i].Get();
        if (!n || !n->Object().ActiveInHierarchy() || Blocked(n)) view.spots[i].bumper = std::max<Amount>(view.spots[i].bumper, 1);
    }
    const std::optional<size_t> spot = _policy->ChooseNail(view, source->currentNumber());
    Vec2 from;
    if (!spot || !BumperPoint(*source, from)) return false;
    return PlanDrag(from, WorldToScreen(level.nails()[*spot]->Object()), source);
}

AutoplayView AutoplayBot::View(Level& level) const {
    AutoplayView v;
    const Manager* manager = _manager.Get();
    const PlayerData* data = manager ? manager->playerData() : nullptr;
    if (!manager || !data) return v;
    v.money = manager->currentMoney();
    v.income = Income();
    v.goalLeft = std::max(0.0, static_cast<double>(data->LevelGoalMoney(manager->levelIndex())) -
                                   static_cast<double>(manager->totalMoneyCount()));
    v.ballNumber = manager->ballNumber();
    v.ballNumberStep = manager->ballNumberLevel() > 0 ? v.ballNumber / manager->ballNumberLevel() : 0;
    v.newBumperNumber = data->initBumperNumber();
    v.speedFactor = data->shootSpeedDecreaseRatio;
    v.speedMaxed = manager->speedLevel() > Manager::kMaxSpeedLevel;
    v.unlockedShooters = 0;
    for (const auto& ref : level.shooters())
        if (ref && ref->isUnlock()) ++v.unlockedShooters;
    // The cadence of the shots as they come: faster while the finger is down, as it mostly is.
    if (level.shotInterval() > 0)
        v.shotsPerSecond = static_cast<float>(v.unlockedShooters) * std::max(1.0f, level.shotRatioWhenPressing()) / level.shotInterval();
    v.trayFull = level.emptyBoxIndex() < 0;

    const auto& nails = level.nails();
    v.spots.resize(nails.size());
    const bool watched = _watch.level.Get() == &level && _watch.span > 0 && _watch.passes.size() == nails.size();
    for (size_t i = 0; i < nails.size(); ++i) {
        const Nail* n = nails[i].Get();
        auto& s = v.spots[i];
        s.height = n ? n->Object().Position().y : 0;
        s.unlocked = n && n->isUnlock();
        s.bumper = n ? 0 : 1;
        s.passesPerSecond = watched ? _watch.passes[i] / _watch.span : 0;
    }
    for (const auto& ref : level.bumpers()) {
        const Bump* b = ref.Get();
        if (!Alive(b)) continue;
        if (b->containerBox()) {
            v.tray.push_back(b->currentNumber());
        } else if (const Nail* on = b->parentNail()) {
            for (size_t i = 0; i < nails.size(); ++i)
                if (nails[i].Get() == on) v.spots[i].bumper = b->currentNumber();
        }
    }

    auto shown = [](platform::Button* b) { return b && b->Object().ActiveInHierarchy(); };
    auto offer = [&](AutoplayView::Kind kind, platform::Button* button, Amount price, int spot = -1) {
        if (!shown(button)) return;
        v.offers.push_back({kind, price, button->Interactable() && !Blocked(button), button, spot});
    };
    auto unlockPrice = [&](const std::vector<Amount>& list, int count) {
        return list.empty() ? kMaxAmount : data->UnlockPrice(list, count, manager->levelIndex());
    };
    const Manager::HudButtons hud = manager->hudButtons();
    offer(AutoplayView::Kind::Bumper, hud.addBumper, data->AddBumperPrice(manager->bumperCountLevel()));
    offer(AutoplayView::Kind::BallNumber, hud.addNumber, data->BallNumberPrice(manager->ballNumberLevel()));
    offer(AutoplayView::Kind::Speed, hud.addSpeed, data->ShootSpeedPrice(manager->speedLevel()));
    const Amount nailPrice = unlockPrice(data->bumperBoxUnlockPriceList, manager->unlockBumperBoxCount());
    for (size_t i = 0; i < nails.size(); ++i) {
        Nail* n = nails[i].Get();
        if (n && !n->isUnlock())
            offer(AutoplayView::Kind::Nail, n->unlockButton(), nailPrice, static_cast<int>(i));
    }
    // Only the next locked shooter shows its price.
    for (const auto& ref : level.shooters()) {
        Shooter* s = ref.Get();
        if (!s || s->isUnlock()) continue;
        offer(AutoplayView::Kind::Shooter, s->unlockButton(),
              unlockPrice(data->shooterUnlockPriceList, manager->unlockShooterCount()));
        break;
    }
    return v;
}

// The policy picks among the purchase and unlock buttons on screen; the bot clicks it.
bool AutoplayBot::PlanPurchase(Level& level) {
    const AutoplayView view = View(level);
    const std::optional<size_t> choice = _policy->ChoosePurchase(view);
    if (!choice || *choice >= view.offers.size() || !view.offers[*choice].clickable) return false;
    platform::Button* button = view.offers[*choice].button;
    Vec2 at;
    if (!ClickPoint(*button, at)) {
        _blockedUntil[button] = _runtime.FrameCount() + kBlockFrames;
        return false;
    }
    PlanClick(at, button);
    return true;
}

// Every few frames, which nail's reach each ball is in: a ball that enters one counts as a pass
// there, on counts that fade over the income window, so they follow the aim as it changes.
void AutoplayBot::Watch(Level& level) {
    const double now = _runtime.Time();
    const auto& nails = level.nails();
    if (_watch.level.Get() != &level || _watch.passes.size() != nails.size()) {
        _watch = {};
        _watch.level = platform::Ref<Level>(&level);
        _watch.passes.assign(nails.size(), 0);
        _watch.time = now;
        _watch.ballRoot = platform::Ref<platform::SceneObject>(level.ballRoot());
        return;
    }
    const double dt = now - _watch.time;
    if (dt < kWatchSeconds) return;
    _watch.time = now;
    const double fade = std::exp(-dt / kIncomeWindow);
    for (double& p : _watch.passes) p *= fade;
    _watch.span = _watch.span * fade + dt;

    const platform::SceneObject* root = _watch.ballRoot.Get();
    if (!root) return;
    _nailPoints.clear();
    for (const auto& ref : nails) {
        const Nail* n = ref.Get();
        _nailPoints.push_back(n ? Vec2{n->Object().Position().x, n->Object().Position().y} : Vec2{1e9f, 1e9f});
    }
    _ballsNow.clear();
    constexpr float reach2 = kNailReach * kNailReach;
    size_t cursor = 0;
    for (const auto& child : root->Children()) {
        const Ball* ball = child->GetBehaviour<Ball>();
        if (!ball || !ball->IsActiveAndEnabled()) continue;
        const Vec3 p = child->Position();
        int in = -1;
        for (size_t j = 0; j < _nailPoints.size(); ++j) {
            const float dx = p.x - _nailPoints[j].x, dy = p.y - _nailPoints[j].y;
            if (dx * dx + dy * dy < reach2) {
                in = static_cast<int>(j);
                break;
            }
        }
        // Balls keep their order under the root, so the search goes on from the last one found.
        int before = -1;
        for (size_t k = 0; k < _ballsBefore.size(); ++k) {
            const size_t at = (cursor + k) % _ballsBefore.size();
            if (_ballsBefore[at].first != ball) continue;
            before = _ballsBefore[at].second;
            cursor = at + 1;
            break;
        }
        if (in >= 0 && in != before) _watch.passes[static_cast<size_t>(in)] += 1;
        _ballsNow.emplace_back(ball, in);
    }
    std::swap(_ballsNow, _ballsBefore);
}

// Aims as a player does with the preview: presses the main button, drags across a fan of aim
// points (one towards each field bumper, and a spread around straight down), reads the forecast
// path after each, and settles on the one worth most; then holds, which also speeds up the
// shots. Aim points lie where only the main button takes a press.
void AutoplayBot::PlanAim(Level& level) {
    if (level.shooters().empty() || !level.shooters().front() || !level.shooters().front()->initPos) return;
    const platform::SceneObject& launch = *level.shooters().front()->initPos;
    Sweep sweep;
    sweep.level = platform::Ref<Level>(&level);
    sweep.origin = WorldToScreen(launch);
    if (_hasLastAim) sweep.rays.push_back({_lastAim, {1.0f, 0.8f, 1.2f}, 3});
    for (const auto& ref : level.bumpers()) {
        const Bump* b = ref.Get();
        if (!Alive(b) || !b->parentNail() || b->Object().Position().y >= launch.Position().y) continue;
        sweep.rays.push_back({WorldToScreen(b->Object()), {0.5f, 0.35f, 0.65f, 0.2f, 0.8f}, 5});
    }
    for (float degrees : {0.0f, -12.0f, 12.0f, -25.0f, 25.0f, -40.0f, 40.0f, -55.0f, 55.0f}) {
        const float a = degrees * 3.14159265f / 180;
        sweep.rays.push_back(
            {{sweep.origin.x + 200 * std::sin(a), sweep.origin.y - 200 * std::cos(a)}, {1.0f, 0.7f, 1.4f}, 3});
    }
    const std::optional<Vec2> first = NextAimPoint(sweep);
    if (!first) return;
    ++_counts.aims;

    const Vec2 press{first->x, first->y + 1.5f * platform::EventSystem::kDragThreshold};
    _plan.push_back({Pointer(InputEvent::Type::PointerDown, AimPointFree(press) ? press : *first)});
    _plan.push_back({Pointer(InputEvent::Type::PointerMove, *first)});
    if (!level.simulateLine()) {
        HoldAim(*first);
        return;
    }
    sweep.points.push_back(*first);
    _sweep = std::move(sweep);
}

// Each point costs two ray casts, so the fan is walked a point per frame of the sweep rather
// than all at once: the first free point along each ray, until enough are found.
std::optional<Vec2> AutoplayBot::NextAimPoint(Sweep& sweep) const {
    if (sweep.points.size() >= kMaxAimCandidates) return std::nullopt;
    while (sweep.nextRay < sweep.rays.size()) {
        const AimRay& ray = sweep.rays[sweep.nextRay++];
        const Vec2 d{ray.towards.x - sweep.origin.x, ray.towards.y - sweep.origin.y};
        for (int i = 0; i < ray.count; ++i) {
            const float t = ray.fractions[static_cast<size_t>(i)];
            const Vec2 p{sweep.origin.x + d.x * t, sweep.origin.y + d.y * t};
            if (AimPointFree(p)) return p;
        }
    }
    return std::nullopt;
}

void AutoplayBot::ContinueSweep() {
    Level* level = _sweep->level.Get();
    if (!level) {
        _sweep.reset();
        _plan.push_back({Pointer(InputEvent::Type::PointerUp, _lastAim)});
        return;
    }
    _sweep->scores.push_back(ForecastWorth(*level));
    if (const std::optional<Vec2> next = NextAimPoint(*_sweep)) {
        _sweep->points.push_back(*next);
        _plan.push_back({Pointer(InputEvent::Type::PointerMove, *next)});
        return;
    }
    const size_t best = static_cast<size_t>(
        std::max_element(_sweep->scores.begin(), _sweep->scores.end()) - _sweep->scores.begin());
    const Vec2 aim = _sweep->points[best];
    _sweep.reset();
    _plan.push_back({Pointer(InputEvent::Type::PointerMove, aim)});
    HoldAim(aim);
}

void AutoplayBot::HoldAim(Vec2 aim) {
    for (int i = 0; i < kAimHoldFrames; ++i) _plan.emplace_back();
    _plan.push_back({Pointer(InputEvent::Type::PointerUp, aim)});
    _lastAim = aim;
    _hasLastAim = true;
}

// What the forecast path promises: the ball number plus each bumper the path touches, doubled
// (or more) by each multiplier area it crosses, in the order the path meets them.
double AutoplayBot::ForecastWorth(const Level& level) const {
    const PhysicsSimulator* preview = level.simulateLine();
    const Manager* manager = _manager.Get();
    if (!preview || !manager) return 0;
    double number = static_cast<double>(manager->ballNumber()), copies = 1;
    std::vector<const void*> met;
    std::array<platform::Collider*, 8> hits{};
    for (const auto& ref : preview->forecastPoints()) {
        const platform::SceneObject* point = ref.Get();
        if (!point || !point->ActiveInHierarchy()) continue;
        const int n = platform::Physics::OverlapSphere(point->Position(), kForecastReach, hits.data(),
                                                       static_cast<int>(hits.size()), ~0u, true);
        for (int i = 0; i < n; ++i) {
            const platform::SceneObject& o = hits[static_cast<size_t>(i)]->Object();
            if (const Bump* b = o.GetBehaviourInParent<Bump>(); Alive(b) && b->parentNail()) {
                if (std::find(met.begin(), met.end(), b) != met.end()) continue;
                met.push_back(b);
                number += static_cast<double>(b->currentNumber());
            } else if (const MultipleArea* area = o.GetBehaviourInParent<MultipleArea>()) {
                if (std::find(met.begin(), met.end(), area) != met.end()) continue;
                met.push_back(area);
                copies *= 1 + area->addNumberRatio();
            }
        }
    }
    return number * copies;
}

void AutoplayBot::PlanClick(Vec2 at, const void* key) {
    if (!OnScreen(at)) return;
    _plan.push_back({Pointer(InputEvent::Type::PointerDown, at)});
    _plan.push_back({Pointer(InputEvent::Type::PointerUp, at)});
    _plan.emplace_back();
    _lastKey = key;
    ++_counts.clicks;
}

bool AutoplayBot::PlanDrag(Vec2 from, Vec2 to, const void* key) {
    // A finger cannot press or drag where there is no screen; a drag with an end off the screen
    // is not made at all, so whatever stands out there stays out of the bot's reach too.
    if (!OnScreen(from) || !OnScreen(to)) return false;
    _plan.push_back({Pointer(InputEvent::Type::PointerDown, from)});
    for (int i = 1; i <= kDragFrames; ++i) {
        const float k = static_cast<float>(i) / kDragFrames;
        const Vec2 at{from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k};
        _plan.push_back({Pointer(InputEvent::Type::PointerMove, at)});
    }
    _plan.push_back({Pointer(InputEvent::Type::PointerUp, to)});
    _plan.emplace_back();
    _lastKey = key;
    ++_counts.drags;
    return true;
}

bool AutoplayBot::ClickPoint(const platform::Button& button, Vec2& at) const {
    const platform::SceneObject& object = button.Object();
    if (const auto* rect = object.GetBehaviour<platform::RectTransform>()) {
        const auto r = rect->ScreenRectangle();
        at = {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    } else {
        at = WorldToScreen(object);
    }
    if (!OnScreen(at)) return false;
    platform::EventSystem* events = platform::EventSystem::Current();
    platform::SceneObject* hit = events ? events->RaycastTop(at) : nullptr;
    return hit && (hit == &object || hit->IsDescendantOf(&object));
}

bool AutoplayBot::BumperPoint(const Bump& bump, Vec2& at) const {
    at = WorldToScreen(bump.Object());
    if (!OnScreen(at)) return false;
    // The press must land on this bumper's own collider and not on a HUD element above it.
    platform::Collider* c = platform::Physics::RaycastScreen(at, ~0u, true);
    if (!c || c->Object().GetBehaviourInParent<Bump>() != &bump) return false;
    platform::EventSystem* events = platform::EventSystem::Current();
    platform::SceneObject* hit = events ? events->RaycastTop(at) : nullptr;
    return !hit || hit->GetBehaviourInParent<Tessoric::Quillmoor::MainButton>();
}

Vec2 AutoplayBot::WorldToScreen(const platform::SceneObject& object) const {
    const platform::Camera* camera = platform::Camera::Main();
    if (!camera) return {-1, -1};
    const Vec3 s = camera->WorldToScreenPoint(object.Position());
    return {s.x, s.y};
}

bool AutoplayBot::OnScreen(Vec2 at) const {
    return at.x >= 1 && at.y >= 1 && at.x <= static_cast<float>(_runtime.Inputs().ScreenWidth() - 1) &&
           at.y <= static_cast<float>(_runtime.Inputs().ScreenHeight() - 1);
}

bool AutoplayBot::AimPointFree(Vec2 at) const {
    if (!OnScreen(at)) return false;
    platform::EventSystem* events = platform::EventSystem::Current();
    platform::SceneObject* hit = events ? events->RaycastTop(at) : nullptr;
    if (!hit || !hit->GetBehaviourInParent<Tessoric::Quillmoor::MainButton>()) return false;
    // A lock passes its press on as the main button does, but one that can be paid would unlock on
    // a release in place: the bot aims elsewhere.
    if (const auto* button = hit->GetBehaviourInParent<platform::Button>(); button && button->Interactable()) return false;
    platform::Collider* c = platform::Physics::RaycastScreen(at, ~0u, true);
    return !c || !c->Object().GetBehaviourInParent<Bump>();
}

double AutoplayBot::Income() const {
    if (_income.size() < 2) return 0;
    const double seconds = _income.back().first - _income.front().first;
    return seconds > 0 ? static_cast<double>(_income.back().second - _income.front().second) / seconds : 0;
}

bool AutoplayBot::Blocked(const void* key) const { return _blockedUntil.count(key) > 0; }

std::string AutoplayBot::Signature(const Manager& manager, const Level& level) const {
    // Money moves with every ball; the upgrade counters and the bumpers' slots move only when
    // a purchase, an unlock, a drop or a merge happened.
    std::string s;
    for (int v : {manager.levelIndex(), manager.bumperCountLevel(), manager.ballNumberLevel(), manager.speedLevel(),
                  manager.unlockBumperBoxCount(), manager.unlockShooterCount()})
        s += std::to_string(v) + ":";
    for (const auto& ref : level.bumpers()) {
        const Bump* b = ref.Get();
        if (!Alive(b)) continue;
        // The -Wrestrict false alarm of GCC 12 at -O2 and above (platform/core/CompilerQuirks.h).
        CASHFALL_RESTRICT_FALSE_ALARM_BEGIN
        s += " " + std::to_string(b->index()) + "=" + std::to_string(b->currentNumber());
        CASHFALL_RESTRICT_FALSE_ALARM_END
    }
    return s;
}

}  // namespace app
