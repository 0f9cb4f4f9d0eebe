#pragma once
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerHandler.h"

namespace platform {

class AdSandbox;

// The ad sandbox on screen: a full-screen graphic on the topmost overlay canvas that draws the
// banner, the test ad and the debugger, and takes the presses on their close controls. The
// sandbox makes it a raycast target only while a full-screen view is open, so it blocks the
// game then and never otherwise.
class AdSandboxView : public Graphic, public PointerHandler {
public:
    static constexpr int kSortingOrder = 32000;
    // Builds the overlay canvas and the view in the persistent scene.
    static AdSandboxView& Create();

    void Draw(DrawContext& ctx) override;
    void OnPointerDown(PointerEventData& e) override;

private:
    AdSandbox* Sandbox() const;
};

}  // namespace platform
