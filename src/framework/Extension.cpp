/*
 * Narrows event records to pointer events: null passes through, and another type asserts, or gives
 * null under NDEBUG.
 */
#include "framework/Extension.h"

#include <cassert>

namespace Tessoric::Quillmoor {

platform::PointerEventData* Extension::ToPointer(platform::BaseEventData* e) {
    if (!e) return nullptr;
    auto* p = dynamic_cast<platform::PointerEventData*>(e);
    assert(p && "only pointer events reach the main button relays");
    return p;
}

}  // namespace Tessoric::Quillmoor
