#pragma once

// Names of the actions that buttons in data files call ("onClick" of a Button). The game binds
// them under these names; code that presses buttons by action (tests, the bot) uses them too.
namespace ClickActions {
inline constexpr const char* kAddBumper = "Manager.AddBumper";
inline constexpr const char* kAddNumber = "Manager.AddNumber";
inline constexpr const char* kAddSpeed = "Manager.AddSpeed";
inline constexpr const char* kUnlockNail = "Nail.Unlock";
inline constexpr const char* kUnlockShooter = "Shooter.Unlock";
}  // namespace ClickActions
