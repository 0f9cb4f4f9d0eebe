#pragma once
#include <functional>

namespace platform {

// Whether the app is paused because its window is minimised or it went to the background.
// The host sets it; services with their own clock (audio) listen and pause with it.
class AppPause {
public:
    using Listener = std::function<void(bool paused)>;
    static void AddListener(Listener listener);
    static bool Paused();
    static void Set(bool paused);
};

}  // namespace platform
