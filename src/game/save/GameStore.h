#pragma once
#include "platform/save/SaveStore.h"

// The save store the game writes its records to: the runtime's store.
class GameStore {
public:
    // Null only in a runtime without a store (a test that does not save).
    static platform::SaveStore* Get();
};
