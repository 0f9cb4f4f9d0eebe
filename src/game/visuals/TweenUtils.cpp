/*
 * Stops tweens and sequences through the caller's own handle, which is reset in the same call, and
 * fades emission through a tween that carries its own colour state.
 */
#include "game/visuals/TweenUtils.h"

#include <memory>

#include "platform/render/Material.h"

namespace {
constexpr const char* kEmission = "_EmissionColor";
}

void TweenUtils::Kill(platform::Tween& tweener) {
    if (tweener.IsPlaying()) tweener.Kill();
    tweener = platform::Tween();
}

void TweenUtils::Kill(platform::Sequence& seq) {
    if (seq.IsPlaying()) seq.Kill();
    seq = platform::Sequence();
}

platform::Sequence TweenUtils::KillAndNew(platform::Sequence& seq) {
    Kill(seq);
    // Replaces the empty handle left by Kill, so the caller's variable and the returned handle
    // stand for the same new sequence.
    seq = platform::Sequence::Create();
    return seq;
}

platform::Tween TweenUtils::DOEmmison(platform::Material& self, platform::Color color, float duration) {
    // The start colour is read here, at the call. Getter and setter share this one value, which
    // lives as long as they do; emission set elsewhere during the tween is not read back.
    auto c = std::make_shared<platform::Color>(GetEmmisionColor(self));
    platform::Material* material = &self;
    // The material is written in the setter rather than in an update callback, so a callback the
    // caller adds does not replace the write.
    return platform::Tween::To([c] { return *c; },
                               [c, material](platform::Color v) {
                                   *c = v;
                                   SetEmmisionColor(*material, *c);
                               },
                               color, duration);
}

platform::Color TweenUtils::GetEmmisionColor(const platform::Material& self) { return self.GetColor(kEmission); }

void TweenUtils::SetEmmisionColor(platform::Material& self, platform::Color color) { self.SetColor(kEmission, color); }
