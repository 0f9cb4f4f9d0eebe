#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Named notifications for presentation (sounds, counters): gameplay code raises "BumperHit" or
// "Merge" without knowing who listens; the app subscribes what it wants. Listeners run at once,
// on the frame-loop thread, in the order they subscribed. Raising a name nobody listens to costs
// one lookup.
class EventBus {
public:
    using Listener = std::function<void()>;
    // Returns an id for Unsubscribe.
    static int Subscribe(const std::string& name, Listener listener);
    static void Unsubscribe(int id);
    static void Raise(std::string_view name);
    // Raises `name` carrying a number (the bumper's number of a hit); listeners read it with Value.
    static void Raise(std::string_view name, double value);
    // Inside a listener, the number the notification carries; 0 when it carries none.
    static double Value();
    // How often a name was raised since start or the last ResetCounts (reports and tests).
    static long Count(std::string_view name);
    static void ResetCounts();
};

}  // namespace platform
