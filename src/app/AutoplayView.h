#pragma once
#include <vector>

#include "game/economy/Amount.h"

namespace platform {
class Button;
}

namespace app {

// What the autoplay bot sees when it decides: the HUD's money, prices and numbers, the buttons a
// finger can reach, the nails and bumpers on the field, and what it has watched the balls do.
// A policy decides from this alone, so it knows no more than a player looking at the screen.
struct AutoplayView {
    enum class Kind { Bumper, BallNumber, Speed, Nail, Shooter };
    // A purchase or unlock button on screen, with the price it shows.
    struct Offer {
        Kind kind;
        Amount price;
        bool clickable;  // the button takes a press now (money enough, and room for a bumper)
        platform::Button* button;
        int spot = -1;  // for a nail unlock: its entry in `spots`
    };
    // A nail of the field.
    struct Spot {
        float height;         // world y: higher nails meet the balls first
        bool unlocked;
        Amount bumper;        // number of the bumper on it, 0 when it is free
        double passesPerSecond;  // balls seen passing within a bumper's reach of it
    };

    Amount money = 0;
    double income = 0;          // money earned per second over the last half minute
    double goalLeft = 0;        // money still to earn before the level's goal (the goal bar)
    double shotsPerSecond = 0;  // volleys times unlocked shooters, at the cadence the shots come
    Amount ballNumber = 0;      // the HUD's ball number
    Amount ballNumberStep = 0;  // what one ball-number purchase adds to it
    Amount newBumperNumber = 0; // the HUD's number of a bought bumper
    float speedFactor = 1;      // what one shot-speed purchase multiplies the interval by
    bool speedMaxed = false;    // the speed button shows "Max"
    int unlockedShooters = 1;
    bool trayFull = false;
    std::vector<Amount> tray;   // numbers of the bumpers waiting in the tray
    std::vector<Spot> spots;
    std::vector<Offer> offers;  // every purchase button shown, clickable or not

    int FreeNails() const {
        int n = 0;
        for (const Spot& s : spots) n += s.unlocked && s.bumper == 0;
        return n;
    }
    int LockedNails() const {
        int n = 0;
        for (const Spot& s : spots) n += !s.unlocked;
        return n;
    }
};

}  // namespace app
