/*
 * Registers the banner under its string name and shows or hides it by enabling only the referenced
 * image.
 */
#include "Orvane/HyperCasual/LevelComplete.h"

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/ui/Image.h"

namespace Orvane::HyperCasual {

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<LevelComplete>("Orvane.HyperCasual.LevelComplete");
}

void LevelComplete::Fields(platform::FieldVisitor& f) { f("image", image); }

void LevelComplete::Show() {
    // With no image set, the call does nothing.
    if (image) image->SetEnabled(true);
}

void LevelComplete::Hide() {
    if (image) image->SetEnabled(false);
}

}  // namespace Orvane::HyperCasual
