#pragma once

namespace app {

// Play stands still (game time scale 0) while any overlay that covers the field holds it: the
// settings panel, the turn-your-phone prompt. Each holder is a bit of its own, so one that lets go
// does not restart play under another. Real time, sound and the UI's own animations go on.
// The holds belong to the run.
class PlayPause {
public:
    enum Holder : unsigned { kSettings = 1u << 0, kTurnPhone = 1u << 1 };
    static void Hold(Holder holder, bool on);
    static bool Held();
};

}  // namespace app
