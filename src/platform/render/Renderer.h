#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/render/Material.h"

namespace platform {

// Base of everything drawn in the field. The behaviour's enabled flag turns drawing off.
// Drawn back to front by depth (world z, larger is farther), then by `order` (higher on top).
// Editor fields: colors (one "_Color" per material), emission, order.
class Renderer : public Behaviour {
public:
    void Fields(FieldVisitor& f) override;
    void OnEnable() override;
    void OnDisable() override;

    std::vector<Material>& Materials() { return _materials; }
    // The first material (created on demand).
    Material& GetMaterial();
    int Order() const { return _order; }
    void SetOrder(int o) { _order = o; }

    // The colour to draw with: "_Color" with "_EmissionColor" added, clamped to 0..1.
    Color DrawColor();
    // Enabled renderers, in no particular order (removal swaps with the last).
    static const std::vector<Renderer*>& All();
    // Enabled renderers in draw order, resting ones left out: back to front by world z, then by
    // order, then by when they were enabled. The order is kept between frames: new renderers are
    // merged in, and it is sorted again only when a renderer's depth or order changed.
    static const std::vector<Renderer*>& InDrawOrder();

    // Draws this renderer; implemented by each kind, called by the scene renderer.
    struct DrawContext;
    virtual void Draw(DrawContext&) {}

protected:
    // A renderer with nothing to draw for a while (an effect between bursts) leaves the draw
    // order and comes back to the place it had among equals, so the field's walk skips it.
    void SetResting(bool resting);

    std::vector<Material> _materials{1};
    int _order = 0;

private:
    friend struct DrawList;
    std::uint64_t _enableSeq = 0;
    size_t _allIndex = static_cast<size_t>(-1);
    size_t _drawIndex = static_cast<size_t>(-1);
    size_t _pendingIndex = static_cast<size_t>(-1);
    bool _resting = false;
};

}  // namespace platform
