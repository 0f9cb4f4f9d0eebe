#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/field/MoneyText.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec2.h"

namespace platform {
class SceneObject;
}

// A rectangle in a popup root's local space (canvas pixels, y up).
struct PopupBox {
    float x0, y0, x1, y1;
    bool Meets(const PopupBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// Where popups may go in their root: between the field's side walls, above a floor, and off
// what they must never cover (the level's title, the HUD, the bumpers' numbers).
struct PopupRoom {
    float left = -1e30f, right = 1e30f;
    // The lowest a popup's letters may reach: the goal's bright line would run through the digits
    // of a "$" popup that starts at the ball there, so its popups start just above it where
    // there is room.
    float floor = -1e30f;
    std::vector<PopupBox> keepOut;
};

// The popups of one kind under one root: at most `capacity` objects, made from the template as
// they are first needed and switched off between uses, animated together in one flat list.
//
// A popup keeps from when it is shown until it has faded out a footprint in its root: the box
// its text sweeps while it rises. A new amount near a popup that is still collecting (young,
// not yet rising away) joins it, and that popup's number rises to the sum; otherwise it takes the
// nearest free spot whose footprint meets no other popup's and nothing the room keeps out.
// With no such spot, a "$" amount waits and is shown as soon as one frees up, a "+" amount is
// left out. A popup that nothing joins keeps its sequence exactly.
class PopupPool {
public:
    // Empties the pool: its objects belong to a level that is over, or were destroyed.
    void Reset(MoneyText* prefab, platform::SceneObject* root, MoneyText::Kind kind, size_t capacity);

    // Shows `amount` for something at local point `at` of the root.
    void Show(int64_t amount, platform::Vec2 at, const PopupRoom& room);
    // Advances every popup by `dt` seconds and places waiting amounts where they now fit.
    void Update(float dt, const PopupRoom& room);

    struct Popup {
        platform::Ref<MoneyText> text;
        platform::Vec2 start;  // the local position it was shown at
        PopupBox footprint;
        float seconds = 0;     // into its sequence
        float hold = 0;        // seconds it still waits, fully shown, for more amounts to join
        float held = 0;        // seconds it has waited so
        int64_t amount = 0;    // the sum it shows
        bool live = false;
    };
    // Every popup made so far, live or switched off.
    const std::vector<Popup>& Popups() const { return _popups; }
    size_t LiveCount() const;
    // "$" popups whose sequence, counted to its end, has not yet ended (a saved level's count).
    size_t UnfinishedCount() const;
    // Amounts that wait for a free spot.
    size_t WaitingCount() const { return _waiting.size(); }

private:
    struct Waiting {
        platform::Vec2 at;
        int64_t amount;
    };
    // Joins a collecting popup near `at`, or places a new one; false when neither was possible.
    bool Place(int64_t amount, platform::Vec2 at, const PopupRoom& room);
    // Adds the amount to the nearest collecting popup whose text it would cross (`own`: the
    // footprint it would have alone).
    bool Join(int64_t amount, platform::Vec2 at, const PopupBox& own, const PopupRoom& room);
    // The footprint of the popup of `amount` shown at `at`.
    PopupBox Footprint(platform::Vec2 at, int64_t amount) const;
    bool Free(const PopupBox& box, const PopupRoom& room, const Popup* except) const;
    // Whether a popup is free or can still be made; the free or new one.
    bool HasSlot() const;
    Popup* Slot();

    platform::Ref<MoneyText> _prefab;
    platform::Ref<platform::SceneObject> _root;
    MoneyText::Kind _kind = MoneyText::Kind::GoalMoney;
    size_t _capacity = 0;
    float _fontSize = 24;
    std::vector<Popup> _popups;
    std::vector<Waiting> _waiting;
    // End times, in this pool's clock, of "$" popups that have faded but whose sequence has not ended.
    std::vector<double> _ending;
    double _clock = 0;
};
