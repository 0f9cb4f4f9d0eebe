/*
 * Carries a level through its life: Prepare puts one in place, GameStart slides the root in and
 * opens play, Complete or Failed closes it, and NextLevel slides out and begins again. `_state`
 * guards the order, so a call made in the wrong state is logged and changes nothing. Slides finish
 * in tween callbacks, which means the state changes later than the call that asked for it. Pointer
 * events travel apart from this, through the relays to whichever level is current.
 */
#include "framework/Manager.h"

#include <limits>

#include "framework/Extension.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/tween/Tween.h"

namespace Tessoric::Quillmoor {

namespace {
constexpr float kSlideSeconds = 0.25f;
constexpr const char* kWrongState = "stateが不正です";
}  // namespace

void Manager::Fields(platform::FieldVisitor& f) {
    f("_levelRoot", _levelRoot);
    f("_levels", _levels);
    f("_levelSlideInPositon", _levelSlideInPositon);
    f("_levelSlideOutPosition", _levelSlideOutPosition);
    f("_startPanel", _startPanel);
}

void Manager::Prepare() {
    _state = State::PreGame;
    // Destroyed at once: the child count below must not see the old level.
    if (_currentLevel && !_levels.empty()) {
        platform::DestroyImmediate(_currentLevel->Object());
        _currentLevel = {};
    }
    // Without templates, or when the root still has a child after the removal above, the level
    // already in the scene is adopted instead of a new one being made.
    if (_levels.empty() || (_levelRoot && _levelRoot->ChildCount() > 0)) {
        _currentLevel = platform::Ref<Level>(Object().GetBehaviourInChildren<Level>());
        return;
    }
    // Wraps the stored index itself: with three templates, index 3 becomes 0 and the first level
    // comes round again.
    _levelIndex %= static_cast<std::int32_t>(_levels.size());
    const Level* levelTemplate = _levels[static_cast<size_t>(_levelIndex)].Get();
    if (!levelTemplate) {
        platform::Log::Error("Level template " + std::to_string(_levelIndex) + " of " + Object().Name() +
                             " is missing");
        // `_currentLevel` is empty here, so the relays below drop their events.
        return;
    }
    _currentLevel = platform::Ref<Level>(&platform::Instantiate(*levelTemplate, _levelRoot.Get()));
}

void Manager::GameStart() {
    if (_state != State::PreGame) {
        platform::Log::Error(kWrongState);
        return;
    }
    if (!_levelRoot) {
        OnGameStarted();
        _state = State::Game;
        return;
    }
    platform::Ref<Manager> self(this);
    // The state stays PreGame until the slide ends, so Complete and Failed are refused while the
    // level is moving. OnGameStarted also still sees PreGame, because Game is set after it.
    platform::Tween::LocalMove(*_levelRoot, platform::Vec3{0, 0, 0}, kSlideSeconds).OnComplete([self] {
        if (!self) return;
        self->OnGameStarted();
        self->_state = State::Game;
    });
}

void Manager::Complete() {
    if (_state != State::Game) {
        platform::Log::Error(kWrongState);
        return;
    }
    // Set before the routine starts, so a second Complete or Failed is refused while the ending
    // plays.
    _state = State::GameOver;
    StartRoutine(CoComplete());
}

bool Manager::Failed() {
    if (_state != State::Game) {
        platform::Log::Error(kWrongState);
        return false;
    }
    _state = State::GameOver;
    StartRoutine(CoFailed());
    return true;
}

void Manager::Reset() { NextLevel(false); }

// The default ending finishes at once and leaves the state at GameOver; a derived one has to call
// NextLevel itself for play to go on.
platform::Routine Manager::CoComplete() { co_return; }

platform::Routine Manager::CoFailed() { co_return; }

void Manager::NextLevel(bool increment) {
    // The callback may run after this manager is gone, so it holds a reference and checks it
    // rather than using `this`.
    platform::Ref<Manager> self(this);
    auto next = [self, increment] {
        if (!self) return;
        // The root jumps to the entry side before Prepare fills it, so the new level starts out
        // there and GameStart brings it in. With the default positions x runs from 0 to -20, jumps
        // to 20 and slides back to 0.
        if (self->_levelRoot) self->_levelRoot->SetLocalPosition(self->_levelSlideInPositon);
        // Without templates the index only grows; it stops at the 32-bit end instead of wrapping.
        if (increment && self->_levelIndex < std::numeric_limits<std::int32_t>::max()) ++self->_levelIndex;
        self->Prepare();
        self->GameStart();
    };
    // With no root there is nothing to slide, and the whole change of level happens inside this
    // call.
    if (!_levelRoot) {
        next();
        return;
    }
    platform::Tween::LocalMove(*_levelRoot, _levelSlideOutPosition, kSlideSeconds).OnComplete(next);
}

void Manager::OnMainButtonDown(platform::BaseEventData* e) {
    // Hidden before the event is converted, so even an empty event dismisses the panel.
    if (_startPanel) _startPanel->SetActive(false);
    if (auto* p = Extension::ToPointer(e)) OnMainButtonDown(*p);
}
void Manager::OnMainButtonBeginDrag(platform::BaseEventData* e) {
    if (auto* p = Extension::ToPointer(e)) OnMainButtonBeginDrag(*p);
}
void Manager::OnMainButtonDrag(platform::BaseEventData* e) {
    if (auto* p = Extension::ToPointer(e)) OnMainButtonDrag(*p);
}
void Manager::OnMainButtonEndDrag(platform::BaseEventData* e) {
    if (auto* p = Extension::ToPointer(e)) OnMainButtonEndDrag(*p);
}
void Manager::OnMainButtonUp(platform::BaseEventData* e) {
    if (auto* p = Extension::ToPointer(e)) OnMainButtonUp(*p);
}
void Manager::OnMainButtonClick(platform::BaseEventData* e) {
    if (auto* p = Extension::ToPointer(e)) OnMainButtonClick(*p);
}

// The pointer overloads end up here once the event is converted. Being virtual, these let a
// derived manager act on an event before the level gets it, or keep it back.
void Manager::OnMainButtonDown(platform::PointerEventData& e) {
    if (_currentLevel) _currentLevel->OnMainButtonDown(e);
}
void Manager::OnMainButtonBeginDrag(platform::PointerEventData& e) {
    if (_currentLevel) _currentLevel->OnMainButtonBeginDrag(e);
}
void Manager::OnMainButtonDrag(platform::PointerEventData& e) {
    if (_currentLevel) _currentLevel->OnMainButtonDrag(e);
}
void Manager::OnMainButtonEndDrag(platform::PointerEventData& e) {
    if (_currentLevel) _currentLevel->OnMainButtonEndDrag(e);
}
void Manager::OnMainButtonUp(platform::PointerEventData& e) {
    if (_currentLevel) _currentLevel->OnMainButtonUp(e);
}
void Manager::OnMainButtonClick(platform::PointerEventData& e) {
    if (_currentLevel) _currentLevel->OnMainButtonClick(e);
}

}  // namespace Tessoric::Quillmoor
