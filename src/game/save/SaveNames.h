#pragma once
#include <string>

// Names of the game's save records and their keys. The save and load code stays on the classes
// that own the values (Manager, Level, Bump, Nail, Shooter).
class SaveNames {
public:
    static constexpr const char* kManager = "Manager";
    static constexpr const char* kCurrentMoney = "CurrentMoney";
    static constexpr const char* kBumperCountLevel = "BumperCountLevel";
    static constexpr const char* kBallNumberLevel = "BallNumberLevel";
    static constexpr const char* kShotSpeedLevel = "ShotSpeedLevel";
    static constexpr const char* kUnlockBumperBoxCount = "UnlockBumperBoxCount";
    static constexpr const char* kUnlockShooterCount = "UnlockShooterCount";
    static constexpr const char* kLevelIndex = "LevelIndex";
    static constexpr const char* kTotalMoney = "TotalMoney";

    // The level's number in play order and the level index it was counted at: the index wraps
    // with the level files, the number goes on.
    static constexpr const char* kProgress = "Progress";
    static constexpr const char* kLevelNumber = "LevelNumber";

    static constexpr const char* kLevel = "Level";
    static constexpr const char* kShotInterval = "ShotInterval";
    static constexpr const char* kMoneyObjectCount = "MoneyObjectCount";

    // Recent income beside "Manager", for the earnings while away.
    static constexpr const char* kEarnings = "Earnings";
    static constexpr const char* kRate = "Rate";
    static constexpr const char* kSavedAt = "SavedAt";
    // The absence an offer still open pays for, in seconds.
    static constexpr const char* kAwaySeconds = "AwaySeconds";

    // The sound choices (kept by the app's GameAudio).
    static constexpr const char* kSettings = "Settings";
    // Vibration on or off (kept by the app's GameHaptics).
    static constexpr const char* kHaptics = "Haptics";
    // The title card was put away once; with "Manager" gone (a reset) it greets again.
    static constexpr const char* kIntro = "Intro";
    static constexpr const char* kTitleSeen = "TitleSeen";

    static constexpr const char* kPosition = "Position";
    static constexpr const char* kCurrentNumber = "CurrentNumber";

    // "Bumper_{0}" with the slot index: nails from 0, tray boxes from 20.
    static std::string Bumper(int index) { return "Bumper_" + std::to_string(index); }
    // "Nail_{0}" with the nail index; the record's one key has the same name.
    static std::string Nail(int index) { return "Nail_" + std::to_string(index); }
    // A shooter's record and its one key carry the shooter's scene-object name. Names come from
    // data files; the store refuses any that could leave its folder.
    static std::string Shooter(const std::string& objectName) { return objectName; }

    // Whether `name` is a record of the game other than a shooter's ("Manager", "Level",
    // "Progress", "Nail_3", "Bumper_21", ..., in any case): a shooter of that name would read and
    // delete it.
    static bool IsOtherRecord(const std::string& name);
    // Whether two record names may name one file (they differ at most in case).
    static bool SameRecord(const std::string& a, const std::string& b);
};
