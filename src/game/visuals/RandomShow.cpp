/*
 * A countdown in OnFrame flips between the hidden and the shown phase, drawing a random length for
 * each new one. HideAll clears the list before a selection is made, so picks from an earlier phase
 * do not linger.
 */
#include "game/visuals/RandomShow.h"

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<RandomShow>("RandomShow");
}

void RandomShow::Fields(platform::FieldVisitor& f) {
    f("_showlist", _showlist);
    f("_changeInterval", _changeInterval);
    f("_waitInterval", _waitInterval);
    f("_showTwoProbility", _showTwoProbility);
    f("_showThreeProbility", _showThreeProbility);
    f("_timer", _timer);
}

void RandomShow::OnFirstFrame() {
    HideAll();
    _isWait = true;
    // The first wait is half the minimum, 10 seconds by default, and replaces the _timer value
    // read through Fields.
    _timer = _waitInterval.x * 0.5f;
}

// A new phase's length is added to what is left of the old one, so the overshoot of the last
// frame is carried over.
void RandomShow::OnFrame() {
    _timer -= platform::Time::Delta();
    if (_timer > 0) return;
    if (_isWait) {
        _timer += platform::Random::Range(_changeInterval.x, _changeInterval.y);
        ShowRandomSelection();
        _isWait = false;
    } else {
        HideAll();
        _timer += platform::Random::Range(_waitInterval.x, _waitInterval.y);
        _isWait = true;
    }
}

void RandomShow::HideAll() {
    for (auto& o : _showlist)
        if (o) o->SetActive(false);
}

std::vector<int> RandomShow::ShowRandomSelection() {
    HideAll();
    int r = platform::Random::Range(0, 100);
    // One roll decides both extras. With the defaults, 3 passes both tests and gives three picks,
    // 10 gives two and 50 gives one.
    int picks = 1 + (r < _showThreeProbility ? 1 : 0) + (r < _showTwoProbility ? 1 : 0);
    std::vector<int> picked;
    // An empty list has nothing to show.
    if (_showlist.empty()) return picked;
    for (int i = 0; i < picks; ++i) {
        int index = platform::Random::Range(0, static_cast<int>(_showlist.size()));
        // An index is returned even when its reference is empty and nothing is shown.
        picked.push_back(index);
        if (auto& o = _showlist[static_cast<size_t>(index)]) o->SetActive(true);
    }
    return picked;
}
