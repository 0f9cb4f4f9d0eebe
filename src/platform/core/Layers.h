#pragma once
#include <string>
#include <vector>

namespace platform {

// Named layers of scene objects (at most 32); index 0 is "Default". A name gets its index the
// first time code or data mentions it, so data files can introduce layers.
class Layers {
public:
    static int Index(const std::string& name);
    // -1 when the name was never mentioned.
    static int Find(const std::string& name);
    static std::string Name(int index);
    // Bit mask of the named layers, for overlap searches.
    static unsigned Mask(const std::vector<std::string>& names);
    static constexpr int kMax = 32;
};

}  // namespace platform
