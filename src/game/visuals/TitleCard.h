#pragma once
#include "platform/core/Behaviour.h"

// The title card (the start panel) greets a new player only: on the first launch, or after a
// reset. Once the first press has put it away it stays away (the "Intro" record), and a game that
// has its "Manager" record starts without it too.
class TitleCard : public platform::Behaviour {
public:
    void OnCreate() override;
    void OnDisable() override;
};
