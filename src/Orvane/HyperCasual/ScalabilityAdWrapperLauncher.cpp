/*
 * Makes sure an ad wrapper exists: on its first frame the launcher searches the persistent scene,
 * then the runtime's other scenes, and only when none has one does it instantiate the template and
 * keep the copy across scene changes.
 */
#include "Orvane/HyperCasual/ScalabilityAdWrapperLauncher.h"

#include "Orvane/ads/ScalabilityAdWrapper.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Runtime.h"
#include "platform/resources/Resources.h"

namespace Orvane::HyperCasual {

namespace {
const bool kRegistered =
    platform::BehaviourRegistry::Add<ScalabilityAdWrapperLauncher>("Orvane.HyperCasual.ScalabilityAdWrapperLauncher");

bool HasActiveWrapper(const platform::Scene& scene) {
    // A root already being destroyed doesn't count, since its wrapper is about to go and a new one
    // is needed.
    for (const auto& root : scene.Roots())
        if (!root->Internal_Destroying() && root->GetBehaviourInChildren<ScalabilityAdWrapper>()) return true;
    return false;
}
}  // namespace

void ScalabilityAdWrapperLauncher::OnFirstFrame() {
    platform::Runtime& rt = platform::Runtime::Current();
    if (HasActiveWrapper(rt.PersistentScene())) return;
    for (const auto& scene : rt.Scenes())
        if (HasActiveWrapper(*scene)) return;
    platform::SceneObject* source = platform::Resources::LoadTemplate(kTemplatePath);
    if (!source) return;  // the loader has logged what is wrong with the template
    platform::SceneObject& copy = platform::Instantiate(*source);
    rt.KeepAcrossSceneChanges(copy);
}

}  // namespace Orvane::HyperCasual
