/*
 * Draws a UI image as a sprite or, when no sprite is set, as a plain or rounded rectangle. The
 * filled shapes use the screen bounding box and so ignore rotation, while sprites are placed by
 * centre, extents and angle. Both use the dimmed draw colour, and nothing is drawn at zero alpha.
 */
#include "platform/ui/Image.h"

#include <cmath>
#include <utility>

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"
#include "platform/render/SpriteLoader.h"
#include "platform/ui/GraphicDrawContext.h"
#include "platform/ui/RectTransform.h"

namespace platform {

namespace {
const bool kRegistered = BehaviourRegistry::Add<Image>("Image");
}

void Image::Fields(FieldVisitor& f) {
    Graphic::Fields(f);
    f("sprite", _sprite);
    f("rounded", _rounded);
}

void Image::SetNativeSize() {
    if (_sprite.empty()) return;
    Vec2 size = SpriteLoader::Size(_sprite);
    // A size without a positive width leaves the rectangle as it was.
    if (size.x > 0) RectTransform::Of(Object()).SetSize(size);
}

void Image::Draw(DrawContext& ctx) {
    RectTransform* rect = Rect();
    Color c = DrawColor();
    if (!rect || c.a <= 0) return;
    if (_sprite.empty()) {
        auto r = rect->ScreenRectangle();
        Vec2 min{r.x, r.y}, max{r.x + r.w, r.y + r.h};
        // The radius is in canvas pixels: 8 at a screen scale of 2 is drawn as 16.
        if (_rounded > 0) ctx.painter.FillRoundedRect(min, max, _rounded * ScreenScale(), c);
        else ctx.painter.FillRect(min, max, c);
        return;
    }
    // Sprites keep their turn: centre and extents come from the placement, not the bounding box.
    SceneObject& o = Object();
    // The object's position is its pivot, not its middle. A 100 x 40 image with pivot (0, 0) has
    // its centre at local (50, 20).
    Vec2 size = rect->Size(), min = rect->LocalMin();
    Vec3 centre = o.TransformPoint({min.x + size.x / 2, min.y + size.y / 2, 0});
    Vec3 scale = o.WorldScale();
    Vec2 half{std::fabs(size.x * scale.x) / 2, std::fabs(size.y * scale.y) / 2};
    Vec2 mid{centre.x, centre.y}, lo = mid - half, hi = mid + half;
    // A negative x scale mirrors the sprite (a flipped cursor hand).
    if (scale.x < 0) std::swap(lo.x, hi.x);
    ctx.painter.Sprite(_sprite, lo, hi, c, o.Rotation().AngleZ());
}

}  // namespace platform
