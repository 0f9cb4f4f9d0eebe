#pragma once
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec2.h"

// Alternates hidden and shown phases of random length; each shown phase shows one, two or three
// random picks of `_showlist` (picks are independent, so one object may be picked twice).
class RandomShow : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnFirstFrame() override;
    void OnFrame() override;

protected:
    // Hides every candidate, then shows a random selection; gives back the picked indices.
    std::vector<int> ShowRandomSelection();
    void HideAll();

private:
    std::vector<platform::Ref<platform::SceneObject>> _showlist;
    platform::Vec2 _changeInterval{10, 20};  // seconds of a shown phase, min and max
    platform::Vec2 _waitInterval{20, 60};    // seconds of a hidden phase, min and max
    int _showTwoProbility = 20;              // percent
    int _showThreeProbility = 5;             // percent
    float _timer = 0;                        // seconds left in the current phase
    bool _isWait = true;
};
