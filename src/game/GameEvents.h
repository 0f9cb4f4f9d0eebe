#pragma once

// Names of the notifications the game raises on the event bus and the presentation (sounds,
// reports) subscribes to. Both sides use these, so a misspelt name does not compile.
namespace GameEvents {
inline constexpr const char* kShot = "Shot";
inline constexpr const char* kBumperHit = "BumperHit";  // carries the bumper's number
inline constexpr const char* kMerge = "Merge";
inline constexpr const char* kCash = "Cash";
inline constexpr const char* kPurchase = "Purchase";
inline constexpr const char* kUnlock = "Unlock";
inline constexpr const char* kLevelComplete = "LevelComplete";
// A tap on something the player cannot afford (or use yet).
inline constexpr const char* kRefused = "Refused";
// Away earnings were collected: coins fly to the money.
inline constexpr const char* kAwayCollected = "AwayCollected";
}  // namespace GameEvents
