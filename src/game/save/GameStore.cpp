/*
 * Looks the store up in the current runtime on each call.
 */
#include "game/save/GameStore.h"

#include "platform/core/Runtime.h"

platform::SaveStore* GameStore::Get() { return platform::Runtime::Current().Store(); }
