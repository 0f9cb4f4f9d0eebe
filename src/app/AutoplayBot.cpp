#include "app/AutoplayBot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "app/AutoplayFieldReader.h"
#include "framework/MainButton.h"
#include "game/bumpers/Box.h"
#include "game/bumpers/Bump.h"
#include "game/bumpers/Nail.h"
#include "game/bumpers/Shooter.h"
#include "game/economy/Manager.h"
#include "game/economy/PlayerData.h"
#include "game/field/Level.h"
#include "game/field/MultipleArea.h"
#include "game/field/PhysicsSimulator.h"
#include "platform/ads/AdSandbox.h"
#include "platform/ads/AdSandboxView.h"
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
// A shooter adds a whole stream of balls: the bot saves up for one once the money earned in this
// many seconds of play would pay for it.
constexpr double kShooterPaysSeconds = 150;
// Seconds of play over which the income is measured.
constexpr double kIncomeWindow = 30;

InputEvent Pointer(InputEvent::Type type, Vec2 at) {
    InputEvent e;
    e.type = type;
    e.position = at;
    return e;
}

bool Alive(const Bump* b) { return b && b->Object().ActiveInHierarchy(); }

}  // namespace

AutoplayBot::AutoplayBot(platform::Runtime& runtime) : _runtime(runtime) {}

void AutoplayBot::BeforeFrame() {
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
bool AutoplayBot::PlanCloseOverlay() {
    platform::EventSystem* events = platform::EventSystem::Current();
    const Vec2 size{static_cast<float>(_runtime.Inputs().ScreenWidth()),
                    static_cast<float>(_runtime.Inputs().ScreenHeight())};
    platform::SceneObject* hit = events ? events->RaycastTop({size.x / 2, size.y / 2}) : nullptr;
    if (!hit || !hit->GetBehaviourInParent<platform::AdSandboxView>()) return false;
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
        if (PlanMerge(level) || PlanPlace(level) || PlanPurchase(manager, level)) return;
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

// A tray bumper goes onto the free unlocked nail highest in the field, where most balls pass.
bool AutoplayBot::PlanPlace(Level& level) {
    Bump* source = nullptr;
    for (const auto& ref : level.bumpers()) {
        Bump* b = ref.Get();
        if (Alive(b) && b->containerBox() && !Blocked(b) && (!source || b->currentNumber() > source->currentNumber()))
            source = b;
    }
    if (!source) return false;
    Nail* best = nullptr;
    for (const auto& ref : level.nails()) {
        Nail* n = ref.Get();
        // A nail hides itself while a bumper sits on it.
        if (!n || !n->isUnlock() || !n->Object().ActiveInHierarchy() || Blocked(n)) continue;
        if (!best || n->Object().Position().y > best->Object().Position().y) best = n;
    }
    Vec2 from;
    return best && BumperPoint(*source, from) && PlanDrag(from, WorldToScreen(best->Object()), source);
}

// The value rule: the cheapest affordable upgrade, where a bumper counts only while it has
// somewhere to go (a free nail, or an empty tray to merge in) and a nail only when no unlocked nail
// is free. A shooter unlock comes first once it pays: the bot then saves up for it.
bool AutoplayBot::PlanPurchase(Manager& manager, Level& level) {
    const PlayerData* data = manager.playerData();
    if (!data) return false;
    int freeNails = 0, lockedNails = 0, trayBumpers = 0;
    for (const auto& ref : level.nails()) {
        const Nail* n = ref.Get();
        if (!n) continue;
        if (!n->isUnlock()) ++lockedNails;
        else if (n->Object().ActiveInHierarchy()) ++freeNails;
    }
    for (const auto& ref : level.bumpers())
        if (Alive(ref.Get()) && ref->containerBox()) ++trayBumpers;

    struct Offer {
        platform::Button* button;
        int price;
    };
    std::vector<Offer> offers;
    auto offer = [&](platform::Button* button, int price) {
        if (button && button->Interactable() && button->Object().ActiveInHierarchy() && !Blocked(button))
            offers.push_back({button, price});
    };

    auto unlockPrice = [&](const std::vector<std::int32_t>& list, int count) {
        return list.empty() ? std::numeric_limits<int>::max() : data->UnlockPrice(list, count, manager.levelIndex());
    };
    for (const auto& ref : level.shooters()) {
        Shooter* s = ref.Get();
        if (!s || s->isUnlock()) continue;
        const int price = unlockPrice(data->shooterUnlockPriceList, manager.unlockShooterCount());
        if (static_cast<double>(price) > Income() * kShooterPaysSeconds) break;
        auto* button = AutoplayFieldReader::Ref<platform::Button>(*s, "_unlockButton");
        if (manager.currentMoney() < price) return false;  // saving up
        offer(button, price);
        break;
    }
    // The money saved for a shooter goes to the shooter, not to whatever is cheaper.
    if (offers.empty()) {
        auto hud = [&](const char* field) { return AutoplayFieldReader::Ref<platform::Button>(manager, field); };
        if (freeNails > trayBumpers || trayBumpers == 0)
            offer(hud("_addBumperButton"), data->AddBumperPrice(manager.bumperCountLevel()));
        offer(hud("_addNumberButton"), data->BallNumberPrice(manager.ballNumberLevel()));
        offer(hud("_addSpeedButton"), data->ShootSpeedPrice(manager.speedLevel()));
        if (lockedNails > 0 && freeNails == 0) {
            for (const auto& ref : level.nails()) {
                Nail* n = ref.Get();
                if (!n || n->isUnlock()) continue;
                offer(AutoplayFieldReader::Ref<platform::Button>(*n, "_unlockButton"),
                      unlockPrice(data->bumperBoxUnlockPriceList, manager.unlockBumperBoxCount()));
                break;
            }
        }
    }

    std::sort(offers.begin(), offers.end(), [](const Offer& a, const Offer& b) { return a.price < b.price; });
    for (const Offer& o : offers) {
        Vec2 at;
        if (ClickPoint(*o.button, at)) {
            PlanClick(at, o.button);
            return true;
        }
        _blockedUntil[o.button] = _runtime.FrameCount() + kBlockFrames;
    }
    return false;
}

// Aims as a player does with the preview: presses the main button, drags across a fan of aim
// points (one towards each field bumper, and a spread around straight down), reads the forecast
// path after each, and settles on the one worth most; then holds, which also speeds up the
// shots. Aim points lie where only the main button takes a press.
void AutoplayBot::PlanAim(Level& level) {
    if (level.shooters().empty() || !level.shooters().front() || !level.shooters().front()->initPos) return;
    const platform::SceneObject& launch = *level.shooters().front()->initPos;
    const Vec2 origin = WorldToScreen(launch);
    std::vector<Vec2> candidates;
    auto along = [&](Vec2 towards, std::initializer_list<float> fractions) {
        const Vec2 d{towards.x - origin.x, towards.y - origin.y};
        for (float t : fractions) {
            const Vec2 p{origin.x + d.x * t, origin.y + d.y * t};
            if (AimPointFree(p)) {
                candidates.push_back(p);
                return;
            }
        }
    };
    if (_hasLastAim) along(_lastAim, {1.0f, 0.8f, 1.2f});
    for (const auto& ref : level.bumpers()) {
        const Bump* b = ref.Get();
        if (!Alive(b) || !b->parentNail() || b->Object().Position().y >= launch.Position().y) continue;
        along(WorldToScreen(b->Object()), {0.5f, 0.35f, 0.65f, 0.2f, 0.8f});
    }
    for (float degrees : {0.0f, -12.0f, 12.0f, -25.0f, 25.0f, -40.0f, 40.0f, -55.0f, 55.0f}) {
        const float a = degrees * 3.14159265f / 180;
        along({origin.x + 200 * std::sin(a), origin.y - 200 * std::cos(a)}, {1.0f, 0.7f, 1.4f});
    }
    if (candidates.empty()) return;
    if (candidates.size() > kMaxAimCandidates) candidates.resize(kMaxAimCandidates);
    ++_counts.aims;

    const Vec2 first = candidates.front();
    const Vec2 press{first.x, first.y + 1.5f * platform::EventSystem::kDragThreshold};
    _plan.push_back({Pointer(InputEvent::Type::PointerDown, AimPointFree(press) ? press : first)});
    _plan.push_back({Pointer(InputEvent::Type::PointerMove, first)});
    if (candidates.size() == 1 || !level.simulateLine()) {
        HoldAim(first);
        return;
    }
    _sweep = Sweep{platform::Ref<Level>(&level), std::move(candidates), {}, 1};
}

void AutoplayBot::ContinueSweep() {
    Level* level = _sweep->level.Get();
    if (!level) {
        _sweep.reset();
        _plan.push_back({Pointer(InputEvent::Type::PointerUp, _lastAim)});
        return;
    }
    _sweep->scores.push_back(ForecastWorth(*level));
    if (_sweep->next < _sweep->points.size()) {
        _plan.push_back({Pointer(InputEvent::Type::PointerMove, _sweep->points[_sweep->next++])});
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
    double number = manager->ballNumber(), copies = 1;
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
                number += b->currentNumber();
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
        s += " " + std::to_string(b->index()) + "=" + std::to_string(b->currentNumber());
    }
    return s;
}

}  // namespace app
