#include "game/field/PopupPool.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <string>

#include "platform/core/Lifecycle.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {

using Kind = MoneyText::Kind;

// A text's width is estimated on the wide side, so that the box never falls short of the drawn
// letters: most letters at 0.85 of the font size, a point or comma at 0.4, and the outline's
// pixels on both sides. A line is 1.15 font sizes high.
constexpr float kLetter = 0.85f, kNarrowLetter = 0.4f, kOutline = 3, kLine = 1.15f;
// How far a popup rises over its sequence, and how far the in-back start of the "$" rise first
// dips below its starting point.
constexpr float kMoneyRise = 50, kNumberRise = 40, kMoneyDip = 5;
// A "$" popup collects amounts until it begins to rise away; each amount that joins it holds it
// at full view this much longer, up to a limit, so a steady stream of balls does not keep one
// popup up for ever. A "+" popup collects only in its first moments.
constexpr float kMoneyCollect = 0.6f, kNumberCollect = 0.2f, kHoldPerJoin = 0.4f, kMaxHold = 1.2f;
// Amounts that wait for a spot, at most.
constexpr size_t kMaxWaiting = 32;

float CollectFor(Kind kind) { return kind == Kind::GoalMoney ? kMoneyCollect : kNumberCollect; }

// Spots tried around the wanted one, nearest first, in half widths across and half lines up
// (a little dearer below than above, since popups rise): its own, then aside and up.
struct Offset {
    signed char across, up;
};
const std::array<Offset, 77>& Offsets() {
    static const std::array<Offset, 77> offsets = [] {
        std::array<Offset, 77> o{};
        size_t n = 0;
        const signed char across[] = {0, 1, -1, 2, -2, 3, -3, 4, -4, 6, -6};
        const signed char up[] = {0, 1, 2, 3, 4, -1, -2};
        for (signed char a : across)
            for (signed char u : up) o[n++] = {a, u};
        std::stable_sort(o.begin(), o.end(), [](Offset x, Offset y) {
            auto cost = [](Offset f) { return static_cast<float>(std::abs(f.across)) + (f.up < 0 ? 1.5f : 1.0f) * static_cast<float>(std::abs(f.up)); };
            return cost(x) < cost(y);
        });
        return o;
    }();
    return offsets;
}

}  // namespace

void PopupPool::Reset(MoneyText* prefab, platform::SceneObject* root, MoneyText::Kind kind, size_t capacity) {
    _prefab = platform::Ref<MoneyText>(prefab);
    _root = platform::Ref<platform::SceneObject>(root);
    _kind = kind;
    _capacity = capacity;
    _popups.clear();
    _waiting.clear();
    _ending.clear();
    const platform::Text* text = prefab ? prefab->text() : nullptr;
    _fontSize = text ? static_cast<float>(text->FontSize()) : 24.0f;
}

size_t PopupPool::LiveCount() const {
    return static_cast<size_t>(std::count_if(_popups.begin(), _popups.end(), [](const Popup& p) { return p.live && p.text; }));
}

size_t PopupPool::UnfinishedCount() const {
    return LiveCount() + static_cast<size_t>(std::count_if(_ending.begin(), _ending.end(), [&](double t) { return t > _clock; }));
}

PopupBox PopupPool::Footprint(platform::Vec2 at, int64_t amount) const {
    float width = 2 * kOutline;
    for (char c : MoneyText::TextFor(_kind, amount))
        width += (c == '.' || c == ',' ? kNarrowLetter : kLetter) * _fontSize;
    const float half = width / 2, line = kLine * _fontSize;
    const bool money = _kind == Kind::GoalMoney;
    return {at.x - half, at.y - line / 2 - (money ? kMoneyDip : 0), at.x + half,
            at.y + line / 2 + (money ? kMoneyRise : kNumberRise)};
}

bool PopupPool::Free(const PopupBox& box, const PopupRoom& room, const Popup* except) const {
    if (box.x0 < room.left - 0.5f || box.x1 > room.right + 0.5f) return false;
    for (const PopupBox& k : room.keepOut)
        if (box.Meets(k)) return false;
    for (const Popup& p : _popups)
        if (p.live && &p != except && box.Meets(p.footprint)) return false;
    return true;
}

bool PopupPool::HasSlot() const {
    if (_popups.size() < _capacity && _prefab && _root) return true;
    for (const Popup& p : _popups)
        if (!p.live || !p.text) return true;
    return false;
}

PopupPool::Popup* PopupPool::Slot() {
    std::erase_if(_popups, [](const Popup& p) { return !p.text; });
    for (Popup& p : _popups)
        if (!p.live) return &p;
    MoneyText* prefab = _prefab.Get();
    platform::SceneObject* root = _root.Get();
    if (_popups.size() >= _capacity || !prefab || !root) return nullptr;
    MoneyText& made = platform::Instantiate(*prefab, root);
    _popups.push_back({});
    _popups.back().text = platform::Ref<MoneyText>(&made);
    return &_popups.back();
}

bool PopupPool::Join(int64_t amount, platform::Vec2 at, const PopupBox& own, const PopupRoom& room) {
    const float line = kLine * _fontSize, half = (own.x1 - own.x0) / 2;
    Popup* best = nullptr;
    float bestDistance = 0;
    for (Popup& p : _popups) {
        if (!p.live || !p.text || p.seconds > CollectFor(_kind) || p.held >= kMaxHold) continue;
        const float reach = (p.footprint.x1 - p.footprint.x0) / 2 + half;
        const float dx = std::fabs(p.start.x - at.x), dy = std::fabs(p.start.y - at.y);
        if (dx >= reach || dy >= line) continue;
        const float d = dx + dy;
        if (!best || d < bestDistance) best = &p, bestDistance = d;
    }
    if (!best) return false;
    const int64_t sum = best->amount > INT64_MAX - amount ? INT64_MAX : best->amount + amount;
    // A sum that needs more letters must still fit beside its neighbours; if not, this popup
    // takes no more and goes on its way.
    PopupBox grown = Footprint(best->start, sum);
    if (grown.x1 - grown.x0 > best->footprint.x1 - best->footprint.x0) {
        if (!Free(grown, room, best)) {
            best->held = kMaxHold;
            best->hold = 0;
            return false;
        }
        best->footprint = grown;
        if (MoneyText* m = best->text.Get())
            if (auto* rect = m->Object().GetBehaviour<platform::RectTransform>())
                rect->SetSizeDelta({grown.x1 - grown.x0, line});
    }
    best->amount = sum;
    if (MoneyText* m = best->text.Get()) m->SetAmount(_kind, sum);
    if (_kind == Kind::GoalMoney) best->hold = std::min(kMaxHold - best->held, best->hold + kHoldPerJoin);
    return true;
}

bool PopupPool::Place(int64_t amount, platform::Vec2 at, const PopupRoom& room) {
    const PopupBox own = Footprint(at, amount);
    if (Join(amount, at, own, room)) return true;
    if (!HasSlot()) return false;
    const float half = (own.x1 - own.x0) / 2, line = kLine * _fontSize;
    // Inside the walls: the popup's text stays between their inner edges.
    float from = room.left + half, to = room.right - half;
    if (from > to) from = to = (room.left + room.right) / 2;
    // Above the floor where there is room, its lowest clear spot first; where a crowd leaves none
    // there, at the ball as before, since an amount shown late reads worse than one on the line.
    const bool floorMatters = own.y0 - line < room.floor;  // the lowest spot tried is a line down
    for (const bool aboveFloor : {true, false}) {
        if (!aboveFloor && !floorMatters) break;
        const float lift = aboveFloor ? std::max(0.0f, room.floor - own.y0) : 0;
        const platform::Vec2 want{std::clamp(at.x, from, to), at.y + lift};
        for (Offset o : Offsets()) {
            const platform::Vec2 spot{want.x + static_cast<float>(o.across) * half, want.y + static_cast<float>(o.up) * line / 2};
            const float dx = spot.x - at.x, dy = spot.y - at.y;
            const PopupBox b{own.x0 + dx, own.y0 + dy, own.x1 + dx, own.y1 + dy};
            if ((aboveFloor && b.y0 < room.floor - 0.5f) || !Free(b, room, nullptr)) continue;
            Popup* slot = Slot();
            MoneyText* m = slot ? slot->text.Get() : nullptr;
            if (!m) return false;
            platform::SceneObject& obj = m->Object();
            obj.SetLocalPosition({spot.x, spot.y, 0});
            if (auto* rect = obj.GetBehaviour<platform::RectTransform>()) rect->SetSizeDelta({b.x1 - b.x0, line});
            if (_kind == Kind::GoalMoney) m->ShowGoalMoney(amount);
            else m->ShowAddNumber(amount);
            obj.SetActive(true);
            *slot = Popup{slot->text, spot, b, 0, 0, 0, amount, true};
            return true;
        }
    }
    return false;
}

void PopupPool::Show(int64_t amount, platform::Vec2 at, const PopupRoom& room) {
    if (Place(amount, at, room) || _kind != Kind::GoalMoney) return;
    // No spot now: the amount waits, with any other waiting next to it.
    const PopupBox own = Footprint(at, amount);
    const float line = kLine * _fontSize, width = own.x1 - own.x0;
    Waiting* near = nullptr;
    float nearest = 0;
    for (Waiting& w : _waiting) {
        float d = std::fabs(w.at.x - at.x) + std::fabs(w.at.y - at.y);
        bool close = std::fabs(w.at.x - at.x) < width && std::fabs(w.at.y - at.y) < line;
        if ((close || _waiting.size() >= kMaxWaiting) && (!near || d < nearest)) near = &w, nearest = d;
    }
    if (near) near->amount = near->amount > INT64_MAX - amount ? INT64_MAX : near->amount + amount;
    else _waiting.push_back({at, amount});
}

void PopupPool::Update(float dt, const PopupRoom& room) {
    _clock += dt;
    std::erase_if(_ending, [&](double t) { return t <= _clock; });
    const float faded = MoneyText::FadedAt(_kind), ends = MoneyText::EndsAt(_kind);
    for (Popup& p : _popups) {
        MoneyText* m = p.text.Get();
        if (!p.live || !m) continue;
        // A popup that amounts joined waits at the end of its collecting time, fully shown.
        float step = dt;
        if (p.hold > 0 && p.seconds + step > kMoneyCollect) {
            float wait = std::min(p.hold, p.seconds + step - std::max(p.seconds, kMoneyCollect));
            p.hold -= wait;
            p.held += wait;
            step -= wait;
        }
        p.seconds += step;
        m->Apply(_kind, std::min(p.seconds, faded), p.start);
        if (p.seconds >= faded) {
            p.live = false;
            m->Object().SetActive(false);
            if (_kind == Kind::GoalMoney) _ending.push_back(_clock + (ends - faded));
        }
    }
    for (size_t i = 0; i < _waiting.size();) {
        if (Place(_waiting[i].amount, _waiting[i].at, room)) _waiting.erase(_waiting.begin() + static_cast<long>(i));
        else ++i;
    }
}
