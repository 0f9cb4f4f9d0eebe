#pragma once
#include "platform/ui/PointerEventData.h"

namespace Tessoric::Quillmoor {

// Conversions shared by the framework.
class Extension {
public:
    // An empty event gives an empty result; a pointer event is returned as one. Any other record
    // is a programming error.
    static platform::PointerEventData* ToPointer(platform::BaseEventData* e);
};

}  // namespace Tessoric::Quillmoor
