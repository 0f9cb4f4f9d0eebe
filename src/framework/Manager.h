#pragma once
#include <cstdint>
#include <vector>

#include "framework/Level.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/math/Vec3.h"
#include "platform/ui/PointerEventData.h"

namespace Tessoric::Quillmoor {

// Runs one level at a time: creates or finds it under the level root, slides the root in, keeps
// the game state, ends the level as complete or failed and slides the next one in. It knows
// nothing of the game's rules; a derived manager fills in Prepare, CoComplete and CoFailed and
// must call Prepare when created and GameStart on its first frame.
class Manager : public platform::Behaviour {
public:
    enum class State : std::int32_t { PreGame = 0, Game = 1, GameOver = 2 };

    void Fields(platform::FieldVisitor& f) override;

    State state() const { return _state; }
    // Valid only in Game: moves to GameOver and runs CoComplete (error logged otherwise).
    void Complete();
    // Valid only in Game: moves to GameOver and runs CoFailed; false when the state was wrong.
    bool Failed();
    // Replays the current level index.
    virtual void Reset();
    // Number of level templates the index wraps at; 0 when the level is the one placed in the scene.
    std::int32_t levelCount() const { return static_cast<std::int32_t>(_levels.size()); }

    // Public relays of the main button's events (also callable from UI bindings).
    void OnMainButtonDown(platform::BaseEventData* e);
    void OnMainButtonBeginDrag(platform::BaseEventData* e);
    void OnMainButtonDrag(platform::BaseEventData* e);
    void OnMainButtonEndDrag(platform::BaseEventData* e);
    void OnMainButtonUp(platform::BaseEventData* e);
    void OnMainButtonClick(platform::BaseEventData* e);

protected:
    virtual void Prepare();
    virtual void GameStart();
    virtual void OnGameStarted() {}
    virtual platform::Routine CoComplete();
    virtual platform::Routine CoFailed();
    // Slides out, then prepares and starts the next level (increment) or the same one.
    virtual void NextLevel(bool increment);
    virtual void OnMainButtonDown(platform::PointerEventData& e);
    virtual void OnMainButtonBeginDrag(platform::PointerEventData& e);
    virtual void OnMainButtonDrag(platform::PointerEventData& e);
    virtual void OnMainButtonEndDrag(platform::PointerEventData& e);
    virtual void OnMainButtonUp(platform::PointerEventData& e);
    virtual void OnMainButtonClick(platform::PointerEventData& e);

    // The level templates in play order (empty when the level is placed in the scene).
    const std::vector<platform::Ref<Level>>& levelTemplates() const { return _levels; }

    platform::Ref<platform::SceneObject> _levelRoot;
    platform::Vec3 _levelSlideInPositon{20, 0, 0};
    platform::Ref<Level> _currentLevel;
    std::int32_t _levelIndex = 0;

private:
    std::vector<platform::Ref<Level>> _levels;
    platform::Vec3 _levelSlideOutPosition{-20, 0, 0};
    platform::Ref<platform::SceneObject> _startPanel;
    State _state = State::PreGame;
};

}  // namespace Tessoric::Quillmoor
