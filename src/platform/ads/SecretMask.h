#pragma once
#include <string>

namespace platform {

// The form in which a key or token may appear in logs and on screen: its first two characters,
// then one '*' for each further character ("ab**********"); short values are starred entirely.
inline std::string MaskSecret(const std::string& secret) {
    size_t shown = secret.size() >= 8 ? 2 : 0;
    return secret.substr(0, shown) + std::string(secret.size() - shown, '*');
}

}  // namespace platform
