#include "Orvane/ads/AdKeys.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "platform/core/Log.h"

namespace Orvane {

namespace {
// The class name without its namespaces ("AdKeys" for Orvane::AdKeys).
std::string ShortName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}
}  // namespace

template <class B>
std::unique_ptr<B> AdKeys::InstantiateDerivative() {
    // Subclasses register at program start, in definition order; the first one wins.
    for (const auto& entry : platform::SubclassRegistry<B>::All())
        if (entry.create)
            if (std::unique_ptr<B> instance = entry.create(); instance && typeid(*instance) != typeid(B))
                return instance;
    platform::Log::Error(ShortName(typeid(B)) + " の派生クラスが見当たりません。");
    return std::make_unique<B>();
}

std::unique_ptr<AdKeys> AdKeys::Instantiate() { return InstantiateDerivative<AdKeys>(); }

}  // namespace Orvane
